// BombBonus0: the golden bonus bomb. Thrown from the hand, it explodes at its first contact
// with a radius, damage and force of its own (no upgrades, no skin) and counts no stack down.
#pragma once

#include "round/bombs/Bomb.h"

namespace td {

struct Collision;

class BombBonus0 : public Bomb {
 public:
  static constexpr float kLaunchSpeed = 160.0f;
  static constexpr float kFallDownMin = -24.0f;
  static constexpr float kFallDownMax = -12.0f;

  BombBonus0(float blastRadius = 0.0f, float blastDamage = 0.0f, float pushForce = 0.0f)
      : Bomb(BombManager::BombType::bonus) {
    radius = blastRadius;
    damage = blastDamage;
    force = pushForce;
  }

  void FixedUpdate() override;
  void OnCollisionEnter(const Collision& collision) override;

  // IBomb
  void ShootBomb(glm::vec3 targetPos) override;
  void ExplodeBomb() override;
  void ResetBomb() override;
  void DropBomb() override;

  void HideBomb();
};

}  // namespace td
