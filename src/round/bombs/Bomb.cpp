/*
 * Gives the bomb kinds their common steps. Awake finds the parts and leaves the component
 * disabled; MoveToHand, SetFree, Launch and Spin serve the throw, Blast does the explosion and
 * Park puts the bomb away. Blast reads radius, damage and force as they stand, so they must be set
 * before it; ApplyPower fills in the first two from bombID, which Awake sets. The manager and the
 * other shared services may be absent, and the steps that need them are then skipped.
 */
#include "round/bombs/Bomb.h"

#include <glm/geometric.hpp>

#include "core/GameData.h"
#include "core/SkinsManager.h"
#include "core/StaticValues.h"
#include "media/AudioManager.h"
#include "media/HapticsManager.h"
#include "media/ParticleItem.h"
#include "media/ParticleManager.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/MeshRenderer.h"
#include "platform/scene/Node.h"
#include "platform/scene/Scene.h"
#include "platform/system/Random.h"
#include "round/bombs/BombFactory.h"

namespace td {

void Bomb::Awake() {
  thisTransform = &node();
  rends.clear();
  node().GetComponentsInChildren<MeshRenderer>(rends, true);
  const Node* decorNode = node().Find(BombFactory::kDecorNode);
  decor = decorNode != nullptr ? decorNode->GetComponent<MeshRenderer>() : nullptr;
  rb = node().GetComponent<Rigidbody>();
  col = node().GetComponent<Collider>();
  prt = node().GetComponentInChildren<ParticleItem>(true);
  bombID = static_cast<int>(bombType);
  SetEnabled(false);
}

// A bomb parented elsewhere, as after sticking to a surface, can die while the manager lives on,
// so the manager has to drop its pointer.
void Bomb::OnDestroy() {
  BombManager* manager = BombManager::Instance;
  if (manager == nullptr || manager->thisTransform == nullptr) return;
  if (node().IsChildOf(*manager->thisTransform)) return;  // going with the manager
  manager->ForgetBomb(this);
}

glm::quat Bomb::FromToRotation(const glm::vec3& from, const glm::vec3& to) {
  const glm::vec3 a = glm::normalize(from);
  const glm::vec3 b = glm::normalize(to);
  const float cosine = glm::dot(a, b);
  // Near -1 the general formula below shrinks to a zero quaternion, which cannot be normalised.
  if (cosine < -0.9999f) {
    // Opposite: half a turn about any axis across FROM.
    glm::vec3 axis = glm::cross(glm::vec3(1.0f, 0.0f, 0.0f), a);
    // FROM lies along X, so its cross product with X vanishes; Z is then at right angles to it.
    if (glm::dot(axis, axis) < 1e-6f) axis = glm::cross(glm::vec3(0.0f, 0.0f, 1.0f), a);
    return glm::angleAxis(3.14159265f, glm::normalize(axis));
  }
  const glm::vec3 axis = glm::cross(a, b);
  // Adding 1 to the cosine halves the angle once normalised. X onto Y: cosine 0 and axis (0, 0, 1)
  // give (1, 0, 0, 1), scaled to (0.707, 0, 0, 0.707), a 90 degree turn about Z.
  return glm::normalize(glm::quat(1.0f + cosine, axis.x, axis.y, axis.z));
}

void Bomb::ApplySkin(int kind) {
  if (rends.empty() || SkinsManager::Instance == nullptr || GameData::data == nullptr) return;
  SkinsManager::Instance->WearWornOn(*rends.front(), decor, kind);
}

void Bomb::ApplyPower() {
  // A kind outside the table keeps the radius and damage it has; missing game data or a short
  // upgrade list counts as level 0.
  if (bombID < 0 || bombID >= StaticValues::kBombPowerKinds) return;
  int level = 0;
  if (GameData::data != nullptr && static_cast<size_t>(bombID) < GameData::data->upgrade_bombs.size()) {
    level = GameData::data->upgrade_bombs[static_cast<size_t>(bombID)];
  }
  radius = StaticValues::BombRadius(bombID, level);
  damage = StaticValues::BombDamage(bombID, level);
}

// Leaves the renderers, the collider and isShoot as they are; those are up to the caller.
void Bomb::Park() {
  // Frozen first: freezing an interpolated body settles the node on its simulated pose.
  SetFree(false);
  if (BombManager::Instance != nullptr) thisTransform->SetParent(BombManager::Instance->thisTransform);
  thisTransform->SetPosition(HidePosition());
}

glm::vec3 Bomb::HidePosition() const { return StaticValues::ObjectHide + hideOffset; }

void Bomb::ShowRenderers(bool shown) {
  for (MeshRenderer* renderer : rends) renderer->SetEnabled(shown);
}

void Bomb::SetFree(bool free) {
  if (rb == nullptr) return;
  rb->SetKinematic(!free);
  rb->SetInterpolate(free);
}

void Bomb::SetCollider(bool on) {
  if (col != nullptr) col->SetEnabled(on);
}

void Bomb::MoveToHand(bool withRotation) {
  const BombManager* manager = BombManager::Instance;
  if (manager == nullptr) return;
  // A reused pool slot may still sit on a surface it stuck to: it flies from the hand alone.
  thisTransform->SetParent(manager->thisTransform);
  if (withRotation) {
    thisTransform->SetPose(manager->BombThrowStartPos(), manager->BombThrowStartRot());
  } else {
    thisTransform->SetPosition(manager->BombThrowStartPos());
  }
}

void Bomb::Launch(const glm::vec3& direction, float speed) {
  // A zero direction has no unit vector to scale. The change adds to the velocity the body already
  // has: direction (0, 3, 4) at speed 10 adds (0, 6, 8).
  if (rb == nullptr || glm::dot(direction, direction) <= 0.0f) return;
  rb->AddForce(glm::normalize(direction) * speed, ForceMode::velocityChange);
}

void Bomb::Spin() {
  if (rb == nullptr) return;
  // Three draws from the shared generator: adding or dropping one shifts the numbers later callers
  // get.
  Random& random = Random::Current();
  const glm::vec3 spin(static_cast<float>(random.Range(kSpinMin, kSpinMax)),
                       static_cast<float>(random.Range(kSpinMin, kSpinMax)),
                       static_cast<float>(random.Range(kSpinMin, kSpinMax)));
  rb->AddTorque(spin, ForceMode::velocityChange);
}

void Bomb::DrawFallDown(float low, float high) { fallDown = glm::vec3(0.0f, Random::Current().Range(low, high), 0.0f); }

void Bomb::Blast(ForceMode pushMode, int soundGroup) {
  if (HapticsManager::Instance != nullptr) HapticsManager::Instance->Heavy();
  // Where the body really is: a free body's node may show a pose blended toward the last step.
  bomb_position = rb != nullptr && !rb->isKinematic() ? rb->position() : thisTransform->position();
  if (AudioManager::Instance != nullptr) AudioManager::Instance->PlayExplosion(bomb_position, soundGroup);
  // Without a physics world both passes are skipped, but the effect and the event below still
  // follow.
  if (PhysicsWorld* world = World()) {
    explosion.DamagePass(*world, DamageMask(), bomb_position, radius, damage);
    // Asked again: the damage has just set pieces falling and released cells, and they fly too.
    explosion.PushPass(*world, DamageMask(), bomb_position, radius, force, pushMode);
  }
  if (ParticleManager::Instance != nullptr) ParticleManager::Instance->PlayBoom(bomb_position, soundGroup);
  // Raised last, so listeners run after the damage and push passes.
  if (BombManager::Instance != nullptr) BombManager::Instance->bombBlasted.Raise();
}

PhysicsWorld* Bomb::World() { return PhysicsWorld::Current(); }

uint32_t Bomb::DamageMask() {
  // Mask 0 has no layer bit set, so without a manager a blast selects no layer.
  return BombManager::Instance != nullptr ? BombManager::Instance->masks().layerMaskDamage : 0u;
}

uint32_t Bomb::PutBombMask() {
  return BombManager::Instance != nullptr ? BombManager::Instance->masks().layerMaskPutBomb : 0u;
}

}  // namespace td
