#include "round/bombs/BombBlack.h"

#include "media/ParticleItem.h"
#include "platform/scene/Time.h"

namespace td {

void BombBlack::HideBomb() {
  // The fuse bomb takes its skin as it hides, so a bomb that went off shows the worn one next.
  ApplySkin(bombID);
  ShowRenderers(false);
  SetFree(false);
  SetCollider(false);
  if (prt != nullptr) prt->Stop(true);  // the fuse's sparks go with the bomb
}

void BombBlack::ResetBomb() {
  Park();
  isShoot = false;
  SetEnabled(false);
  timer = 0.0f;
  ApplyPower();
  HideBomb();
}

void BombBlack::ShootBomb(glm::vec3 targetPos) {
  isShoot = true;
  timer = 0.0f;
  SetEnabled(true);
  if (prt != nullptr) prt->Play();
  MoveToHand(true);
  SetFree(true);
  SetCollider(true);
  ShowRenderers(true);
  Launch(targetPos, kLaunchSpeed);
  Spin();
}

void BombBlack::Update() {
  if (!isShoot) return;
  timer += Time::deltaTime();
  if (timer > boomTime) ExplodeBomb();
}

void BombBlack::ExplodeBomb() {
  isShoot = false;
  SetEnabled(false);
  Blast(ForceMode::impulse, bombID);
  HideBomb();
  if (BombManager::Instance != nullptr) BombManager::Instance->DeductBombLeft(bombID);
}

}  // namespace td
