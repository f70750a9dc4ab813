// BombRocket: the rocket. Launched nose first a little below the aimed line, it flies fast and
// straight with its trail and explodes at its first contact, or after a fixed time.
#pragma once

#include "round/bombs/Bomb.h"

namespace td {

struct Collision;

class BombRocket : public Bomb {
 public:
  static constexpr float kLaunchSpeed = 200.0f;
  /// The launch is aimed this much lower than the aimed point's direction (world units).
  static constexpr float kAimDrop = 3.0f;
  static constexpr float kDefaultBoomTime = 2.5f;

  /// BOOMTIME <= 0 takes the default.
  explicit BombRocket(float pushForce = 0.0f, float flightTime = 0.0f)
      : Bomb(BombManager::BombType::rocket), boomTime(flightTime > 0.0f ? flightTime : kDefaultBoomTime) {
    force = pushForce;
  }

  void Update() override;
  void OnCollisionEnter(const Collision& collision) override;

  // IBomb
  void ShootBomb(glm::vec3 targetPos) override;
  void ExplodeBomb() override;
  void ResetBomb() override;
  void DropBomb() override {}  // it never sticks

  void HideBomb();

  /// Seconds of flight after which it explodes by itself.
  float boomTime;
  float Timer() const { return timer; }

 private:
  float timer = 0.0f;
};

}  // namespace td
