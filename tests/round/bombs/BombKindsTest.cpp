// The bombs that act by themselves: the fuse bomb's timer, the rocket's launch and timeout, the
// ball's decaying impacts, the cluster bomb's bomblets and the bonus bomb.
#include <gtest/gtest.h>

#include <glm/geometric.hpp>

#include "media/ParticleItem.h"
#include "platform/particles/ParticleSystem.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/MeshRenderer.h"
#include "round/ObjectBreak.h"
#include "round/bombs/BombBall.h"
#include "round/bombs/BombBlack.h"
#include "round/bombs/BombBonus0.h"
#include "round/bombs/BombFixture.h"
#include "round/bombs/BombMul.h"
#include "round/bombs/BombMulParts.h"
#include "round/bombs/BombRocket.h"

namespace td {
namespace {

using test::BombScene;
using test::FakeTarget;
using BombType = BombManager::BombType;

/// Straight up, far enough that the rocket's aim drop still leaves it climbing.
constexpr glm::vec3 kUp{0.0f, 100.0f, 0.0f};

/// Frames from now until COUNT() changes, at most LIMIT.
template <class F>
int FramesUntilChange(BombScene& s, F count, int limit) {
  const int before = count();
  for (int frame = 1; frame <= limit; ++frame) {
    s.Step();
    if (count() != before) return frame;
  }
  return -1;
}

struct TimerCase {
  BombType kind;
  int frames;  ///< the first frame after the kind's time is up
};

TEST(BombKindsTest, FuseBombAndRocketGoOffInTheAirWhenTheirTimeIsUp) {
  // Thrown straight up from the anchor: nothing to touch for seconds.
  const TimerCase cases[] = {{BombType::black, 181}, {BombType::rocket, 151}};
  for (const TimerCase& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.kind));
    BombScene s({{c.kind, 1, 0}});
    s.BeginRound();
    s.bombManager->SetBomb(kUp);
    const int frame = FramesUntilChange(
        s, [&s] { return s.particles->boomRequests; }, 400);
    // 3 s or 2.5 s of 1/60 s frames; the sum of the frame times may land a hair either side.
    EXPECT_NEAR(frame, c.frames, 1);
    EXPECT_EQ(s.particles->lastBoomId, static_cast<int>(c.kind));
    EXPECT_GT(s.particles->lastBoomPosition.y, BombScene::kAnchor.y + 100.0f);  // still in the air
    EXPECT_EQ(s.bombManager->currentBombs[0].bombLeft, 0);
  }
}

TEST(BombKindsTest, RocketFliesNoseFirstALittleBelowTheAimedLine) {
  BombScene s({{BombType::rocket, 1, 0}});
  s.BeginRound();
  auto& rocket = s.PoolBomb<BombRocket>(BombType::rocket, 0);
  s.bombManager->SetBomb({0.0f, 0.0f, 80.0f});
  const glm::vec3 expected = glm::normalize(glm::vec3(0.0f, -3.0f, 80.0f)) * 200.0f;
  const glm::vec3 velocity = rocket.body()->velocity();
  EXPECT_NEAR(velocity.x, expected.x, 1e-3f);
  EXPECT_NEAR(velocity.y, expected.y, 1e-3f);
  EXPECT_NEAR(velocity.z, expected.z, 1e-3f);
  EXPECT_GT(glm::dot(rocket.node().forward(), glm::vec3(0.0f, 0.0f, 1.0f)), 0.9999f);
  EXPECT_TRUE(rocket.effect()->prt->isPlaying());
  EXPECT_EQ(rocket.node().position(), BombScene::kAnchor);
}

TEST(BombKindsTest, RocketExplodesAtItsFirstContact) {
  BombScene s({{BombType::rocket, 1, 0}});
  s.Box({0.0f, 6.0f, 0.0f}, {4.0f, 4.0f, 1.0f}, 1000.0f);
  s.BeginRound();
  s.ThrowAt({0.0f, 9.0f, 0.0f});  // the 3-unit drop brings it onto the piece
  s.Simulate(0.4f);
  EXPECT_EQ(s.particles->boomRequests, 1);
  EXPECT_NEAR(s.particles->lastBoomPosition.z, -1.5f, 1.5f);
  auto& rocket = s.PoolBomb<BombRocket>(BombType::rocket, 0);
  EXPECT_FALSE(rocket.IsShoot());
  EXPECT_FALSE(rocket.effect()->prt->isEmitting());
  EXPECT_GT(rocket.effect()->prt->particleCount(), 0);  // the trail fades rather than vanishing
}

