/*
 * Flies a rocket that goes off at its first contact or once its flight time passes boomTime.
 * Update and OnCollisionEnter both end in ExplodeBomb, which clears isShoot first, so a further
 * contact in the same flight cannot deal the blast or count the bomb again.
 */
#include "round/bombs/BombRocket.h"

#include <glm/geometric.hpp>

#include "media/ParticleItem.h"
#include "platform/scene/Node.h"
#include "platform/scene/Time.h"

namespace td {

void BombRocket::HideBomb() {
  ShowRenderers(false);
  SetFree(false);
  SetCollider(false);
  if (prt != nullptr) prt->Stop(false);  // the trail fades out behind the blast
}

void BombRocket::ResetBomb() {
  ApplySkin(bombID);
  Park();
  isShoot = false;
  SetEnabled(false);
  timer = 0.0f;
  ApplyPower();
  HideBomb();
}

void BombRocket::ShootBomb(glm::vec3 targetPos) {
  MoveToHand(false);
  if (glm::dot(targetPos, targetPos) > 0.0f) {
    // Turns the nose from its present forward onto the aim; a zero vector has no direction, so the
    // rotation is then left alone.
    thisTransform->SetRotation(FromToRotation(thisTransform->forward(), targetPos) * thisTransform->rotation());
  }
  SetCollider(true);
  if (prt != nullptr) prt->Play();
  ShowRenderers(true);
  // Lowered only after the turn: the nose follows the aim as given, the launch the shifted vector.
  targetPos.y -= kAimDrop;
  SetFree(true);
  Launch(targetPos, kLaunchSpeed);
  // A reused pool slot keeps its old flight time otherwise, and would go off at once.
  timer = 0.0f;
  isShoot = true;
  SetEnabled(true);
}

void BombRocket::Update() {
  if (!isShoot) return;
  timer += Time::deltaTime();
  if (timer > boomTime) ExplodeBomb();
}

void BombRocket::OnCollisionEnter(const Collision&) {
  if (isShoot) ExplodeBomb();
}

void BombRocket::ExplodeBomb() {
  isShoot = false;
  SetEnabled(false);
  Blast(ForceMode::impulse, bombID);
  HideBomb();
  if (BombManager::Instance != nullptr) BombManager::Instance->DeductBombLeft(bombID);
}

}  // namespace td
