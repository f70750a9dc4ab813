// The level root: gathering, height, show and hide movement, begin and reset.
#include <gtest/gtest.h>

#include "round/StructureFixture.h"

namespace td {
namespace {

using test::StructureScene;

// Checks the life of a level root on small structures made of boxes: it is prepared once, slides
// in, goes live after a delay, may be reset and finally slides out. Preparation comes first, since
// it gathers the pieces and shrinks the structure to nothing until it is shown. Movement happens
// over frames, so the tests step the scene and read position, scale and pieces in between.
TEST(LevelInfoPrepare, TotalCountsActivePiecesAndHeightIsTheHighestTopPlus64) {
  StructureScene s;
  ObjectBreak& a = s.Box({0.0f, 5.0f, 0.0f}, {1.0f, 5.0f, 1.0f});
  // The second vector holds half sizes: 35 + 5 puts the top at 40, and 40 + 64 gives the height of
  // 104 expected below.
  ObjectBreak& b = s.Box({0.0f, 35.0f, 0.0f}, {3.0f, 5.0f, 2.0f});  // tops out at 40
  ObjectBreak& inactive = s.Box({9.0f, 5.0f, 0.0f}, {1.0f, 5.0f, 1.0f});
  inactive.node().SetActive(false);
  s.level->PrepareLevelObject();
  EXPECT_FLOAT_EQ(a.BreakProgress, glm::length(glm::vec3(1.0f, 5.0f, 1.0f)));
  EXPECT_FLOAT_EQ(s.level->BreakProgress(), a.BreakProgress + b.BreakProgress);
  EXPECT_FLOAT_EQ(s.level->LevelHeight(), 104.0f);
  EXPECT_EQ(s.level->breaks.size(), 2u);
  EXPECT_EQ(s.level->objects.size(), 2u);
  EXPECT_EQ(s.structure->localScale(), glm::vec3(0.0f)) << "invisible until shown";
  const float total = s.level->BreakProgress();
  // Added after preparation, so a second call that gathered again would raise the total.
  s.Box({0.0f, 60.0f, 0.0f}, {1.0f, 1.0f, 1.0f});
  s.level->PrepareLevelObject();
  EXPECT_FLOAT_EQ(s.level->BreakProgress(), total) << "prepared once";
}

TEST(LevelInfoMove, ShowSlidesInFromTheRightAndSnaps) {
  StructureScene s;
  s.Box({0.0f, 5.0f, 0.0f}, {1.0f, 5.0f, 1.0f});
  s.level->PrepareLevelObject();
  s.level->Show(true);
  EXPECT_EQ(s.level->pos, glm::vec3(64.0f, 0.0f, 0.0f));
  s.Step();
  EXPECT_GT(s.structure->position().x, 50.0f);
  EXPECT_LT(s.structure->position().x, 64.0f);
  float lastX = s.structure->position().x;
  int frames = 1;
  // The cap stops the test from hanging if the movement never ends.
  while (s.level->inScale && frames < 600) {
    s.Step();
    ++frames;
    // The level may only move left; stepping back or swinging past the target and returning would
    // fail.
    EXPECT_LE(s.structure->position().x, lastX);
    lastX = s.structure->position().x;
  }
  EXPECT_FALSE(s.level->inScale);
  EXPECT_EQ(s.structure->position(), glm::vec3(0.0f));
  EXPECT_EQ(s.structure->localScale(), glm::vec3(1.0f));
  EXPECT_EQ(s.levelManager->loadLevelRequests, 0);
}

// The level reports the end of its hide once; level loading, which listens, asks for the next.
struct HiddenCount {
  void Heard() { ++count; }
  int count = 0;
};

TEST(LevelInfoMove, HideCompletingAsksForTheNextLevelOnce) {
  StructureScene s;
  s.Box({0.0f, 5.0f, 0.0f}, {1.0f, 5.0f, 1.0f});
  HiddenCount hidden;
  s.level->hidden.Connect<&HiddenCount::Heard>(&hidden);
  s.level->PrepareLevelObject();
  s.level->Show(false);
  s.Simulate(3.0f);
  // The end of a show must not be reported as the end of a hide.
  EXPECT_EQ(hidden.count, 0);
  s.level->Hide(true);
  s.Simulate(3.0f);
  EXPECT_FALSE(s.level->node().activeSelf());
  EXPECT_EQ(hidden.count, 1);
  EXPECT_GE(s.levelManager->loadLevelRequests, 1) << "level loading was asked for the next level";
  EXPECT_LT(s.level->pos.x, 0.0f) << "left to the left";
}

TEST(LevelInfoReset, OnlyAVisibleLevelIsReprepared) {
  for (float scale : {0.0f, 0.5f}) {
    StructureScene s;
    ObjectBreak& piece = s.Box({0.0f, 30.0f, 0.0f}, {1.0f, 1.0f, 1.0f});
    s.GoLive();
    piece.Damage(150.0f);
    ASSERT_TRUE(piece.IsBreak());
    // Scale is what decides whether the level counts as visible: at 0 the reset leaves the piece
    // broken, at 0.5 it makes it whole again.
    s.level->scale = scale;
    s.level->Reset();
    EXPECT_EQ(piece.IsBreak(), scale == 0.0f) << scale;
  }
}

TEST(LevelInfoBegin, BeginGoActivatesEveryObjectOneSecondLater) {
  StructureScene s;
  ObjectBreak& piece = s.Box({0.0f, 30.0f, 0.0f}, {1.0f, 1.0f, 1.0f});
  s.level->PrepareLevelObject();
  s.level->Show(true);
  s.level->Begin();
  EXPECT_EQ(s.structure->localScale(), glm::vec3(1.0f));
  s.Simulate(0.95f);
  // Damage serves as a probe here. The piece hangs at height 30 with nothing below it, so it comes
  // loose as soon as damage leads to a support check.
  piece.Damage(1.0f);
  EXPECT_TRUE(piece.IsStatic()) << "not live yet: no support check has run";
  // Brings the total to 1.25 s, past the one second delay. Going live alone must not release the
  // piece; the next damage does.
  s.Simulate(0.3f);
  EXPECT_EQ(s.structure->position(), glm::vec3(0.0f));
  EXPECT_TRUE(piece.IsStaticStart());
  piece.Damage(1.0f);
  EXPECT_FALSE(piece.IsStatic());
}

}  // namespace
}  // namespace td
