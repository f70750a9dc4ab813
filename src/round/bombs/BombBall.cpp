/*
 * Runs a thrown ball that outlives its hits. ResetBomb parks it and sets its damage from the
 * upgrade level, ShootBomb frees and launches it, FixedUpdate adds the pull, and OnTriggerEnter
 * turns a touched damageable into an impact through ExplodeBomb. The isShoot flag gates both the
 * pull and the touches, while damage carries over from impact to impact until the ball is spent or
 * a reset sets it anew.
 */
#include "round/bombs/BombBall.h"

#include "core/GameData.h"
#include "core/StaticValues.h"
#include "media/HapticsManager.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/SphereCollider.h"
#include "platform/scene/Node.h"
#include "platform/system/Log.h"
#include "round/IDamageable.h"

namespace td {

void BombBall::Awake() {
  Bomb::Awake();
  radius = kKnockRadius;
  force = kKnockForce;
  cols.clear();
  for (int i = 0; i < node().componentCount(); ++i) {
    // BombFactory adds the solid collider before the touch one, and this order is what makes
    // cols[1] the touch sphere.
    if (auto* sphere = dynamic_cast<SphereCollider*>(&node().component(i))) cols.push_back(sphere);
  }
  if (cols.size() < 2) Log::Warning("BombBall: '%s' needs two sphere colliders (solid, touch)", node().name().c_str());
}

void BombBall::HideBomb() {
  ShowRenderers(false);
  SetFree(false);
  for (SphereCollider* sphere : cols) sphere->SetEnabled(false);
}

void BombBall::ResetBomb() {
  ApplySkin(bombID);
  Park();
  int level = 0;
  // The cast turns a negative bombID into a huge index, which fails the bounds test and leaves
  // level at 0.
  if (GameData::data != nullptr && static_cast<size_t>(bombID) < GameData::data->upgrade_bombs.size()) {
    level = GameData::data->upgrade_bombs[static_cast<size_t>(bombID)];
  }
  // The upgrade widens the touch sphere; the knock-back radius stays.
  if (cols.size() >= 2) cols[1]->SetRadius(StaticValues::BombRadius(bombID, level));
  damage = StaticValues::BombDamage(bombID, level);
  isShoot = false;
  SetEnabled(false);
  HideBomb();
}

void BombBall::ShootBomb(glm::vec3 targetPos) {
  isShoot = true;
  SetEnabled(true);
  MoveToHand(true);
  SetFree(true);
  for (SphereCollider* sphere : cols) sphere->SetEnabled(true);
  DrawFallDown(kFallDownMin, kFallDownMax);
  ShowRenderers(true);
  Launch(targetPos, kLaunchSpeed);
  Spin();
}

void BombBall::FixedUpdate() {
  if (isShoot && rb != nullptr) rb->AddForce(fallDown, ForceMode::force);
}

void BombBall::OnTriggerEnter(Collider& other) {
  if (!isShoot) return;
  IDamageable* target = other.node().GetComponentInParent<IDamageable>();
  if (target == nullptr) return;  // the ground and props only bounce it
  // Damage goes out before ExplodeBomb decays it, so the first target takes the full value.
  target->Damage(damage);
  ExplodeBomb();
}

void BombBall::ExplodeBomb() {
  if (HapticsManager::Instance != nullptr) HapticsManager::Instance->Heavy();
  bomb_position = thisTransform->position();
  if (PhysicsWorld* world = World()) {
    // Pieces still held in place are kinematic and ignore the push.
    explosion.PushPass(*world, DamageMask(), bomb_position, radius, force, ForceMode::impulse, false);
  }
  // A ball starting at 1.0 hits for 1.0, then 0.975, then about 0.951; its 64th impact brings it
  // below 0.2 and hides it.
  damage *= kDamageDecay;
  if (damage <= kSpentDamage) {
    isShoot = false;
    SetEnabled(false);
    HideBomb();
  }
  if (BombManager::Instance != nullptr) BombManager::Instance->DeductBombLeft(bombID);
}

void BombBall::BreakBall() {
  isShoot = false;
  SetEnabled(false);
  HideBomb();
}

}  // namespace td
