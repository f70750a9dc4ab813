// The rubble budget with real Bullet: resting cells freeze and stay frozen beside moving ones,
// a pile over the limit comes down to it within a few frames without a step ever passing the
// ceiling, settling rubble is frozen before anything is taken, the slowest cells crumble to dust
// first, and a running collapse allocates nothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/physics/Collision.h"
#include "platform/system/CountingAllocator.h"
#include "round/Explosion.h"
#include "round/StructureFixture.h"

namespace td {
namespace {

using test::StructureScene;

/// A scene whose support rays see the ground, as the game's object mask does.
struct RubbleScene : StructureScene {
  // Runs after the base constructor has made the level, and before GoLive checks the supports. The
  // mask goes from the object layer's bit 9 alone to bits 8 and 9.
  RubbleScene() { level->masks.layerMaskObject |= 1u << kTerrainLayer; }

  /// COUNT pieces of 8 cells in a row at HEIGHT, broken at once.
  std::vector<ObjectBreak*> BreakRow(int count, float height) {
    std::vector<ObjectBreak*> pieces;
    // Pieces are 4 wide and 6 apart, which leaves a gap of 2. The row is centred roughly on x = 0:
    // 40 pieces run from -120 to 114.
    for (int i = 0; i < count; ++i) pieces.push_back(&Box({i * 6.0f - count * 3.0f, height, 0.0f}, {2.0f, 1.0f, 2.0f}));
    GoLive();
    // All pieces are live before the first one breaks, so the whole load of cells reaches the
    // budget between two steps.
    for (ObjectBreak* piece : pieces) piece->Damage(1000.0f);
    return pieces;
  }

