// The balance tables: the bomb power rule at its ends and between, and the chest reward
// and gift ranges with their exclusive upper bounds.
#include <gtest/gtest.h>

#include <algorithm>
#include <glm/geometric.hpp>
#include <limits>

#include "core/StaticValues.h"
#include "platform/system/Random.h"

namespace td {
namespace {

TEST(StaticValuesTest, BombPowerFollowsTheUpgradeLevel) {
  struct Row {
    float radius0, radius99, damage0, damage99;
  };
  // The row index is the bomb kind; each pair gives the value at level 0 and at level 99.
  const Row rows[5] = {{16, 23, 10, 16}, {20, 25, 32, 38}, {25, 30, 8, 14}, {7, 10, 70, 80}, {25, 30, 26, 32}};
  for (int kind = 0; kind < 5; ++kind) {
    SCOPED_TRACE(kind);
    const Row& row = rows[kind];
    EXPECT_EQ(StaticValues::BombRadius(kind, 0), row.radius0);
    EXPECT_EQ(StaticValues::BombRadius(kind, 99), row.radius99);
    EXPECT_EQ(StaticValues::BombDamage(kind, 0), row.damage0);
    EXPECT_EQ(StaticValues::BombDamage(kind, 99), row.damage99);
    // Outside 0..99 the ends hold.
    EXPECT_EQ(StaticValues::BombRadius(kind, -3), row.radius0);
    EXPECT_EQ(StaticValues::BombDamage(kind, 140), row.damage99);
    // Level 33 is a third of the way to 99, so kind 0 gives 10 + 6 / 3 = 12 damage. The tolerance
    // takes up float rounding, while the ends above must match exactly.
    EXPECT_NEAR(StaticValues::BombDamage(kind, 33), row.damage0 + (row.damage99 - row.damage0) / 3.0f, 1e-4f);
  }
  // 16 + 7 * 50 / 99 = 19.53535, within the tolerance of the rounded figure. Dividing by 100
  // levels instead would give 19.5 and fail.
  EXPECT_NEAR(StaticValues::BombRadius(0, 50), 19.5354f, 1e-4f);
}

TEST(StaticValuesTest, RewardRangesExcludeTheirMaximum) {
  struct Range {
    const char* name;
    const std::array<ProtectedInt, 6>& min;
    const std::array<ProtectedInt, 6>& max;
  };
  const Range ranges[] = {{"coins", StaticValues::RewardCoinsMin, StaticValues::RewardCoinsMax},
                          {"gems", StaticValues::RewardGemsMin, StaticValues::RewardGemsMax},
                          {"wrenches", StaticValues::RewardWrenchesMin, StaticValues::RewardWrenchesMax}};
  // A fixed seed repeats the same draws on each run, so reaching both ends does not vary by
  // chance.
  Random random(7);
  for (const Range& range : ranges) {
    for (int entry = 0; entry < StaticValues::kChestRewardEntries; ++entry) {
      SCOPED_TRACE(std::string(range.name) + " " + std::to_string(entry));
      // An empty range has no value to draw, so the test stops before calling Range with it.
      ASSERT_LT(range.min[entry], range.max[entry]);
      int lowest = std::numeric_limits<int>::max();
      int highest = std::numeric_limits<int>::min();
      // Enough draws to meet both ends: of the 200 values from 300 to 499, each comes up about 20
      // times in 4000.
      for (int draw = 0; draw < 4000; ++draw) {
        const int reward = random.Range(range.min[entry], range.max[entry]);
        lowest = std::min(lowest, reward);
        highest = std::max(highest, reward);
      }
      EXPECT_EQ(lowest, range.min[entry]);
      EXPECT_EQ(highest, range.max[entry] - 1);
    }
  }
  // The extra case pays 300 to 499 coins.
  EXPECT_EQ(StaticValues::RewardCoinsMin[5], 300);
  EXPECT_EQ(StaticValues::RewardCoinsMax[5], 500);
}

TEST(StaticValuesTest, ProbeDirectionsAreUnitVectors) {
  for (const auto* table : {&StaticValues::RaycastDirections, &StaticValues::RaycastSlopeDirections}) {
    for (const glm::vec3& direction : *table) EXPECT_NEAR(glm::length(direction), 1.0f, 1e-6f);
    EXPECT_EQ((*table)[4], glm::vec3(0.0f, -1.0f, 0.0f));  // the resting check looks straight down
  }
  // Both vectors have length 1, so a dot product of 1 means the same direction: down and towards
  // -x at 45 degrees.
  EXPECT_NEAR(glm::dot(StaticValues::RaycastSlopeDirections[0], glm::normalize(glm::vec3(-1, -1, 0))), 1.0f, 1e-6f);
}

}  // namespace
}  // namespace td
