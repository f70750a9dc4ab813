// The generic bomb: its explosion's fall-off, sticking through the look-ahead and on contact,
// riding and dropping with its surface.
#include <gtest/gtest.h>

#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/MeshRenderer.h"
#include "round/bombs/BombFixture.h"
#include "round/bombs/BombGen.h"
#include "round/bombs/BombMulParts.h"

namespace td {
namespace {

using test::BombScene;
using test::FakeSurface;
using BombType = BombManager::BombType;

struct FallOffCase {
  const char* what;
  glm::vec3 center;  ///< of a 2 x 2 x 2 piece, the bomb going off at the origin + (0, 20, 0)
  float damage;      ///< at upgrade level 0: 10 at the centre over a radius of 16
};

TEST(BombGenTest, DamageFallsOffLinearlyToTheClosestPoint) {
  const FallOffCase cases[] = {
      {"touching the centre", {0.0f, 20.0f, 0.0f}, 10.0f},
      {"closest point at 8", {9.0f, 20.0f, 0.0f}, 5.0f},
      {"closest point exactly at the radius", {0.0f, 20.0f, 17.0f}, 0.0f},
  };
  BombScene s;
  std::vector<ObjectBreak*> pieces;
  // Hung in the air, each alone: none supports or knocks another.
  for (const FallOffCase& c : cases) pieces.push_back(&s.Box(c.center, {1.0f, 1.0f, 1.0f}, 100.0f));
  s.GoLive();
  auto& bomb = s.PoolBomb<BombGen>(BombType::gen, 0);
  bomb.node().SetPosition({0.0f, 20.0f, 0.0f});
  bomb.ExplodeBomb();
  for (size_t i = 0; i < pieces.size(); ++i) {
    SCOPED_TRACE(cases[i].what);
    EXPECT_NEAR(100.0f - pieces[i]->health, cases[i].damage, 1e-3f);
  }
  EXPECT_EQ(s.haptics->heavyPulses, 1);
  EXPECT_EQ(s.audio->explosionPlays, 1);
  EXPECT_EQ(s.particles->boomRequests, 1);
  EXPECT_EQ(s.particles->lastBoomId, 0);
  EXPECT_TRUE(bomb.IsExploded());
  EXPECT_TRUE(bomb.body()->isKinematic());
}

/// A flat surface across the throw line, 30 units in front of the anchor.
FakeSurface& Plate(BombScene& s) { return s.Fixture<FakeSurface>({0.0f, 6.0f, -10.0f}, {6.0f, 6.0f, 0.5f}); }

struct StickCase {
  const char* what;
  float surfaceSpeed;
  bool lookAhead;  ///< the put-bomb layers include the surface's
  bool sticks;
};

TEST(BombGenTest, StickingOnContactNeedsASlowSurfaceButTheLookAheadDoesNotAsk) {
  const StickCase cases[] = {
      {"still surface, contact", 0.0f, false, true},
      {"just under 3, contact", 2.9f, false, true},
      {"3 or faster, contact", 3.0f, false, false},
      {"fast surface, look-ahead", 5.0f, true, true},
  };
  for (const StickCase& c : cases) {
    SCOPED_TRACE(c.what);
    BombScene s;
    FakeSurface& plate = Plate(s);
    plate.speed = c.surfaceSpeed;
    if (!c.lookAhead) s.level->masks.layerMaskPutBomb = 0;
    s.BeginRound();
    s.ThrowAt({0.0f, 6.0f, 0.0f});
    s.Simulate(0.4f);
    auto& bomb = s.PoolBomb<BombGen>(BombType::gen, 0);
    EXPECT_EQ(bomb.StuckTo() == &plate.node(), c.sticks);
    EXPECT_EQ(plate.bombs.size(), c.sticks ? 1u : 0u);
    if (c.sticks) {
      EXPECT_FALSE(bomb.IsShoot());
      EXPECT_TRUE(bomb.body()->isKinematic());
      EXPECT_FALSE(bomb.collider()->enabled());
      // On the plate's face toward the hand, not through it.
      EXPECT_NEAR(bomb.node().position().z, -10.5f, 1.0f);
    } else {
      EXPECT_TRUE(bomb.IsShoot());  // bounced off, still looking
    }
  }
}

TEST(BombGenTest, ARefusingSurfaceLeavesTheBombInFlight) {
  BombScene s;
  FakeSurface& plate = Plate(s);
  plate.accept = false;
  // Only the plate is on the put-bomb layers: the ground under it would end the search.
  s.level->masks.layerMaskPutBomb = 1u << BombScene::kObjectLayer;
  s.BeginRound();
  s.ThrowAt({0.0f, 6.0f, 0.0f});
  s.Simulate(0.4f);
  auto& bomb = s.PoolBomb<BombGen>(BombType::gen, 0);
  EXPECT_GT(plate.offers, 0);
  EXPECT_TRUE(bomb.IsShoot());
  EXPECT_EQ(bomb.StuckTo(), nullptr);
}

TEST(BombGenTest, TerrainWithoutASurfaceEndsTheSearchForGood) {
  BombScene s;
  s.BeginRound();
  s.ThrowAt({0.0f, 0.0f, -20.0f});  // the ground, 20 units ahead
  s.Simulate(0.3f);
  auto& bomb = s.PoolBomb<BombGen>(BombType::gen, 0);
  EXPECT_FALSE(bomb.IsShoot());
  EXPECT_FALSE(bomb.enabled());
  EXPECT_FALSE(bomb.body()->isKinematic());  // a loose body
  EXPECT_EQ(bomb.StuckTo(), nullptr);
  EXPECT_EQ(s.bombManager->BombPlacedCount(), 1);  // still waits for the detonator
}

TEST(BombGenTest, StuckBombRidesItsPieceDropsWhenItBreaksAndStillGoesOff) {
  BombScene s;
  ObjectBreak& piece = s.Box({0.0f, 16.0f, 0.0f}, {4.0f, 4.0f, 1.0f}, 1000.0f);
  s.BeginRound();
  s.ThrowAt({0.0f, 16.0f, 0.0f});
  s.Simulate(0.4f);
  auto& bomb = s.PoolBomb<BombGen>(BombType::gen, 0);
  ASSERT_EQ(bomb.StuckTo(), &piece.node());
  EXPECT_EQ(bomb.node().parent(), &piece.node());
  const float stuckAt = bomb.node().position().y;

  piece.Damage(5000.0f);  // breaks: its bombs drop
  EXPECT_EQ(bomb.node().parent(), s.bombManager->thisTransform);
  EXPECT_FALSE(bomb.body()->isKinematic());
  EXPECT_TRUE(bomb.collider()->enabled());
  s.Simulate(1.5f);
  EXPECT_LT(bomb.node().position().y, stuckAt - 5.0f);  // fell toward the ground
  EXPECT_FALSE(bomb.IsShoot());                         // it does not try to stick again

  s.bombManager->ExplodeBombs();
  s.Step();
  EXPECT_TRUE(bomb.IsExploded());
  EXPECT_NEAR(bomb.BombPosition().y, bomb.node().position().y, 1e-3f);
  EXPECT_EQ(s.bombManager->currentBombs[0].bombLeft, 2);
}

TEST(BombGenTest, AStuckBombThatHasGoneOffLeavesItsSurfaceSoItsSlotOutlivesIt) {
  BombScene s;
  FakeSurface& plate = Plate(s);
  s.BeginRound();
  s.ThrowAt({0.0f, 6.0f, 0.0f});
  s.Simulate(0.4f);
  auto& bomb = s.PoolBomb<BombGen>(BombType::gen, 0);
  ASSERT_EQ(bomb.node().parent(), &plate.node());
  s.bombManager->ExplodeBombs();
  s.Step();
  ASSERT_TRUE(bomb.IsExploded());
  EXPECT_EQ(bomb.node().parent(), s.bombManager->thisTransform);
  s.scene.Destroy(plate.node());  // the level goes
  s.Step();
  EXPECT_EQ(s.bombManager->PoolBomb(static_cast<int>(BombType::gen), 0), &bomb);
}

TEST(BombGenTest, ABombDestroyedWithItsSurfaceLeavesAnEmptySlotNotADanglingOne) {
  BombScene s({{BombType::gen, 3, 0}});
  FakeSurface& plate = Plate(s);
  s.BeginRound();
  s.ThrowAt({0.0f, 6.0f, 0.0f});
  s.Simulate(0.4f);
  ASSERT_EQ(plate.bombs.size(), 1u);
  s.scene.Destroy(plate.node());  // destroyed with the bomb still on it
  s.Step();
  EXPECT_EQ(s.bombManager->PoolBomb(static_cast<int>(BombType::gen), 0), nullptr);
  EXPECT_EQ(s.bombManager->BombPlacedCount(), 0);
  s.bombManager->ExplodeBombs();  // nothing left to fire: refused, no crash
  s.Step();
  s.bombManager->ResetBombs();
  // The next throws pass over the empty slot.
  for (int i = 0; i < BombManager::bombInstanceCount; ++i) s.ThrowAt({0.0f, 2.0f, 0.0f});
  EXPECT_EQ(s.bombManager->currentBombs[0].bombCount, 0);
  EXPECT_EQ(s.bombManager->BombPlacedCount(), 2);
}

TEST(BombGenTest, ADroppedBombThatHasGoneOffStaysFrozen) {
  BombScene s;
  s.BeginRound();
  auto& bomb = s.PoolBomb<BombGen>(BombType::gen, 0);
  bomb.ExplodeBomb();
  bomb.DropBomb();
  EXPECT_TRUE(bomb.body()->isKinematic());
  EXPECT_FALSE(bomb.collider()->enabled());
}

}  // namespace
}  // namespace td
