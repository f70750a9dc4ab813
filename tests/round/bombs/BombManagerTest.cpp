// The bomb manager's round: stacks, throws with their slot cursors, the detonation sequence,
// choosing the next stack, the end-of-bombs report and the power rule at every reset.
#include <gtest/gtest.h>

#include "core/StaticValues.h"
#include "platform/physics/Collider.h"
#include "platform/physics/SphereCollider.h"
#include "platform/render/MeshRenderer.h"
#include "round/bombs/BombBall.h"
#include "round/bombs/BombBlack.h"
#include "round/bombs/BombFixture.h"
#include "round/bombs/BombGen.h"
#include "round/bombs/BombMul.h"
#include "round/bombs/BombMulParts.h"
#include "round/bombs/BombRocket.h"

namespace td {
namespace {

using test::BombScene;
using test::kFrame;
using BombType = BombManager::BombType;

/// Somewhere far out in the open: bombs thrown there touch nothing for seconds.
constexpr glm::vec3 kSky{0.0f, 400.0f, 200.0f};

TEST(BombManagerTest, PoolsAreBuiltOnceHiddenAndFrozen) {
  BombScene s;
  for (int kind = 0; kind < BombManager::kBombTypeCount; ++kind) {
    ASSERT_EQ(s.bombManager->bombExplosions[static_cast<size_t>(kind)].size(),
              static_cast<size_t>(BombManager::bombInstanceCount));
  }
  auto& gen = s.PoolBomb<BombGen>(BombType::gen, 69);
  EXPECT_TRUE(gen.body()->isKinematic());
  EXPECT_FALSE(gen.collider()->enabled());
  for (const MeshRenderer* renderer : gen.renderers()) EXPECT_FALSE(renderer->enabled());
  EXPECT_FLOAT_EQ(gen.node().position().y, StaticValues::ObjectHide.y);
  EXPECT_EQ(gen.node().parent(), s.bombManager->thisTransform);
  // Each cluster bomb carries its bomblets; every bomblet knows its bomb.
  auto& mul = s.PoolBomb<BombMul>(BombType::mul, 0);
  EXPECT_EQ(mul.Bomblets().size(), 8u);
  for (const BombMulParts* bomblet : mul.Bomblets()) EXPECT_EQ(bomblet->Parent(), &mul);
}

TEST(BombManagerTest, PrepareCopiesTheLevelsStacksWithEveryBombLeft) {
  BombScene s({{BombType::gen, 4, 0}, {BombType::black, 2, 0}, {BombType::rocket, 1, 0}});
  s.bombManager->PrepareBombs();
  const auto& stacks = s.bombManager->currentBombs;
  ASSERT_EQ(stacks.size(), 3u);
  const int counts[] = {4, 2, 1};
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(stacks[i].bombCount, counts[i]);
    EXPECT_EQ(stacks[i].bombLeft, counts[i]);
  }
}

TEST(BombManagerTest, GenericStackDetonatesTwoBombsApartThenTheBlackStackComesUp) {
  BombScene s({{BombType::gen, 2, 0}, {BombType::black, 1, 0}});
  s.BeginRound();
  s.ThrowAt({0.0f, 2.0f, 0.0f});  // onto the ground in front of the anchor
  s.ThrowAt({3.0f, 2.0f, 0.0f});
  const auto& stacks = s.bombManager->currentBombs;
  EXPECT_EQ(stacks[0].bombCount, 0);
  // A dry generic stack stays current while its bombs wait, and its widget still acts.
  EXPECT_EQ(s.data->CurrentBombStack, 0);
  EXPECT_EQ(s.ingame->hud().stacks[0].trigger, "selected");
  EXPECT_EQ(s.bombManager->BombPlacedCount(), 2);
  EXPECT_TRUE(s.hands->isDetonator);
  EXPECT_EQ(s.haptics->mediumPulses, 2);
  s.Simulate(0.5f);

  auto& first = s.PoolBomb<BombGen>(BombType::gen, 0);
  auto& second = s.PoolBomb<BombGen>(BombType::gen, 1);
  const int detonateSounds = s.audio->interfacePlays[3];
  s.bombManager->ExplodeBombs();
  EXPECT_EQ(s.audio->interfacePlays[3], detonateSounds + 1);
  EXPECT_FALSE(s.hands->isDetonator);  // pressed
  EXPECT_EQ(s.ingame->hud().stacks[0].trigger, "off");
  s.Step();
  EXPECT_TRUE(first.IsExploded());
  EXPECT_FALSE(second.IsExploded());
  int frames = 0;
  while (!second.IsExploded() && frames < 60) {
    s.Step();
    ++frames;
  }
  // 0.2 s later: the first frame on which more than 0.2 s has passed.
  EXPECT_EQ(frames, 13);
  EXPECT_FALSE(s.bombManager->IsExplosion());
  EXPECT_EQ(stacks[0].bombLeft, 0);
  EXPECT_EQ(s.data->CurrentBombStack, 1);
  EXPECT_FALSE(s.bombManager->IsLast());
}

TEST(BombManagerTest, LastFuseBombSetsIsLastAtOnceAndReportsNoBombsOnlyOnceItHasGoneOff) {
  BombScene s({{BombType::black, 1, 0}});
  s.BeginRound();
  s.ThrowAt(kSky);
  EXPECT_TRUE(s.bombManager->IsLast());
  EXPECT_TRUE(s.hands->noBombs);
  EXPECT_EQ(s.camera->tar_offset_pos, StaticValues::CameraIngameLookOffset);
  EXPECT_TRUE(s.camera->isNewOffset);  // a smooth change
  EXPECT_FLOAT_EQ(s.camera->tarLerpSpeed, 1.0f);
  s.Simulate(2.9f);
  EXPECT_FALSE(s.ingame->IsNoBombs());
  EXPECT_EQ(s.bombManager->currentBombs[0].bombLeft, 1);
  s.Simulate(0.2f);
  EXPECT_EQ(s.bombManager->currentBombs[0].bombLeft, 0);
  EXPECT_TRUE(s.bombManager->IsNoBombs());
  EXPECT_TRUE(s.ingame->IsNoBombs());
}

TEST(BombManagerTest, AnEmptyBonusStackLetsTheRoundRunOutOfBombs) {
  // The bonus bomb counts nothing down, so its stack keeps its bombs left: once thrown it must
  // still let the round end, or a lost round with a bonus stack would never finish.
  BombScene s({{BombType::black, 1, 0}, {BombType::bonus, 2, 0}});
  s.BeginRound();
  s.ThrowAt(kSky);
  EXPECT_EQ(s.data->CurrentBombStack, 1);
  s.ThrowAt({0.0f, 0.0f, -20.0f});
  s.Simulate(3.2f);
  EXPECT_FALSE(s.bombManager->IsLast());
  EXPECT_FALSE(s.ingame->IsNoBombs()) << "a bonus bomb is still in the stack";
  s.ThrowAt({0.0f, 0.0f, -20.0f});
  EXPECT_TRUE(s.bombManager->IsLast());
  s.Simulate(0.5f);
  EXPECT_EQ(s.bombManager->currentBombs[1].bombLeft, 2);
  EXPECT_TRUE(s.ingame->IsNoBombs());
}

TEST(BombManagerTest, SeventyFirstThrowOfAStackReusesTheFirstPoolSlot) {
  BombScene s({{BombType::gen, 72, 0}});
  s.BeginRound();
  // One a frame, as a finger throws them: seventy bombs started in one point in one frame burst
  // apart however the solver happens to take them, and where the first one flies is chance.
  for (int i = 0; i < BombManager::bombInstanceCount; ++i) {
    s.ThrowAt({0.0f, 2.0f, 0.0f});
    s.Step();
  }
  EXPECT_EQ(s.bombManager->NextSlot(static_cast<int>(BombType::gen)), 0);
  s.Simulate(0.5f);
  auto& first = s.PoolBomb<BombGen>(BombType::gen, 0);
  EXPECT_FALSE(first.IsShoot());
  s.ThrowAt({0.0f, 2.0f, 0.0f});
  EXPECT_TRUE(first.IsShoot());
  EXPECT_EQ(first.node().parent(), s.bombManager->thisTransform);  // off its surface, from the hand
  EXPECT_EQ(s.bombManager->NextSlot(static_cast<int>(BombType::gen)), 1);
  ASSERT_EQ(s.bombManager->BombPlacedCount(), 71);
  EXPECT_EQ(s.bombManager->bombsPlaced.back(), s.bombManager->bombsPlaced.front());
}

TEST(BombManagerTest, TwoStacksOfOneKindShareTheKindsCursorAndBothFinish) {
  BombScene s({{BombType::black, 1, 0}, {BombType::black, 1, 0}});
  s.BeginRound();
  s.ThrowAt(kSky);
  EXPECT_EQ(s.data->CurrentBombStack, 1);  // the first ran dry: the second comes up
  s.ThrowAt(kSky);
  EXPECT_EQ(s.bombManager->NextSlot(static_cast<int>(BombType::black)), 2);
  // Two bombs in flight: the second throw did not relaunch the first.
  EXPECT_TRUE(s.PoolBomb<BombBlack>(BombType::black, 0).IsShoot());
  EXPECT_TRUE(s.PoolBomb<BombBlack>(BombType::black, 1).IsShoot());
  s.Simulate(3.2f);
  EXPECT_EQ(s.bombManager->currentBombs[0].bombLeft, 0);
  EXPECT_EQ(s.bombManager->currentBombs[1].bombLeft, 0);
  EXPECT_TRUE(s.ingame->IsNoBombs());
}

TEST(BombManagerTest, DetonationIsRefusedWithNothingPlacedOrWhileASequenceRuns) {
  BombScene s({{BombType::gen, 3, 0}});
  s.BeginRound();
  const int refusals = s.audio->interfacePlays[2];
  s.bombManager->ExplodeBombs();  // nothing placed
  EXPECT_EQ(s.audio->interfacePlays[2], refusals + 1);
  EXPECT_FALSE(s.bombManager->IsExplosion());
  s.ThrowAt({0.0f, 2.0f, 0.0f});
  s.ThrowAt({0.0f, 2.0f, 0.0f});
  s.Simulate(0.5f);
  s.bombManager->ExplodeBombs();
  s.bombManager->ExplodeBombs();  // a second tap while the first sequence runs
  EXPECT_EQ(s.audio->interfacePlays[2], refusals + 2);
  EXPECT_TRUE(s.bombManager->IsExplosion());
}

TEST(BombManagerTest, ThrowFromAnEmptyStackDoesNothing) {
  BombScene s({{BombType::rocket, 1, 0}});
  s.BeginRound();
  s.ThrowAt(kSky);
  const int throws = s.haptics->mediumPulses;  // one a throw
  s.ThrowAt(kSky);
  EXPECT_EQ(s.haptics->mediumPulses, throws);
  EXPECT_EQ(s.bombManager->currentBombs[0].bombCount, 0);
  EXPECT_EQ(s.bombManager->NextSlot(static_cast<int>(BombType::rocket)), 1);
}

TEST(BombManagerTest, AResetDuringASequenceEndsItAtTheNextTick) {
  BombScene s({{BombType::gen, 3, 0}});
  s.BeginRound();
  for (int i = 0; i < 3; ++i) s.ThrowAt({0.0f, 2.0f, 0.0f});
  s.Simulate(0.5f);
  s.bombManager->ExplodeBombs();
  s.Step();
  s.bombManager->ResetBombs();
  EXPECT_TRUE(s.bombManager->IsExplosion());
  s.Simulate(0.25f);
  EXPECT_FALSE(s.bombManager->IsExplosion());
  EXPECT_EQ(s.bombManager->currentBombs[0].bombLeft, 2);  // the two still waiting never went off
}

TEST(BombManagerTest, DeductBombLeftCountsTheFirstStackOfTheKindWithBombsOut) {
  BombScene s({{BombType::gen, 2, 0}, {BombType::black, 1, 0}, {BombType::black, 1, 0}, {BombType::ball, 1, 0}});
  s.bombManager->PrepareBombs();
  const auto& stacks = s.bombManager->currentBombs;
  const int black = static_cast<int>(BombType::black);
  s.bombManager->DeductBombLeft(black);
  EXPECT_EQ(stacks[1].bombLeft, 0);
  EXPECT_EQ(stacks[2].bombLeft, 1);
  s.bombManager->DeductBombLeft(black);
  EXPECT_EQ(stacks[2].bombLeft, 0);
  s.bombManager->DeductBombLeft(static_cast<int>(BombType::rocket));  // no such stack: ignored
  EXPECT_EQ(stacks[0].bombLeft, 2);
  // A ball counts every impact: its stack goes below zero.
  const int ball = static_cast<int>(BombType::ball);
  for (int i = 0; i < 3; ++i) s.bombManager->DeductBombLeft(ball);
  EXPECT_EQ(stacks[3].bombLeft, -2);
}

struct PowerCase {
  BombType kind;
  int level;
  float radius;
  float damage;
};

TEST(BombManagerTest, PowerFollowsTheUpgradeLevelAtEveryReset) {
  const float t50 = 50.0f / 99.0f;
  const PowerCase cases[] = {
      {BombType::gen, 0, 16.0f, 10.0f},     {BombType::gen, 50, 16.0f + 7.0f * t50, 10.0f + 6.0f * t50},
      {BombType::gen, 99, 23.0f, 16.0f},    {BombType::gen, 150, 23.0f, 16.0f},
      {BombType::black, 0, 20.0f, 32.0f},   {BombType::black, 99, 25.0f, 38.0f},
      {BombType::mul, 0, 25.0f, 8.0f},      {BombType::mul, 99, 30.0f, 14.0f},
      {BombType::rocket, 0, 25.0f, 26.0f},  {BombType::rocket, 50, 25.0f + 5.0f * t50, 26.0f + 6.0f * t50},
      {BombType::rocket, 99, 30.0f, 32.0f},
  };
  BombScene s;
  for (const PowerCase& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.kind) * 1000 + c.level);
    s.data->upgrade_bombs[static_cast<size_t>(c.kind)] = c.level;
    s.bombManager->ResetBombs();
    const auto* bomb = dynamic_cast<const Bomb*>(s.bombManager->PoolBomb(static_cast<int>(c.kind), 3));
    ASSERT_NE(bomb, nullptr);
    EXPECT_NEAR(bomb->radius, c.radius, 1e-4f);
    EXPECT_NEAR(bomb->damage, c.damage, 1e-4f);
  }
  EXPECT_NEAR(16.0f + 7.0f * t50, 19.535f, 0.01f);
  EXPECT_NEAR(10.0f + 6.0f * t50, 13.030f, 0.01f);
  // The bomblets copy their cluster bomb's power.
  const auto& mul = s.PoolBomb<BombMul>(BombType::mul, 3);
  EXPECT_FLOAT_EQ(mul.Bomblets()[0]->radius, 30.0f);
  EXPECT_FLOAT_EQ(mul.Bomblets()[0]->damage, 14.0f);
}

TEST(BombManagerTest, BallUpgradeWidensItsTouchSphereAndRaisesItsDamage) {
  const PowerCase cases[] = {{BombType::ball, 0, 7.0f, 70.0f}, {BombType::ball, 99, 10.0f, 80.0f}};
  BombScene s;
  for (const PowerCase& c : cases) {
    s.data->upgrade_bombs[static_cast<size_t>(c.kind)] = c.level;
    s.bombManager->ResetBombs();
    auto& ball = s.PoolBomb<BombBall>(BombType::ball, 0);
    ASSERT_GE(ball.Colliders().size(), 2u);
    EXPECT_FLOAT_EQ(ball.Colliders()[1]->radius(), c.radius);
    EXPECT_FLOAT_EQ(ball.damage, c.damage);
    EXPECT_FLOAT_EQ(ball.radius, BombBall::kKnockRadius);  // the knock-back does not grow
  }
}

}  // namespace
}  // namespace td
