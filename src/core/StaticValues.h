// StaticValues: the game's read-only balance tables: rewards, difficulty, unlock thresholds,
// prices, chest reward ranges, bomb power by upgrade level, camera offsets, probe directions.
// The reward factors and price tables are protected values, read as plain numbers.
#pragma once

#include <array>
#include <glm/vec3.hpp>

#include "platform/system/Protected.h"

namespace td {

class StaticValues {
  static constexpr float kInvSqrt2 = 0.70710678118654752f;

 public:
  // Level rewards and difficulty.
  /// Coins per break value destroyed, for a win, an almost (85 % to below 100 %) and a fail.
  static inline const std::array<ProtectedFloat, 3> WinReward{0.05f, 0.02f, 0.0075f};
  static inline const ProtectedFloat WinRewardGems{0.065f};  ///< gems per coin of the level's coins
  static inline const ProtectedFloat WinRewardStars{0.25f};  ///< stars per coin of the level's coins
  static inline const ProtectedInt RewardBombsLeft{5};       ///< coins per bomb left in the stacks
  /// Share of the break total that need not be broken, at difficulty 0 and at MaxDifficulty.
  static constexpr std::array<float, 2> DiffWinRatio{0.35f, 0.15f};
  static constexpr int MaxDifficulty = 10;
  /// The gift-chest countdown is drawn from [RewardGiftChance[0], RewardGiftChance[1]).
  static constexpr std::array<int, 2> RewardGiftChance{5, 15};

  // Unlock thresholds and prices.
  /// Stars at which each bomb kind (gen, black, mul, ball, rocket) becomes unlockable.
  static inline const std::array<ProtectedInt, 5> bombs_unlock{0, 120, 700, 1500, 3000};
  /// Gem price of a chest by type (common, rare, golden, epic, fantastic).
  static inline const std::array<ProtectedInt, 5> BuyChestPrices{25, 50, 75, 100, 150};
  /// Coin price of an office room's first and last upgrade.
  static inline const std::array<ProtectedInt, 2> OfficeUpgradePrice{5, 1000};
  /// Gems each upgrade step adds to a room's daily income, at the first step and at full upgrade.
  static inline const std::array<ProtectedInt, 2> OfficeGemsIncome{1, 8};
  /// Level ids of the countries 0 to 3 (ids run from 0 to the count - 1).
  static constexpr std::array<int, 4> CountryLevelMax{35, 35, 35, 35};

  // Chest reward ranges, [min, max): entries 0 to 4 by chest type, 5 the extra case.
  static constexpr int kChestRewardEntries = 6;
  static inline const std::array<ProtectedInt, kChestRewardEntries> RewardCoinsMin{10, 20, 30, 50, 100, 300};
  static inline const std::array<ProtectedInt, kChestRewardEntries> RewardCoinsMax{30, 40, 50, 75, 150, 500};
  static inline const std::array<ProtectedInt, kChestRewardEntries> RewardGemsMin{5, 10, 15, 20, 30, 40};
  static inline const std::array<ProtectedInt, kChestRewardEntries> RewardGemsMax{10, 15, 20, 30, 40, 50};
  static inline const std::array<ProtectedInt, kChestRewardEntries> RewardWrenchesMin{1, 5, 15, 30, 50, 75};
  static inline const std::array<ProtectedInt, kChestRewardEntries> RewardWrenchesMax{5, 15, 30, 50, 75, 100};

  // Bomb power: per bomb kind, radius at upgrade level 0 and 99, damage at level 0 and 99
  // (radius in world units).
  static constexpr int kBombPowerKinds = 5;
  static constexpr int kMaxUpgradeLevel = 99;
  enum BombPowerColumn { radiusLow = 0, radiusHigh = 1, damageLow = 2, damageHigh = 3 };
  static inline const std::array<std::array<ProtectedFloat, 4>, kBombPowerKinds> bombs_power{{
      {16.0f, 23.0f, 10.0f, 16.0f},  // gen
      {20.0f, 25.0f, 32.0f, 38.0f},  // black
      {25.0f, 30.0f, 8.0f, 14.0f},   // mul
      {7.0f, 10.0f, 70.0f, 80.0f},   // ball
      {25.0f, 30.0f, 26.0f, 32.0f},  // rocket
  }};
  /// The power rule: low + (high - low) * t with t = upgradeLevel / 99 clamped to [0, 1].
  static float PowerAt(float low, float high, int upgradeLevel);
  /// Radius (world units) and damage of bomb KIND (0 to 4) at UPGRADELEVEL.
  static float BombRadius(int kind, int upgradeLevel);
  static float BombDamage(int kind, int upgradeLevel);

  // Camera follow offsets and the parking position (world units).
  static inline const glm::vec3 CameraMenuOffset{0.0f, -16.0f, -100.0f};
  static inline const glm::vec3 CameraMapOffset{0.0f, 80.0f, -32.0f};
  static inline const glm::vec3 CameraOfficeOffset{0.0f, 64.0f, -32.0f};
  static inline const glm::vec3 CameraOfficeLookOffset{0.0f, 80.0f, -40.0f};
  static inline const glm::vec3 CameraIngameOffset{0.0f, 8.0f, -50.0f};
  static inline const glm::vec3 CameraIngameLookOffset{0.0f, 8.0f, -128.0f};
  static inline const glm::vec3 ObjectHide{0.0f, -2048.0f, 0.0f};

  // Probe directions (unit vectors): left, right, back, forward, down.
  static inline const std::array<glm::vec3, 5> RaycastDirections{
      glm::vec3(-1.0f, 0.0f, 0.0f), glm::vec3(1.0f, 0.0f, 0.0f), glm::vec3(0.0f, 0.0f, -1.0f),
      glm::vec3(0.0f, 0.0f, 1.0f), glm::vec3(0.0f, -1.0f, 0.0f)};
  /// The same five rays for slopes: each side ray also points down at 45 degrees. Kept at unit
  /// length like the others (the tuning lists them as (-1, -1, 0) and so on), so a ray's length
  /// is its distance whichever table it comes from.
  static inline const std::array<glm::vec3, 5> RaycastSlopeDirections{
      glm::vec3(-kInvSqrt2, -kInvSqrt2, 0.0f), glm::vec3(kInvSqrt2, -kInvSqrt2, 0.0f),
      glm::vec3(0.0f, -kInvSqrt2, -kInvSqrt2), glm::vec3(0.0f, -kInvSqrt2, kInvSqrt2), glm::vec3(0.0f, -1.0f, 0.0f)};

  static constexpr float WeatherUpdateOff = 0.1f;  ///< seconds after which a sky colour update stops
};

}  // namespace td
