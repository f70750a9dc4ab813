// Each bomb kind thrown from a fixed pose at a small wall: it breaks pieces, through the real
// physics, the real pieces and the real throw.
#include <gtest/gtest.h>

#include "round/bombs/BombFixture.h"

namespace td {
namespace {

using test::BombScene;
using BombType = BombManager::BombType;

/// A wall of 3 x 3 box pieces, 4 x 4 x 2 each, across the throw line; a few health points
/// each (the bottom row's is tripled as the round starts), so one bomb of any kind breaks some.
void BuildWall(BombScene& s) {
  // On a plinth: a fixed box on the object layer, as a building stands on its pavement. (Pieces
  // standing right on the terrain currently let a body rolling along the ground pass through.)
  PieceFactory::CreateStaticBox(s.scene, nullptr, {0.0f, 0.5f, 0.0f}, {8.0f, 0.5f, 3.0f}, BombScene::kObjectLayer);
  for (float y : {3.0f, 7.0f, 11.0f}) {
    for (float x : {-4.0f, 0.0f, 4.0f}) {
      PieceSpec spec;
      spec.position = {x, y, 0.0f};
      spec.shape.halfExtents = {2.0f, 2.0f, 1.0f};
      spec.health = 6.0f;
      spec.mass = 40.0f;  // heavy as masonry: a bomb rolling against it does not shove it aside
      spec.layer = BombScene::kObjectLayer;
      PieceFactory::CreatePiece(s.scene, s.structure, spec, s.material);
    }
  }
}

int Broken(const BombScene& s) {
  int broken = 0;
  for (const ObjectBreak* piece : s.level->breaks) broken += piece->IsBreak() ? 1 : 0;
  return broken;
}

struct KindCase {
  BombType kind;
  glm::vec3 target;
  bool detonate;
  float seconds;
};

TEST(BombSceneTest, EachKindThrownAtAWallBreaksPieces) {
  const KindCase cases[] = {
      {BombType::gen, {0.0f, 6.0f, 0.0f}, true, 1.0f},
      {BombType::black, {0.0f, 1.0f, 0.0f}, false, 3.5f},  // at the wall's foot: it rolls in and waits
      {BombType::mul, {0.0f, 1.0f, 0.0f}, false, 3.5f},
      {BombType::ball, {0.0f, 6.0f, 0.0f}, false, 1.5f},
      {BombType::rocket, {0.0f, 9.0f, 0.0f}, false, 1.0f},
      {BombType::bonus, {0.0f, 6.0f, 0.0f}, false, 1.0f},
  };
  for (const KindCase& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.kind));
    BombScene s({{c.kind, 1, 0}}, 7);
    BuildWall(s);
    s.BeginRound();
    ASSERT_EQ(Broken(s), 0);
    s.ThrowAt(c.target);
    s.Simulate(0.5f);
    if (c.detonate) s.bombManager->ExplodeBombs();
    s.Simulate(c.seconds);
    EXPECT_GT(Broken(s), 0);
    EXPECT_GT(s.ingame->GetBreaksDone(), 0.0f);
  }
}

TEST(BombSceneTest, FastBombsDoNotPassThroughAThinPiece) {
  // 200 units/s is over 3 units a physics step: a 0.5-unit plate must still stop them.
  for (BombType kind : {BombType::rocket, BombType::gen, BombType::bonus}) {
    SCOPED_TRACE(static_cast<int>(kind));
    BombScene s({{kind, 1, 0}});
    s.levelManager->layerMaskPutBomb = 0;  // no look-ahead: the contact itself must happen
    s.Box({0.0f, 6.0f, 0.0f}, {6.0f, 6.0f, 0.25f}, 100000.0f);
    s.BeginRound();
    s.ThrowAt({0.0f, 9.0f, 20.0f});
    s.Simulate(0.6f);
    const auto* bomb = dynamic_cast<const Bomb*>(s.bombManager->PoolBomb(static_cast<int>(kind), 0));
    ASSERT_NE(bomb, nullptr);
    const float z = kind == BombType::gen ? bomb->node().position().z : s.particles->lastBoomPosition.z;
    EXPECT_LT(z, 0.5f);
  }
}

}  // namespace
}  // namespace td
