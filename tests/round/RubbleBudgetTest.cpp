// The rubble budget: resting cells sleep, and beyond the limit the slowest cells burst.
#include <gtest/gtest.h>

#include "round/StructureFixture.h"

namespace td {
namespace {

using test::StructureScene;

TEST(RubbleBudgetTest, BelowTheLimitNothingBurstsAndRestingCellsSleep) {
  StructureScene s;
  ObjectBreak& piece = s.Box({0.0f, 3.0f, 0.0f}, {2.0f, 1.0f, 2.0f});
  s.GoLive();
  piece.Damage(1000.0f);
  ASSERT_EQ(s.budget->freeCount(), 8);
  s.Simulate(6.0f);
  EXPECT_EQ(s.budget->burstCount(), 0);
  EXPECT_GT(s.budget->sleepCount(), 0);
  int asleep = 0;
  for (const ObjectBreakCells* cell : piece.BreakCells()) asleep += cell->body()->IsSleeping() ? 1 : 0;
  EXPECT_GT(asleep, 0);
  EXPECT_EQ(s.budget->freeCount() + s.budget->burstCount(), 8);
}

TEST(RubbleBudgetTest, AboveTheLimitTheSlowestCellsBurstThroughDestroyCell) {
  StructureScene s;
  s.budget->maxAwake = 3;
  ObjectBreak& piece = s.Box({0.0f, 200.0f, 0.0f}, {2.0f, 2.0f, 2.0f});
  s.GoLive();
  piece.Damage(1000.0f);
  const auto& cells = piece.BreakCells();
  ASSERT_EQ(cells.size(), 8u);
  for (size_t i = 0; i < cells.size(); ++i) {
    cells[i]->body()->SetVelocity(glm::vec3(0.0f, 0.0f, 10.0f * static_cast<float>(i + 1)));
  }
  const int soundsBefore = s.audio->breakRequests;
  s.Step();
  EXPECT_EQ(s.budget->burstCount(), 5);
  EXPECT_EQ(s.budget->awakeCount(), 3);
  EXPECT_EQ(s.particles->breakRequests, 5) << "each burst plays its debris";
  EXPECT_EQ(s.audio->breakRequests, soundsBefore + 5);
  for (size_t i = 0; i < cells.size(); ++i) {
    EXPECT_EQ(cells[i]->isReset, i < 5) << "cell " << i << " moving at " << 10 * (i + 1);
  }
}

}  // namespace
}  // namespace td
