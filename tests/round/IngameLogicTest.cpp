// The round controller: targets, progress refresh, end timer, success and the stack widgets.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "core/StaticValues.h"
#include "round/RoundFixture.h"
#include "support/LogCapture.h"

namespace td {
namespace {

using test::RoundScene;
using BombType = BombManager::BombType;

std::string Label(const IngameLogic& logic) { return logic.hud().progressText.data(); }

struct TargetCase {
  float total;
  int difficulty;
  float target;
};

TEST(IngameLogicTarget, ShareOfTotalByDifficultyInSinglePrecision) {
  const TargetCase cases[] = {
      {1000.0f, 0, 650.0f}, {1000.0f, 1, 671.0f},  // 1000 x 0.33f = 329.99997 truncates to 329
      {1000.0f, 5, 750.0f}, {1000.0f, 9, 830.0f}, {1000.0f, 10, 850.0f}, {1000.0f, 25, 850.0f}, {1000.0f, -3, 650.0f},
      {137.5f, 0, 89.5f},   {137.5f, 5, 103.5f},  {137.5f, 9, 114.5f},   {0.0f, 4, 0.0f},
  };
  for (const TargetCase& c : cases) {
    RoundScene round;
    round.MakeLevel().break_progress = c.total;
    round.data->difficulty = c.difficulty;
    round.ingame->PrepareIngame();
    EXPECT_FLOAT_EQ(round.ingame->BreaksTotal(), c.target) << "total " << c.total << " difficulty " << c.difficulty;
    EXPECT_FLOAT_EQ(round.ingame->hud().sliderMax, c.target);
    EXPECT_EQ(round.ingame->hud().sliderValue, 0.0f);
  }
}

class IngameLogicRound : public ::testing::Test {
 protected:
  void SetUp() override {
    round.MakeLevel({{BombType::gen, 2, 0}, {BombType::black, 1, 0}}).break_progress = 1000.0f;
    round.data->difficulty = 0;  // target 650
    round.ingame->BeginIngame();
  }
  RoundScene round;
};

TEST_F(IngameLogicRound, BeginSetsUpInputScreensStacksAndCamera) {
  EXPECT_EQ(round.control->input_id, 0);
  EXPECT_FALSE(round.control->enabled()) << "input pauses for 0.75 s";
  EXPECT_TRUE(round.control->IsInvoking("ControlActivate"));
  EXPECT_EQ(round.bombManager->currentBombs.size(), 2u);
  EXPECT_EQ(round.bombManager->currentBombs[1].bombLeft, 1);
  EXPECT_TRUE(round.hands->enableLerp) << "the hands were prepared";
  EXPECT_EQ(round.hands->bombType, static_cast<int>(BombType::gen));
  EXPECT_EQ(round.service->gameStarts, 1);
  EXPECT_EQ(round.help->showCount, 1);
  EXPECT_EQ(round.camera->tar_offset_pos, StaticValues::CameraIngameOffset);
  EXPECT_TRUE(round.camera->isNewOffset) << "a smooth change";
  EXPECT_TRUE(round.camera->IsInvoking("RestoreSmooth")) << "snapped, damped again shortly";
  const auto& hud = round.ingame->hud();
  EXPECT_EQ(hud.stackLayout, "2");
  EXPECT_TRUE(hud.stacks[0].active);
  EXPECT_TRUE(hud.stacks[1].active);
  EXPECT_FALSE(hud.stacks[2].active);
  EXPECT_EQ(hud.stacks[0].trigger, "selected");
  EXPECT_EQ(hud.stacks[1].trigger, "on");
  EXPECT_STREQ(hud.stacks[0].count.data(), "2");
  EXPECT_FLOAT_EQ(round.ingame->BreaksTotal(), 650.0f);

  // The structure goes live one second later and the camera frames its height.
  CameraFollow::SetHeight(-1.0f);  // a height no level has
  round.Simulate(0.9f);
  EXPECT_EQ(round.follow->move_ver_height, -1.0f);
  EXPECT_FALSE(round.camera->IsInvoking("RestoreSmooth"));  // restored 0.1 s after the snap
  EXPECT_TRUE(round.control->enabled());
  round.Simulate(0.2f);
  EXPECT_EQ(round.follow->move_ver_height, round.level->LevelHeight());
}

TEST_F(IngameLogicRound, ReportReachingTargetExactlyWinsAfterDelayAndLateReportsAreIgnored) {
  round.ingame->BreakDone(600.0f);
  EXPECT_FALSE(round.ingame->IsFinished());
  round.ingame->BreakDone(50.0f);  // exactly 650
  EXPECT_TRUE(round.ingame->IsFinished());
  EXPECT_FALSE(round.control->enabled()) << "input pauses for 1 s on success";
  EXPECT_TRUE(round.hands->isSuccess);
  round.ingame->BreakDone(100.0f);
  EXPECT_FLOAT_EQ(round.ingame->GetBreaksDone(), 650.0f);
  round.Simulate(1.2f);
  EXPECT_EQ(round.results->showCount, 0);
  round.Step(4);
  EXPECT_EQ(round.results->showCount, 1);
  EXPECT_FLOAT_EQ(round.results->lastProgress, 100.0f);
  EXPECT_STREQ(Label(*round.ingame).c_str(), "100.0%");  // the final refresh brings label and bar together
}

TEST(IngameLogicTarget, ProgressReadsHundredExactlyWhenTheTargetIsReached) {
  // 100 x max / max is 99.99999 in single precision for some maxima (20.54 is one): a reached
  // target must read 100 for each of them, and a bar short of it must not, or the round is graded wrongly.
  for (int i = 0; i < 24; ++i) {
    const float total = 30.0f + 0.37f * static_cast<float>(i);
    for (const bool reached : {false, true}) {
      RoundScene round;
      round.MakeLevel().break_progress = total;
      round.data->difficulty = 0;
      round.ingame->PrepareIngame();
      const float target = round.ingame->BreaksTotal();
      round.ingame->BreakDone(reached ? target : std::nextafter(target, 0.0f));
      ASSERT_EQ(round.ingame->IsFinished(), reached);
      EXPECT_EQ(round.ingame->GetProgress() == 100.0f, reached) << "total " << total << " reached " << reached;
    }
  }
}

TEST_F(IngameLogicRound, LabelShowsPreviousRefreshAndOnlyAboveFifteenPercent) {
  struct Case {
    float reported;
    const char* label;
  };
  // 650 is the bar's maximum: 97.5 is exactly 15 %, 97.76 is 15.04 %.
  const Case cases[] = {{97.5f, ""}, {97.76f, "15.0%"}, {325.0f, "50.0%"}, {10.0f, ""}};
  for (const Case& c : cases) {
    round.ingame->PrepareIngame();
    round.ingame->BreakDone(c.reported);
    EXPECT_STREQ(Label(*round.ingame).c_str(), "") << "the first redraw reads the bar before it moves";
    round.Simulate(0.3f);
    round.ingame->BreakDone(0.0f);  // a new window: redraws at once, showing the bar of the last refresh
    EXPECT_STREQ(Label(*round.ingame).c_str(), c.label) << c.reported;
    round.Simulate(0.3f);
  }
}

TEST_F(IngameLogicRound, ReportsInsideAWindowAreDrawnTogetherAtItsEnd) {
  round.ingame->BreakDone(10.0f);
  EXPECT_FLOAT_EQ(round.ingame->hud().sliderValue, 10.0f);  // the first report redraws at once
  round.Simulate(0.1f);
  round.ingame->BreakDone(20.0f);
  EXPECT_FLOAT_EQ(round.ingame->hud().sliderValue, 10.0f);
  round.Simulate(0.13f);  // 0.23 s after the first report: the window is still open
  EXPECT_FLOAT_EQ(round.ingame->hud().sliderValue, 10.0f);
  round.Simulate(0.05f);
  EXPECT_FLOAT_EQ(round.ingame->hud().sliderValue, 30.0f);
  round.ingame->BreakDone(5.0f);  // the window has closed: at once again
  EXPECT_FLOAT_EQ(round.ingame->hud().sliderValue, 35.0f);
}

TEST_F(IngameLogicRound, EndTimerRunsOnlyAfterTheLastBombAndRestartsOnActivity) {
  round.Simulate(5.0f);
  EXPECT_FALSE(round.ingame->IsFinished()) << "bombs left: no end timer";
  round.ingame->SetNoBobms();
  for (int i = 0; i < 4; ++i) {
    round.Simulate(3.0f);
    round.ingame->ResetTimerEnd();  // a hit of more than 10 damage every 3 s keeps the round alive
  }
  EXPECT_FALSE(round.ingame->IsFinished());
  round.Simulate(3.4f);
  EXPECT_FALSE(round.ingame->IsFinished());
  round.Simulate(0.15f);
  EXPECT_TRUE(round.ingame->IsFinished());
  EXPECT_EQ(round.results->showCount, 1) << "no success: results at once";
  EXPECT_FALSE(round.hands->isSuccess);
}

TEST_F(IngameLogicRound, SelectingAStackThatCannotActIsRefused) {
  GameData& state = *round.data;
  auto& stacks = round.bombManager->currentBombs;
  const int refusalsBefore = round.audio->interfacePlays[2];
  stacks[1].bombCount = 0;  // black stack used up
  round.ingame->SelectBombID(1);
  EXPECT_EQ(state.CurrentBombStack, 0);
  round.ingame->SelectBombID(7);  // no such stack
  EXPECT_EQ(state.CurrentBombStack, 0);
  EXPECT_EQ(round.audio->interfacePlays[2], refusalsBefore + 2);

  // A used-up generic stack stays selectable while placed bombs wait for the detonator.
  stacks[1].bombCount = 1;
  round.ingame->SelectBombID(1);
  EXPECT_EQ(state.CurrentBombStack, 1);
  EXPECT_EQ(round.hands->bombType, static_cast<int>(BombType::black));
  EXPECT_EQ(round.ingame->hud().stacks[0].trigger, "on");
  EXPECT_EQ(round.ingame->hud().stacks[1].trigger, "selected");
  stacks[0].bombCount = 0;
  // Two generic bombs waiting for the detonator (the scene has no physics, so no real pools).
  round.bombManager->bombsPlaced.assign(2, nullptr);
  round.ingame->SelectBombID(0);
  EXPECT_EQ(state.CurrentBombStack, 0);
  EXPECT_EQ(round.ingame->hud().stacks[0].trigger, "selected");
  EXPECT_STREQ(round.ingame->hud().stacks[0].count.data(), "0");
  round.bombManager->isExplosion = true;  // the detonation is using them up
  round.ingame->UpdateBombs(0);
  EXPECT_EQ(round.ingame->hud().stacks[0].trigger, "off");
}

TEST(IngameLogicStacks, OneStackShowsOnlyTheFirstWidget) {
  RoundScene round;
  round.MakeLevel({{BombType::rocket, 4, 0}}).break_progress = 100.0f;
  round.ingame->BeginIngame();
  const auto& hud = round.ingame->hud();
  EXPECT_EQ(hud.stackLayout, "1");
  EXPECT_TRUE(hud.stacks[0].active);
  EXPECT_FALSE(hud.stacks[1].active);
  EXPECT_FALSE(hud.stacks[2].active);
  EXPECT_STREQ(hud.stacks[0].count.data(), "4");
}

TEST(IngameLogicStacks, BeginWithoutALevelWarnsAndStartsNothing) {
  RoundScene round;
  LogCapture log;
  round.ingame->BeginIngame();
  EXPECT_EQ(log.Count(LogLevel::warning, "no current level"), 1);
  EXPECT_EQ(round.service->gameStarts, 0);
  EXPECT_EQ(round.control->input_id, 3);
}

}  // namespace
}  // namespace td
