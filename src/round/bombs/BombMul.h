// BombMul: the cluster bomb. A canister carrying bomblets; it explodes a fixed time after the
// throw with a weak push and scatters its bomblets, which burst outward and explode a moment
// later with the cluster bomb's own power.
#pragma once

#include <vector>

#include "round/bombs/Bomb.h"

namespace td {

class BombMulParts;

class BombMul : public Bomb {
 public:
  static constexpr float kLaunchSpeed = 128.0f;
  static constexpr float kFallDownMin = -24.0f;
  static constexpr float kFallDownMax = -12.0f;
  static constexpr float kDefaultBoomTime = 2.5f;

  /// BOOMTIME <= 0 takes the default.
  explicit BombMul(float pushForce = 0.0f, float fuseTime = 0.0f)
      : Bomb(BombManager::BombType::mul), boomTime(fuseTime > 0.0f ? fuseTime : kDefaultBoomTime) {
    force = pushForce;
  }

  void Awake() override;
  void Update() override;
  void FixedUpdate() override;

  // IBomb
  void ShootBomb(glm::vec3 targetPos) override;
  void ExplodeBomb() override;
  void ResetBomb() override;
  void DropBomb() override {}  // it never sticks

  void HideBomb();

  float boomTime;
  float Timer() const { return timer; }
  const std::vector<BombMulParts*>& Bomblets() const { return bomb_muls; }

 private:
  float timer = 0.0f;
  std::vector<BombMulParts*> bomb_muls;
};

}  // namespace td
