/*
 * Runs a bomb that goes off at its first contact. ShootBomb arms and launches it, FixedUpdate
 * pulls it down while it flies, and OnCollisionEnter hands over to ExplodeBomb, which blasts and
 * hides it. The isShoot flag links these steps.
 */
#include "round/bombs/BombBonus0.h"

#include "platform/physics/Rigidbody.h"
#include "platform/scene/Node.h"

namespace td {

void BombBonus0::HideBomb() {
  ShowRenderers(false);
  SetFree(false);
  SetCollider(false);
}

void BombBonus0::ResetBomb() {
  Park();
  isShoot = false;
  SetEnabled(false);
  HideBomb();
}

void BombBonus0::ShootBomb(glm::vec3 targetPos) {
  isShoot = true;
  SetEnabled(true);
  MoveToHand(false);  // it keeps its own rotation
  SetFree(true);
  SetCollider(true);
  DrawFallDown(kFallDownMin, kFallDownMax);
  ShowRenderers(true);
  Launch(targetPos, kLaunchSpeed);
  Spin();
}

void BombBonus0::FixedUpdate() {
  if (isShoot && rb != nullptr) rb->AddForce(fallDown, ForceMode::force);
}

void BombBonus0::OnCollisionEnter(const Collision&) {
  if (isShoot) ExplodeBomb();
}

void BombBonus0::ExplodeBomb() {
  // Cleared before the blast, so a further contact finds the bomb disarmed and one throw gives one
  // explosion.
  isShoot = false;
  SetEnabled(false);
  Blast(ForceMode::force, bombID);
  HideBomb();
}

void BombBonus0::DropBomb() {
  if (BombManager::Instance != nullptr) thisTransform->SetParent(BombManager::Instance->thisTransform);
  SetFree(true);
  SetCollider(true);
}

}  // namespace td
