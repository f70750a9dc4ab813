#include "round/bombs/BombGen.h"

#include <glm/geometric.hpp>
#include <span>

#include "media/AudioManager.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Collision.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"
#include "platform/scene/Node.h"
#include "platform/scene/Time.h"
#include "platform/system/Random.h"
#include "round/IPlaceble.h"

namespace td {

void BombGen::HideBomb() {
  ShowRenderers(false);
  SetFree(false);
  SetCollider(false);
}

void BombGen::ResetBomb() {
  ApplySkin(bombID);
  Park();
  isShoot = false;
  SetEnabled(false);
  isExploded = false;
  stuckTo = nullptr;
  ApplyPower();
  HideBomb();
}

void BombGen::ShootBomb(glm::vec3 targetPos) {
  isShoot = true;
  timer_ray = 0.0f;
  SetEnabled(true);
  // A reused pool slot may have gone off before: this throw is a new bomb.
  isExploded = false;
  stuckTo = nullptr;
  MoveToHand(true);
  // The smoothing starts at the hand: from the hiding place it would take a dozen frames to
  // settle, and a contact in that time would re-aim from far below the bomb.
  lerpBombPos = thisTransform->position();
  SetFree(true);
  SetCollider(true);
  DrawFallDown(kFallDownMin, kFallDownMax);
  ShowRenderers(true);
  Launch(targetPos, kLaunchSpeed);
  Spin();
}

void BombGen::FixedUpdate() {
  // The extra pull is a continuous force: applied once a physics step.
  if (isShoot && rb != nullptr) rb->AddForce(fallDown, ForceMode::force);
}

void BombGen::Update() {
  if (!isShoot) return;
  lerpBombPos = (lerpBombPos + thisTransform->position()) * 0.5f;
  timer_ray += Time::deltaTime();
  if (timer_ray > rayTime) {
    timer_ray = 0.0f;
    LookAhead();
  }
}

const RaycastHit* BombGen::Nearest(int count) const {
  const RaycastHit* best = nullptr;
  for (int i = 0; i < count; ++i) {
    const RaycastHit& h = hits_[static_cast<size_t>(i)];
    if (h.collider == nullptr || h.collider->node().IsChildOf(*thisTransform) || &h.collider->node() == thisTransform)
      continue;
    if (best == nullptr || h.distance < best->distance) best = &h;
  }
  return best;
}

void BombGen::LookAhead() {
  PhysicsWorld* world = World();
  if (world == nullptr || rb == nullptr) return;
  const glm::vec3 velocity = rb->velocity();
  if (glm::dot(velocity, velocity) <= 0.0f) return;
  const int count = world->Raycast(rb->position(), velocity, kLookAhead, PutBombMask(), std::span<RaycastHit>(hits_));
  const RaycastHit* nearest = Nearest(count);
  if (nearest == nullptr) return;
  hit = *nearest;
  IPlaceble* surface = hit.collider->node().GetComponentInParent<IPlaceble>();
  if (surface == nullptr) {
    // Terrain or props without a sticky surface: the bomb flies on loose and never sticks.
    isShoot = false;
    SetEnabled(false);
    return;
  }
  if (!surface->AddBomb(this)) return;  // refused: the flight goes on
  isShoot = false;
  SetEnabled(false);
  PlaceBomb(&hit.collider->node());
  Orient(hit);
}

void BombGen::OnCollisionEnter(const Collision& collision) {
  if (!isShoot || collision.collider == nullptr) return;
  IPlaceble* surface = collision.collider->node().GetComponentInParent<IPlaceble>();
  if (surface == nullptr || surface->Velocity() >= kStickSpeed || !surface->AddBomb(this)) return;
  // The bomb's velocity toward the surface as they met (the solver has bounced it since).
  const glm::vec3 impact = -collision.relativeVelocity;
  isShoot = false;
  SetEnabled(false);
  PlaceBomb(&collision.collider->node());
  PhysicsWorld* world = World();
  if (world == nullptr || glm::dot(impact, impact) <= 0.0f) return;
  const int count =
      world->Raycast(lerpBombPos, glm::normalize(impact), kReaim, PutBombMask(), std::span<RaycastHit>(hits_));
  const RaycastHit* nearest = Nearest(count);
  if (nearest == nullptr || nearest->collider->node().GetComponentInParent<IPlaceble>() == nullptr) return;
  hit = *nearest;
  Orient(hit);
}

void BombGen::Orient(const RaycastHit& surfaceHit) {
  const glm::vec3 up(0.0f, 1.0f, 0.0f);
  const float turn = glm::radians(static_cast<float>(Random::Current().Range(kTurnMin, kTurnMax)));
  const glm::quat rotation = FromToRotation(up, surfaceHit.normal) * glm::angleAxis(turn, up);
  thisTransform->SetPose(surfaceHit.point, rotation);
}

void BombGen::PlaceBomb(Node* parent) {
  if (AudioManager::Instance != nullptr) AudioManager::Instance->PlayPutBomb(thisTransform->position(), bombID);
  SetFree(false);
  SetCollider(false);
  thisTransform->SetParent(parent);
  stuckTo = parent;
}

void BombGen::DropBomb() {
  if (BombManager::Instance != nullptr) thisTransform->SetParent(BombManager::Instance->thisTransform);
  stuckTo = nullptr;
  if (isExploded) return;
  SetFree(true);
  SetCollider(true);
}

void BombGen::ExplodeBomb() {
  isShoot = false;
  SetEnabled(false);
  isExploded = true;
  Blast(ForceMode::impulse, bombID);
  HideBomb();
  // Hidden, it waits under the manager: a surface that is destroyed later takes no pooled bomb along.
  if (BombManager::Instance != nullptr) thisTransform->SetParent(BombManager::Instance->thisTransform);
  stuckTo = nullptr;
  if (BombManager::Instance != nullptr) BombManager::Instance->DeductBombLeft(bombID);
}

}  // namespace td
