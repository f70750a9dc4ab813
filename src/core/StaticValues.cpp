/*
 * Turns a bomb kind and an upgrade level into radius or damage, blending between the two ends of
 * that kind's table row.
 */
#include "core/StaticValues.h"

#include <algorithm>

#include "platform/system/Assert.h"

namespace td {

float StaticValues::PowerAt(float low, float high, int upgradeLevel) {
  const float t = std::clamp(static_cast<float>(upgradeLevel) / static_cast<float>(kMaxUpgradeLevel), 0.0f, 1.0f);
  // The ends are the table's own numbers, not a rounding of them.
  if (t >= 1.0f) return high;
  // For gen's radius at level 33, t is 1/3, giving 16 + 7 / 3, about 18.33.
  return low + (high - low) * t;
}

float StaticValues::BombRadius(int kind, int upgradeLevel) {
  TD_ASSERT(kind >= 0 && kind < kBombPowerKinds);
  const auto& row = bombs_power[static_cast<size_t>(kind)];
  return PowerAt(row[radiusLow], row[radiusHigh], upgradeLevel);
}

float StaticValues::BombDamage(int kind, int upgradeLevel) {
  TD_ASSERT(kind >= 0 && kind < kBombPowerKinds);
  const auto& row = bombs_power[static_cast<size_t>(kind)];
  return PowerAt(row[damageLow], row[damageHigh], upgradeLevel);
}

}  // namespace td
