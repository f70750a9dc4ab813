// The scripted bombs of the round check (--throw gen:... --detonate) on a small test structure:
// the throws go from the hands at their points, the detonator fires them, pieces break.
#include <gtest/gtest.h>

#include "app/BombScript.h"
#include "round/bombs/BombFixture.h"
#include "support/LogCapture.h"

namespace td {
namespace {

using test::BombScene;
using BombType = BombManager::BombType;

/// Two storeys of three box pieces on a plinth, across the throw line.
void BuildWall(BombScene& s) {
  PieceFactory::CreateStaticBox(s.scene, nullptr, {0.0f, 0.5f, 0.0f}, {8.0f, 0.5f, 3.0f}, BombScene::kObjectLayer);
  for (float y : {3.0f, 7.0f}) {
    for (float x : {-4.0f, 0.0f, 4.0f}) {
      PieceSpec spec;
      spec.position = {x, y, 0.0f};
      spec.shape.halfExtents = {2.0f, 2.0f, 1.0f};
      spec.health = 6.0f;
      spec.mass = 40.0f;
      spec.layer = BombScene::kObjectLayer;
      PieceFactory::CreatePiece(s.scene, s.structure, spec, s.material);
    }
  }
}

TEST(BombScriptTest, ThrowsThenDetonatesAndBreaksPieces) {
  BombScene s({{BombType::gen, 2, 0}});
  BuildWall(s);
  LogCapture log;
  BombScript& script = s.scene.root(0).AddComponent<BombScript>(
      std::vector<ThrowOption>{{0, 0.0f, 3.0f, 0.0f}, {0, 0.0f, 7.0f, 0.0f}, {1, 0.0f, 7.0f, 0.0f}}, true);
  s.BeginRound();
  script.Begin();
  s.Simulate(0.3f);  // throws at 0 and 0.25 s
  EXPECT_EQ(script.thrown(), 2);
  s.Simulate(0.3f);
  EXPECT_EQ(script.skipped(), 1);  // the level has no fuse bombs
  EXPECT_EQ(log.Count(LogLevel::warning, "--throw black"), 1);
  EXPECT_EQ(s.bombManager->BombPlacedCount(), 2);
  EXPECT_FALSE(script.detonated());
  s.Simulate(1.2f);
  EXPECT_TRUE(script.detonated());
  EXPECT_TRUE(script.finished());
  s.Simulate(1.0f);
  int broken = 0;
  for (const ObjectBreak* piece : s.level->breaks) broken += piece->IsBreak() ? 1 : 0;
  EXPECT_GE(broken, 2);
  EXPECT_EQ(s.bombManager->currentBombs[0].bombLeft, 0);
  EXPECT_TRUE(s.bombManager->IsNoBombs());  // the end timer of the round runs
}

TEST(BombScriptTest, NothingHappensBeforeItBegins) {
  BombScene s({{BombType::gen, 1, 0}});
  BombScript& script = s.scene.root(0).AddComponent<BombScript>(std::vector<ThrowOption>{{0, 0.0f, 3.0f, 0.0f}}, true);
  s.BeginRound();
  s.Simulate(1.0f);
  EXPECT_EQ(script.thrown(), 0);
  EXPECT_EQ(s.bombManager->currentBombs[0].bombCount, 1);
}

}  // namespace
}  // namespace td