TEST(BombKindsTest, DroppingNeverStuckBombsChangesNothing) {
  BombScene s({{BombType::black, 1, 0}, {BombType::rocket, 1, 0}});
  s.BeginRound();
  s.bombManager->SetBomb(kUp);
  auto& black = s.PoolBomb<BombBlack>(BombType::black, 0);
  auto& rocket = s.PoolBomb<BombRocket>(BombType::rocket, 0);
  const glm::vec3 velocity = black.body()->velocity();
  black.DropBomb();
  rocket.DropBomb();
  EXPECT_TRUE(black.IsShoot());
  EXPECT_EQ(black.body()->velocity(), velocity);
  EXPECT_TRUE(rocket.body()->isKinematic());
  EXPECT_FALSE(rocket.collider()->enabled());
}

TEST(BombKindsTest, BallDealsFullDamageEachImpactDecayingUntilItHides) {
  BombScene s({{BombType::ball, 1, 0}});
  s.BeginRound();
  s.bombManager->SetBomb(kUp);
  auto& ball = s.PoolBomb<BombBall>(BombType::ball, 0);
  FakeTarget& target = s.Fixture<FakeTarget>({200.0f, 0.0f, 200.0f}, {1.0f, 1.0f, 1.0f});
  Collider& touched = *target.node().GetComponent<Collider>();
  int impacts = 0;
  while (ball.IsShoot() && impacts < 1000) {
    ball.OnTriggerEnter(touched);
    ++impacts;
  }
  ASSERT_GE(target.hits.size(), 3u);
  EXPECT_FLOAT_EQ(target.hits[0], 70.0f);
  EXPECT_FLOAT_EQ(target.hits[1], 68.25f);
  EXPECT_NEAR(target.hits[2], 66.54375f, 1e-4f);
  EXPECT_EQ(impacts, 232);  // 70 x 0.975^232 is the first at or below 0.2
  EXPECT_FALSE(ball.enabled());
  for (const MeshRenderer* renderer : ball.renderers()) EXPECT_FALSE(renderer->enabled());
  EXPECT_EQ(s.bombManager->currentBombs[0].bombLeft, 1 - 232);  // one counted per impact
  EXPECT_EQ(s.haptics->heavyPulses, 232);
  EXPECT_EQ(s.audio->explosionRequests, 0);  // no sound, no effect: it is not an explosive
  EXPECT_EQ(s.particles->boomRequests, 0);
  ball.OnTriggerEnter(touched);  // a spent ball hurts nothing
  EXPECT_EQ(target.hits.size(), 232u);
}

TEST(BombKindsTest, BallImpactKnocksFallenPiecesAwayButNotHeldOnes) {
  BombScene s({{BombType::ball, 1, 0}});
  ObjectBreak& held = s.Box({-6.0f, 20.0f, 0.0f}, {2.0f, 2.0f, 1.0f}, 1000.0f);
  ObjectBreak& fallen = s.Box({6.0f, 20.0f, 0.0f}, {2.0f, 2.0f, 1.0f}, 1000.0f);
  ObjectBreak& far = s.Box({30.0f, 20.0f, 0.0f}, {2.0f, 2.0f, 1.0f}, 1000.0f);
  s.BeginRound();
  fallen.FallDown(false);
  far.FallDown(false);
  s.bombManager->SetBomb(kUp);
  auto& ball = s.PoolBomb<BombBall>(BombType::ball, 0);
  ball.node().SetPosition({0.0f, 20.0f, 0.0f});
  const glm::vec3 farBefore = far.body()->velocity();
  ball.ExplodeBomb();
  EXPECT_GT(fallen.body()->velocity().x, 10.0f);  // away from the impact
  EXPECT_TRUE(held.body()->isKinematic());
  EXPECT_EQ(held.node().position(), glm::vec3(-6.0f, 20.0f, 0.0f));
  EXPECT_EQ(far.body()->velocity(), farBefore);  // beyond the 16-unit knock-back
}