  // The most bodies a single step may move, as opposed to maxAwake, the level the budget works
  // down to over several steps. The product is cut down to a whole number.
  int Ceiling() const { return static_cast<int>(budget->maxAwake * RubbleBudget::kCeilingFactor); }
};

TEST(RubbleBudgetTest, RestingCellsFreezeAndStayFrozenBesideMovingOnes) {
  RubbleScene s;
  ObjectBreak& piece = s.Box({0.0f, 3.0f, 0.0f}, {2.0f, 1.0f, 2.0f});
  // Stays whole and static, far off to the side, until the first piece's cells have frozen; then
  // it supplies the moving bodies.
  ObjectBreak& late = s.Box({30.0f, 40.0f, 0.0f}, {2.0f, 1.0f, 2.0f});
  s.GoLive();
  piece.Damage(1000.0f);
  ASSERT_EQ(s.budget->freeCount(), 8);
  s.Simulate(4.0f);
  // No cell has been taken away, so the frozen ones counted below come from a full set of 8.
  EXPECT_EQ(s.budget->burstCount(), 0);
  int frozen = 0;
  for (const ObjectBreakCells* cell : piece.BreakCells()) {
    if (!cell->IsFrozen()) continue;
    ++frozen;
    EXPECT_TRUE(cell->body()->isKinematic());
  }
  EXPECT_GE(frozen, 6) << "cells lying on the ground are frozen";
  EXPECT_EQ(s.budget->frozenCount(), frozen);

  // Something else keeps moving: a sleeping body would be woken by it, a frozen one is not.
  late.Damage(1000.0f);
  s.Simulate(1.0f);
  int still = 0;
  for (const ObjectBreakCells* cell : piece.BreakCells()) still += cell->IsFrozen() ? 1 : 0;
  EXPECT_EQ(still, frozen);
  // The 8 are the cells of the second piece. Frozen cells are kinematic and add nothing to the
  // awake count.
  EXPECT_LE(s.world->awakeBodyCount(), 8) << "only the falling cells cost the step";
}

TEST(RubbleBudgetTest, FrozenRubbleThawsUnderABlastAndAHardHeavyKnock) {
  RubbleScene s;
  ObjectBreak& piece = s.Box({0.0f, 3.0f, 0.0f}, {2.0f, 1.0f, 2.0f});
  ObjectBreak& heavy = s.Box({30.0f, 3.0f, 0.0f}, {4.0f, 2.0f, 4.0f});
  s.GoLive();
  piece.Damage(1000.0f);
  s.Simulate(4.0f);
  std::vector<ObjectBreakCells*> frozen;
  for (ObjectBreakCells* cell : piece.BreakCells()) {
    if (cell->IsFrozen()) frozen.push_back(cell);
  }
  // Three are needed, each with its own part: index 0 takes the knocks, index 2 delivers one, and
  // index 1 is kept for the blast.
  ASSERT_GE(frozen.size(), 3u);
  ObjectBreakCells& target = *frozen[0];
  ObjectBreakCells& other = *frozen[2];
  other.Thaw();  // a cell of its own kind, moving
  Rigidbody* rock = heavy.node().GetComponent<Rigidbody>();
  ASSERT_NE(rock, nullptr);
  rock->SetKinematic(false);
  // Makes sure the rock is heavy enough to thaw a cell, so that the soft knock below fails for its
  // speed and not for its mass.
  ASSERT_GE(rock->mass(), ObjectBreakCells::kThawMass * target.body()->mass());

  struct Case {
    const char* what;
    Rigidbody* by;
    float speed;
    bool thaws;
  };
  // Each of the first three cases lacks one condition: enough speed, enough mass, or a body at
  // all. The thawing case must stay last, because the target is no longer frozen after it.
  for (const Case& c :
       {Case{"a soft knock of a heavy body", rock, ObjectBreakCells::kThawImpact * 0.5f, false},
        Case{"a hard knock of rubble like it", other.body(), ObjectBreakCells::kThawImpact * 3.0f, false},
        Case{"a hard hit on the ground's side", nullptr, ObjectBreakCells::kThawImpact * 3.0f, false},
        Case{"a hard knock of a heavy body", rock, ObjectBreakCells::kThawImpact * 2.0f, true}}) {
    Collision knock;
    knock.rigidbody = c.by;
    knock.relativeVelocity = {0.0f, c.speed, 0.0f};
    target.OnCollisionEnter(knock);
    EXPECT_EQ(!target.IsFrozen(), c.thaws) << c.what;
  }
  EXPECT_FALSE(target.body()->isKinematic());

  Explosion explosion;
  // Centred one unit below the cell, so the push lifts it off the ground. A velocity change
  // ignores mass, so the result does not depend on how heavy the cell is.
  explosion.PushPass(*s.world, ~0u, frozen[1]->node().position() + glm::vec3(0.0f, -1.0f, 0.0f), 6.0f, 1.0f,
                     ForceMode::velocityChange);
  EXPECT_FALSE(frozen[1]->IsFrozen());
  s.Step();
  EXPECT_TRUE(frozen[1]->IsFree());
  EXPECT_GT(glm::length(frozen[1]->body()->velocity()), 0.5f) << "the blast sets it moving";
}

TEST(RubbleBudgetTest, FrozenCellsFallWhenTheirSupportGoes) {
  RubbleScene s;
  Node& floor = PieceFactory::CreateStaticBox(s.scene, nullptr, {0.0f, 10.0f, 0.0f}, {6.0f, 0.5f, 6.0f},
                                              test::RoundScene::kObjectLayer);
  ObjectBreak& piece = s.Box({0.0f, 12.0f, 0.0f}, {2.0f, 1.0f, 2.0f});
  s.GoLive();
  piece.Damage(1000.0f);
  s.Simulate(3.0f);
  int frozen = 0;
  for (const ObjectBreakCells* cell : piece.BreakCells()) frozen += cell->IsFrozen() ? 1 : 0;
  ASSERT_GE(frozen, 4) << "cells rest frozen on the slab";
  // Frozen cells are kinematic and would hang in the air by themselves; they have to notice the
  // loss through their own repeated check.
  floor.SetActive(false);  // the slab is gone from under them
  // Two check intervals give each frozen cell time to find its support gone, and the extra second
  // gives it time to drop.
  s.Simulate(ObjectBreakCells::kSleepCheck * 2.0f + 1.0f);
  for (const ObjectBreakCells* cell : piece.BreakCells()) {
    // Cells that were destroyed on the way are skipped, since their position says nothing about
    // hanging.
    if (cell->IsFree()) {
      EXPECT_LT(cell->node().position().y, 5.0f) << "no cell hangs where the slab was";
    }
  }
}

TEST(RubbleBudgetTest, APileOverTheLimitComesDownToItWithinAFewFrames) {
  RubbleScene s;
  s.budget->maxAwake = 200;
  s.BreakRow(40, 300.0f);  // 320 cells falling freely: none rests, so only bursts bring it down
  ASSERT_EQ(s.budget->freeCount(), 320);
  const int excess = 320 - s.Ceiling();
  // Division rounded up: the steps needed to get from the ceiling to the limit at kBurstsPerStep a
  // step. With 40 to remove and 16 a step, for example, (40 + 15) / 16 gives 3.
  const int spread =
      (s.Ceiling() - s.budget->maxAwake + RubbleBudget::kBurstsPerStep - 1) / RubbleBudget::kBurstsPerStep;
  int previousBursts = 0;
  int frames = 0;
  do {
    s.Step();
    ++frames;
    EXPECT_LE(s.world->awakeBodyCount(), s.Ceiling()) << "frame " << frames << ": the step stays under the ceiling";
    // burstCount is a running total, so the bursts of one frame are the difference from the
    // previous reading.
    const int bursts = s.budget->burstCount() - previousBursts;
    previousBursts = s.budget->burstCount();
    if (frames == 1) {
      EXPECT_EQ(bursts, excess) << "down to the ceiling at once";
    } else {
      EXPECT_LE(bursts, RubbleBudget::kBurstsPerStep) << "then a few a step";
    }
  } while (s.world->awakeBodyCount() > s.budget->maxAwake && frames < 60);
  // One frame for the drop to the ceiling, then the spread.
  EXPECT_LE(frames, spread + 1) << "at the limit within a bounded number of frames";
  // 320 - 200 = 120: the budget stops at the limit and takes no cell beyond it.
  EXPECT_EQ(s.budget->burstCount(), 120);
}

TEST(RubbleBudgetTest, FallingWholePiecesCountAgainstTheLimit) {
  RubbleScene s;
  // 12 whole pieces and 8 cells make exactly 20, so nothing has to go yet.
  s.budget->maxAwake = 20;
  std::vector<ObjectBreak*> pieces;
  for (int i = 0; i < 12; ++i) pieces.push_back(&s.Box({i * 6.0f, 200.0f, 20.0f}, {2.0f, 1.0f, 2.0f}));
  ObjectBreak& broken = s.Box({0.0f, 200.0f, 0.0f}, {2.0f, 2.0f, 2.0f});
  s.GoLive();
  for (ObjectBreak* piece : pieces) piece->FallDown(false);
  broken.Damage(1000.0f);
  s.Step();
  EXPECT_EQ(s.budget->otherAwakeCount(), 12);
  EXPECT_EQ(s.budget->awakeCount(), 8) << "the cells fit beside the pieces";
  for (int i = 0; i < 3; ++i) {
    ObjectBreak& more = s.Box({i * 6.0f, 200.0f, -20.0f}, {2.0f, 2.0f, 2.0f});
    // These pieces are made after GoLive, so each has to be activated by hand before it can break.
    more.ActivateObject();
    more.Damage(1000.0f);
  }
  s.Step();
  EXPECT_LE(s.world->awakeBodyCount(), s.Ceiling());
  s.Step(3);
  // The 24 new cells bring the total to 44. Whole pieces are not taken, so the cells alone make
  // room and must shrink to 20 - 12 = 8.
  EXPECT_LE(s.budget->awakeCount(), s.budget->maxAwake - 12);
  EXPECT_LE(s.world->awakeBodyCount(), s.budget->maxAwake);
}

TEST(RubbleBudgetTest, AboveTheLimitTheSlowestCellsCrumbleToDustOutOfTheStep) {
  StructureScene s;
  s.budget->maxAwake = 3;
  ObjectBreak& piece = s.Box({0.0f, 200.0f, 0.0f}, {2.0f, 2.0f, 2.0f});
  s.GoLive();
  piece.Damage(1000.0f);
  const auto& cells = piece.BreakCells();
  ASSERT_EQ(cells.size(), 8u);
  for (size_t i = 0; i < cells.size(); ++i) {
    // Speeds of 10, 20 and so on up to 80 give a clear order: with 8 cells and a limit of 3, the
    // five at 10 to 50 must go.
    cells[i]->body()->SetVelocity(glm::vec3(0.0f, 0.0f, 10.0f * static_cast<float>(i + 1)));
  }
  const int soundsBefore = s.audio->breakRequests;
  const int dustBefore = s.particles->effectPlays[ParticleManager::kRubbleDust];
  s.Step();
  EXPECT_EQ(s.budget->burstCount(), 5);
  EXPECT_EQ(s.budget->awakeCount(), 3);
  EXPECT_EQ(s.particles->effectPlays[ParticleManager::kRubbleDust], dustBefore + 5) << "each goes as dust";
  // No earlier reading is subtracted here, so the piece's own break must not have asked for
  // fragments either.
  EXPECT_EQ(s.particles->breakRequests, 0) << "not as a pop of fragments";
  EXPECT_EQ(s.audio->breakRequests, soundsBefore);
  for (size_t i = 0; i < cells.size(); ++i) {
    const bool taken = i < 5;
    EXPECT_EQ(cells[i]->IsCrumbling(), taken) << "cell " << i << " moving at " << 10 * (i + 1);
    if (taken) {
      // A crumbling cell stops costing the step at once, while its node stays visible until it has
      // shrunk; isReset comes only at the end of that.
      EXPECT_TRUE(cells[i]->body()->isKinematic()) << "out of the step at once";
      EXPECT_FALSE(cells[i]->isReset) << "still shrinking away";
    }
  }
  s.Step();
  EXPECT_LE(s.world->awakeBodyCount(), 3);
  s.Simulate(ObjectBreakCells::kCrumbleTime + 0.1f);
  for (size_t i = 0; i < 5; ++i) EXPECT_TRUE(cells[i]->isReset) << "gone once crumbled";
  // Still 5 after the crumbling, so the three fastest cells were left alone once the count was
  // within the limit.
  EXPECT_EQ(s.budget->burstCount(CellBurst::budget), 5);
}

TEST(RubbleBudgetTest, OverTheLimitSettlingRubbleIsFrozenWhereItLiesNotTakenAway) {
  RubbleScene s;
  s.budget->maxAwake = 12;
  // Its bottom face is at y = 0, so the lower half of its 2 x 2 x 2 cells lies on the ground from
  // the start.
  ObjectBreak& low = s.Box({0.0f, 2.0f, 0.0f}, {2.0f, 2.0f, 2.0f});
  ObjectBreak& high = s.Box({40.0f, 200.0f, 0.0f}, {2.0f, 2.0f, 2.0f});
  s.GoLive();
  low.Damage(1000.0f);
  s.Simulate(0.4f);  // its cells touch down, too lately to have rested the second that freezes them
  for (const ObjectBreakCells* cell : low.BreakCells()) ASSERT_FALSE(cell->IsFrozen());
  high.Damage(1000.0f);  // 16 cells awake: 4 over the limit
  s.Step();
  int frozenLow = 0, goneLow = 0;
  for (const ObjectBreakCells* cell : low.BreakCells()) {
    frozenLow += cell->IsFrozen() ? 1 : 0;
    // The || binds tighter than the ?:, so a cell counts once if it is crumbling or already reset.
    goneLow += cell->IsCrumbling() || cell->isReset ? 1 : 0;
  }
  // Exactly the excess, 16 - 12 = 4: freezing stops as soon as the count fits.
  EXPECT_EQ(frozenLow, 4) << "the cells lying on the ground are kept, frozen";
  EXPECT_EQ(goneLow, 0) << "nothing is taken while settling rubble can be frozen";
  for (const ObjectBreakCells* cell : high.BreakCells()) {
    EXPECT_FALSE(cell->IsFrozen()) << "nothing freezes in mid-air";
  }
  EXPECT_EQ(s.budget->burstCount(), 0);
  EXPECT_LE(s.budget->awakeCount() + s.budget->otherAwakeCount(), s.budget->maxAwake);
}

TEST(RubbleBudgetTest, FastCellsAreSweptAndSlowOnesNot) {
  StructureScene s;
  ObjectBreak& piece = s.Box({0.0f, 200.0f, 0.0f}, {2.0f, 2.0f, 2.0f});
  s.GoLive();
  piece.Damage(1000.0f);
  const auto& cells = piece.BreakCells();
  cells[0]->body()->SetVelocity({RubbleBudget::kSweepSpeed * 2.0f, 0.0f, 0.0f});
  cells[1]->body()->SetVelocity({1.0f, 0.0f, 0.0f});
  // The budget chooses sweeping from the current speed during its step, so the flags can be read
  // only after one.
  s.Step();
  EXPECT_TRUE(cells[0]->body()->continuousCollision());
  EXPECT_FALSE(cells[1]->body()->continuousCollision());
}

TEST(RubbleBudgetTest, ACollapseUnderTheBudgetAllocatesNothing) {
  RubbleScene s;
  s.budget->maxAwake = 100;
  std::vector<ObjectBreak*> pieces;
  for (int i = 0; i < 30; ++i)
    pieces.push_back(&s.Box({(i % 6) * 5.0f, 2.0f + (i / 6) * 2.5f, 0.0f}, {2.0f, 1.0f, 2.0f}));
  s.GoLive();
  s.Step(30);  // warm-up: pools and first contacts
  // Read after the scene, the vector and the warm-up have made their allocations, so the
  // difference covers the collapse alone.
  const uint64_t before = allocations::Count();
  for (ObjectBreak* piece : pieces) piece->Damage(1000.0f);
  s.Simulate(3.0f);  // bursts, freezes and thaws
  EXPECT_EQ(allocations::Count() - before, 0u);
  // These two checks show that the budget really burst and froze cells; otherwise zero allocations
  // would prove nothing.
  EXPECT_GT(s.budget->burstCount(), 0);
  EXPECT_GT(s.budget->frozenCount(), 0);
}

}  // namespace
}  // namespace td
