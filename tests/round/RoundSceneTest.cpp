// A whole round on a small tower: a scripted explosion brings it down, every broken piece
// reports its value once, and the round ends with the progress those values make.
#include <gtest/gtest.h>

#include "round/Explosion.h"
#include "round/StructureFixture.h"

namespace td {
namespace {

using test::StructureScene;

void BuildTower(StructureScene& s, int storeys) {
  constexpr float kStorey = 10.0f;
  for (int k = 0; k < storeys; ++k) {
    const float base = k * (kStorey + 2.0f);
    for (float x : {-5.0f, 5.0f}) {
      for (float z : {-5.0f, 5.0f}) s.Box({x, base + kStorey / 2.0f, z}, {1.0f, kStorey / 2.0f, 1.0f});
    }
    s.Box({0.0f, base + kStorey + 1.0f, 0.0f}, {7.0f, 1.0f, 7.0f});
  }
}

TEST(RoundSceneTest, ScriptedExplosionCollapsesATowerAndTheRoundEndsWithItsProgress) {
  StructureScene s(3);
  s.level->masks.layerMaskDamage = s.level->masks.layerMaskObject;
  BuildTower(s, 3);
  s.level->LevelBombs = {};
  s.level->PrepareLevelObject();
  s.level->Show(true);
  s.Simulate(2.0f);
  s.ingame->BeginIngame();
  s.Simulate(1.3f);  // live, supports found
  s.ingame->SetNoBobms();

  Explosion explosion;
  const int hit = explosion.Blast(*s.world, s.level->masks.layerMaskDamage, {0.0f, 16.0f, 0.0f}, 30.0f, 60.0f, 50.0f);
  EXPECT_GT(hit, 4);
  auto brokenValue = [&s] {
    float value = 0.0f;
    for (const ObjectBreak* piece : s.level->breaks) value += piece->IsBreak() ? piece->BreakProgress : 0.0f;
    return value;
  };
  // Pieces may still break after the round has ended; those reports are ignored. So the value
  // reported lies between what had broken before the finishing frame and at its end.
  float before = 0.0f;
  int frames = 0;
  while (!s.ingame->IsFinished() && frames < 60 * 40) {
    before = brokenValue();
    s.Step();
    ++frames;
  }
  ASSERT_TRUE(s.ingame->IsFinished());
  const float atFinish = brokenValue();
  s.Simulate(2.0f);

  int broken = 0;
  int fallen = 0;
  for (const ObjectBreak* piece : s.level->breaks) {
    broken += piece->IsBreak() ? 1 : 0;
    fallen += piece->IsStatic() ? 0 : 1;
  }
  EXPECT_GE(fallen, 10) << "the upper storeys came down";
  EXPECT_GE(broken, 4);
  EXPECT_GE(s.ingame->GetBreaksDone(), before - 1e-3f);
  EXPECT_LE(s.ingame->GetBreaksDone(), atFinish + 1e-3f) << "each broken piece reported once";
  EXPECT_GT(s.ingame->GetBreaksDone(), 0.0f);
  EXPECT_EQ(s.results->showCount, 1);
  const float expected = std::min(100.0f, 100.0f * s.ingame->GetBreaksDone() / s.ingame->BreaksTotal());
  EXPECT_NEAR(s.results->lastProgress, expected, 1e-3f);
}

}  // namespace
}  // namespace td
