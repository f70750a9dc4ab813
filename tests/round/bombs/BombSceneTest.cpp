// Each bomb kind thrown from a fixed pose at a small wall: it breaks pieces, through the real
// physics, the real pieces and the real throw.
#include <gtest/gtest.h>

#include "round/bombs/BombFixture.h"

namespace td {
namespace {

using test::BombScene;
using BombType = BombManager::BombType;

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
    s.BuildWall(3);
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
    s.level->masks.layerMaskPutBomb = 0;  // no look-ahead: the contact itself must happen
    s.bombManager->SetLayerMasks(s.level->masks);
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
