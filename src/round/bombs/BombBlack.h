// BombBlack: the fuse bomb. Thrown with its fuse burning, it bounces and rolls freely and
// explodes a fixed time after the throw, wherever it is; it never sticks.
#pragma once

#include "round/bombs/Bomb.h"

namespace td {

class BombBlack : public Bomb {
 public:
  static constexpr float kLaunchSpeed = 130.0f;
  static constexpr float kDefaultBoomTime = 3.0f;

  /// BOOMTIME <= 0 takes the default.
  explicit BombBlack(float pushForce = 0.0f, float fuseTime = 0.0f)
      : Bomb(BombManager::BombType::black), boomTime(fuseTime > 0.0f ? fuseTime : kDefaultBoomTime) {
    force = pushForce;
  }

  void Update() override;

  // IBomb
  void ShootBomb(glm::vec3 targetPos) override;
  void ExplodeBomb() override;
  void ResetBomb() override;
  void DropBomb() override {}  // it never sticks

  void HideBomb();

  /// Seconds from the throw to the explosion.
  float boomTime;
  float Timer() const { return timer; }

 private:
  float timer = 0.0f;
};

}  // namespace td
