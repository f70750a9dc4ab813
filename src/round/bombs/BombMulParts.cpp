/*
 * Takes one bomblet from its seat through the burst and the delayed explosion and back. Boom frees
 * the body and schedules Explode, which deals damage, then push, and ends in ResetBomb, so the
 * bomblet is ready for the next Boom. The power is copied from the parent in ResetBomb alone: a
 * change to the parent reaches the bomblet at its next reset.
 */
#include "round/bombs/BombMulParts.h"

#include "core/GameData.h"
#include "core/SkinsManager.h"
#include "media/AudioManager.h"
#include "media/HapticsManager.h"
#include "media/ParticleManager.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/MeshRenderer.h"
#include "platform/scene/Node.h"
#include "platform/system/Random.h"
#include "round/bombs/BombManager.h"
#include "round/bombs/BombMul.h"

namespace td {
namespace {

constexpr int kClusterKind = static_cast<int>(BombManager::BombType::mul);

}  // namespace

void BombMulParts::Awake() {
  thisTransform = &node();
  init_pos = thisTransform->localPosition();
  rend = node().GetComponent<MeshRenderer>();
  rb = node().GetComponent<Rigidbody>();
  col = node().GetComponent<Collider>();
  // The search starts one node up. Without a parent bomb, ResetBomb leaves radius, damage and
  // force as they are, zero by default.
  bomb_parent = node().parent() != nullptr ? node().parent()->GetComponentInParent<BombMul>() : nullptr;
  SetEnabled(false);  // no per-frame work: the delayed call does the rest
}

glm::vec3 BombMulParts::BombPos() const { return thisTransform->position(); }

void BombMulParts::ResetBomb() {
  if (rend != nullptr && SkinsManager::Instance != nullptr && GameData::data != nullptr &&
      static_cast<size_t>(kClusterKind) < GameData::data->cur_skin.size()) {
    const int worn = GameData::data->cur_skin[static_cast<size_t>(kClusterKind)];
    if (std::shared_ptr<Material> material = SkinsManager::Instance->SkinMaterial(kClusterKind, worn)) {
      rend->SetSharedMaterial(std::move(material));
    }
  }
  // A reset can come between Boom and Explode; the pending call would then set off a bomblet
  // already back in its seat.
  CancelInvoke("Explode");
  // Frozen before it is seated: freezing an interpolated body settles it where it flew.
  if (rb != nullptr) {
    rb->SetKinematic(true);
    rb->SetInterpolate(false);
  }
  // Awake records only the seat's position, so the rotation returns to identity.
  thisTransform->SetLocalPose(init_pos, glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
  if (rend != nullptr) rend->SetEnabled(false);
  if (col != nullptr) col->SetEnabled(false);
  if (bomb_parent != nullptr) {
    force = bomb_parent->force;
    radius = bomb_parent->radius;
    damage = bomb_parent->damage;
  }
}

void BombMulParts::Boom() {
  if (rend != nullptr) rend->SetEnabled(true);
  if (rb != nullptr) {
    rb->SetKinematic(false);
    rb->SetInterpolate(true);
  }
  if (col != nullptr) col->SetEnabled(true);
  Random& random = Random::Current();
  // The vector is not normalised, so its length varies the speed too: (2, 2, 2) is about 3.46 long
  // and at speed 64 gives about 222 units/s, while a draw near zero hardly moves the bomblet.
  const glm::vec3 direction(random.Range(-kSpread, kSpread), random.Range(0.0f, kLift),
                            random.Range(-kSpread, kSpread));
  const float speed = random.Range(kSpeedMin, kSpeedMax);
  if (rb != nullptr) rb->AddForce(direction * speed, ForceMode::velocityChange);
  Invoke("Explode", &BombMulParts::Explode, random.Range(kDelayMin, kDelayMax));
}

void BombMulParts::Explode() {
  if (HapticsManager::Instance != nullptr) HapticsManager::Instance->Medium();
  if (AudioManager::Instance != nullptr) AudioManager::Instance->PlayExplosion(thisTransform->position(), kClusterKind);
  // Kept in a field because ResetBomb moves the node back to its seat: BombPosition still tells
  // where the blast was.
  bomb_position = thisTransform->position();
  if (PhysicsWorld* world = PhysicsWorld::Current()) {
    const uint32_t mask = BombManager::Instance != nullptr ? BombManager::Instance->masks().layerMaskDamage : 0u;
    explosion.DamagePass(*world, mask, bomb_position, radius, damage);
    explosion.PushPass(*world, mask, bomb_position, radius, force, ForceMode::force);
  }
  if (ParticleManager::Instance != nullptr) ParticleManager::Instance->PlayBoom(bomb_position, kClusterKind);
  if (BombManager::Instance != nullptr) BombManager::Instance->bombBlasted.Raise();
  ResetBomb();
}

}  // namespace td
