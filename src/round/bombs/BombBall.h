// BombBall: the heavy ball. Thrown and pulled down hard, it deals its full damage to every
// damageable thing its touch sphere meets and knocks the free bodies around the impact away,
// each impact a little weaker, rolling on until it is spent or the round is reset.
#pragma once

#include <vector>

#include "round/bombs/Bomb.h"

namespace td {

class SphereCollider;

class BombBall : public Bomb {
 public:
  static constexpr float kLaunchSpeed = 135.0f;
  static constexpr float kFallDownMin = -1024.0f;
  static constexpr float kFallDownMax = -512.0f;
  /// Knock-back around an impact: radius (world units) and impulse.
  static constexpr float kKnockRadius = 16.0f;
  static constexpr float kKnockForce = 2000.0f;
  /// Each impact deals this share of the one before.
  static constexpr float kDamageDecay = 0.975f;
  /// At or below this damage the ball is spent and hides.
  static constexpr float kSpentDamage = 0.2f;

  BombBall() : Bomb(BombManager::BombType::ball) {}

  void Awake() override;
  void FixedUpdate() override;
  void OnTriggerEnter(Collider& other) override;

  // IBomb
  void ShootBomb(glm::vec3 targetPos) override;
  /// One impact: knock-back, decay, hide when spent, one bomb counted down.
  void ExplodeBomb() override;
  void ResetBomb() override;
  void DropBomb() override {}  // it never sticks

  void HideBomb();
  /// Stops the flight and hides the ball.
  void BreakBall();

  /// The sphere colliders on the ball, in component order; [1] is the touch sphere.
  const std::vector<SphereCollider*>& Colliders() const { return cols; }

 private:
  std::vector<SphereCollider*> cols;
};

}  // namespace td