TEST(BombKindsTest, ASecondBallRollsFromTheNextSlot) {
  BombScene s({{BombType::ball, 2, 0}});
  s.BeginRound();
  s.ThrowAt({0.0f, 0.0f, -20.0f});
  s.ThrowAt({10.0f, 0.0f, -20.0f});
  s.Simulate(0.5f);
  auto& first = s.PoolBomb<BombBall>(BombType::ball, 0);
  auto& second = s.PoolBomb<BombBall>(BombType::ball, 1);
  EXPECT_TRUE(first.IsShoot());
  EXPECT_TRUE(second.IsShoot());
  EXPECT_GT(glm::distance(first.node().position(), second.node().position()), 5.0f);
}

int ClusterExplosions(const BombScene& s) { return s.particles->boomRequests; }

TEST(BombKindsTest, ClusterBombScattersBombletsThatExplodeWithItsPower) {
  BombScene s({{BombType::mul, 1, 0}});
  s.BeginRound();
  s.bombManager->SetBomb(kUp);
  auto& mul = s.PoolBomb<BombMul>(BombType::mul, 0);
  EXPECT_TRUE(mul.effect()->prt->isPlaying());
  s.Simulate(2.55f);
  EXPECT_EQ(ClusterExplosions(s), 1);
  EXPECT_EQ(s.bombManager->currentBombs[0].bombLeft, 0);
  EXPECT_FALSE(mul.effect()->prt->isEmitting());
  for (const BombMulParts* bomblet : mul.Bomblets()) {
    EXPECT_FALSE(bomblet->body()->isKinematic());
    EXPECT_FLOAT_EQ(bomblet->radius, 25.0f);
    EXPECT_FLOAT_EQ(bomblet->damage, 8.0f);
  }
  s.Simulate(0.8f);
  EXPECT_EQ(ClusterExplosions(s), 1 + static_cast<int>(mul.Bomblets().size()));
  EXPECT_EQ(s.particles->lastBoomId, static_cast<int>(BombType::mul));
  EXPECT_EQ(s.bombManager->currentBombs[0].bombLeft, 0);  // bomblets count no stack down
  for (const BombMulParts* bomblet : mul.Bomblets()) EXPECT_TRUE(bomblet->body()->isKinematic());  // seated again
}

TEST(BombKindsTest, AResetBeforeTheBombletsGoOffCancelsThem) {
  BombScene s({{BombType::mul, 1, 0}});
  s.BeginRound();
  s.bombManager->SetBomb(kUp);
  s.Simulate(2.55f);
  ASSERT_EQ(ClusterExplosions(s), 1);
  s.Simulate(0.3f);
  s.bombManager->ResetBombs();
  s.Simulate(1.0f);
  EXPECT_EQ(ClusterExplosions(s), 1);
  EXPECT_EQ(s.haptics->mediumPulses, 1);  // the throw's, no bomblet's
}

TEST(BombKindsTest, BonusBombExplodesAtItsFirstContactAndCountsNothingDown) {
  BombScene s({{BombType::bonus, 1, 0}, {BombType::gen, 1, 0}});
  s.BeginRound();
  s.ThrowAt({0.0f, 0.0f, -20.0f});
  s.Simulate(0.5f);
  EXPECT_EQ(s.particles->boomRequests, 1);
  EXPECT_EQ(s.particles->lastBoomId, static_cast<int>(BombType::bonus));
  EXPECT_LT(s.particles->lastBoomPosition.y, 3.0f);  // on the ground
  EXPECT_EQ(s.bombManager->currentBombs[0].bombLeft, 1);
  EXPECT_EQ(s.bombManager->currentBombs[1].bombLeft, 1);
  auto& bonus = s.PoolBomb<BombBonus0>(BombType::bonus, 0);
  EXPECT_FLOAT_EQ(bonus.radius, 28.0f);  // its own, not the balance table's
}

}  // namespace
}  // namespace td
