/*
 * Runs the canister from throw to burst: ShootBomb launches it and restarts the fuse, Update
 * counts up to boomTime, and ExplodeBomb deals the blast and releases the bomblets. isShoot gates
 * both per-frame methods, so a parked canister neither falls nor ticks. Only the canister reports
 * to the manager, so one throw counts as one finished bomb however many bomblets it carries.
 */
#include "round/bombs/BombMul.h"

#include "media/ParticleItem.h"
#include "platform/physics/Rigidbody.h"
#include "platform/scene/Node.h"
#include "platform/scene/Time.h"
#include "round/bombs/BombMulParts.h"

namespace td {

void BombMul::Awake() {
  Bomb::Awake();
  bomb_muls.clear();
  node().GetComponentsInChildren<BombMulParts>(bomb_muls, true);
}

void BombMul::HideBomb() {
  ShowRenderers(false);  // the bomblets' renderers are among them
  SetFree(false);
  SetCollider(false);
  if (prt != nullptr) prt->Stop(false);
}

void BombMul::ResetBomb() {
  ApplySkin(bombID);
  timer = 0.0f;
  Park();
  isShoot = false;
  SetEnabled(false);
  ApplyPower();
  HideBomb();
  for (BombMulParts* bomblet : bomb_muls) bomblet->ResetBomb();  // they copy the new power
}

void BombMul::ShootBomb(glm::vec3 targetPos) {
  isShoot = true;
  timer = 0.0f;
  SetEnabled(true);
  if (prt != nullptr) prt->Play();
  MoveToHand(true);
  SetFree(true);
  SetCollider(true);
  DrawFallDown(kFallDownMin, kFallDownMax);
  ShowRenderers(true);  // the bomblets ride visibly on the canister
  Launch(targetPos, kLaunchSpeed);
  Spin();
}

void BombMul::FixedUpdate() {
  if (isShoot && rb != nullptr) rb->AddForce(fallDown, ForceMode::force);
}

void BombMul::Update() {
  if (!isShoot) return;
  timer += Time::deltaTime();
  if (timer > boomTime) ExplodeBomb();
}

void BombMul::ExplodeBomb() {
  isShoot = false;
  SetEnabled(false);
  Blast(ForceMode::force, bombID);
  HideBomb();
  // Must follow HideBomb, which turns off the bomblets' renderers along with the canister's; Boom
  // turns each one on again.
  for (BombMulParts* bomblet : bomb_muls) bomblet->Boom();
  if (BombManager::Instance != nullptr) BombManager::Instance->DeductBombLeft(bombID);
}

}  // namespace td
