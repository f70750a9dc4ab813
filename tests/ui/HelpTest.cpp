// The level-start hints on the whole game scene, played through the real touch input: the
// first level ever blocks taps until the player has aimed, a resting finger is no aiming, the
// first throw ends the hints; and the day rule, across a real new day.
#include <gtest/gtest.h>

#include "control/ControlManager.h"
#include "meta/DaysManager.h"
#include "platform/input/TouchInput.h"
#include "platform/ui/UIImage.h"
#include "platform/ui/UISystem.h"
#include "support/LoopbackTimeServer.h"
#include "support/ManualClock.h"
#include "ui/HelpLogic.h"
#include "ui/LoopFixture.h"

namespace td {
namespace {

using test::LoopGame;
using id = UIManager::id;

class Finger {
 public:
  explicit Finger(LoopGame& game) : game_(game), input_(*game.scene.GetSystem<TouchInput>()) {}
  void Down(glm::vec2 at) { Push(TouchEventKind::down, at); }
  void Move(glm::vec2 at) { Push(TouchEventKind::move, at); }
  void Up(glm::vec2 at) { Push(TouchEventKind::up, at); }
  /// A tap: down, a frame, up, a frame.
  void Tap(glm::vec2 at) {
    Down(at);
    game_.Step(2);
    Up(at);
    game_.Step(2);
  }

 private:
  void Push(TouchEventKind kind, glm::vec2 at) { input_.Push(TouchEvent{kind, kScriptTouchSource, at}); }
  LoopGame& game_;
  TouchInput& input_;
};

TEST(HelpHints, TheFirstLevelBlocksTapsUntilThePlayerHasAimedAndTheFirstThrowEndsTheHints) {
  LoopGame game("", true);
  ASSERT_TRUE(game.StepUntil([&] { return game.service->gameStarts == 1; })) << "level 0 starts by itself";
  HelpLogic& help = *HelpLogic::Instance;
  ControlManager& control = *ControlManager::Instance;
  EXPECT_TRUE(help.isHelp);
  EXPECT_TRUE(help.help1);
  ASSERT_NE(help.img_block_tap, nullptr);
  EXPECT_TRUE(help.img_block_tap->enabled()) << "the first level ever";
  game.Simulate(1.5f);  // the input pause of a round's start is over, the hint has shown
  ASSERT_TRUE(control.enabled());
  const glm::vec2 middle = game.scene.GetSystem<UISystem>()->screenSize() * 0.5f;
  EXPECT_TRUE(game.scene.GetSystem<UISystem>()->IsPointerOverUIObject(middle));

  Finger finger(game);
  finger.Tap(middle);
  EXPECT_EQ(control.bombsThrown, 0) << "the blocking image took the tap";
  EXPECT_TRUE(help.help1);

  // A finger held still for two seconds is no aiming.
  finger.Down(middle);
  game.Simulate(2.0f);
  EXPECT_TRUE(help.help1);
  EXPECT_FLOAT_EQ(help.timer_hold, 0.0f);
  // Moving it for a second is.
  for (int i = 1; i <= 70 && help.help1; ++i) {
    finger.Move(middle + glm::vec2(static_cast<float>(i % 20) * 4.0f, 0.0f));
    game.Step();
  }
  EXPECT_TRUE(help.help2);
  EXPECT_FALSE(help.img_block_tap->enabled());
  finger.Up(middle);
  game.Step(2);
  EXPECT_TRUE(help.isHelp) << "a drag is no throw";

  finger.Tap(middle);
  EXPECT_EQ(control.bombsThrown, 1) << "with the hint gone from under it, the tap throws";
  EXPECT_FALSE(help.isHelp);
  EXPECT_EQ(help.showCount, 1);
  game.Simulate(1.0f);
  finger.Tap(middle);
  EXPECT_EQ(control.bombsThrown, 2);
  EXPECT_FALSE(help.isHelp) << "later throws change nothing";
}

struct DayRuleCase {
  int levelNumber;  ///< levels played before this one
  int shownToday;   ///< show_help before the level starts
  bool shows;
};

TEST(HelpHints, TheFirstLevelEverAndTheFirstTwoOfADayShowThem) {
  const DayRuleCase cases[] = {{0, 0, true}, {0, 5, true}, {3, 0, true}, {3, 1, true}, {3, 2, false}, {9, 7, false}};
  for (const DayRuleCase& c : cases) {
    LoopGame game;
    game.MakeLevel(1000.0f, {{BombManager::BombType::gen, 3, 3}});
    game.data->cur_lvl_number = c.levelNumber;
    game.data->show_help = c.shownToday;
    game.ingame->BeginIngame();
    HelpLogic& help = *HelpLogic::Instance;
    EXPECT_EQ(help.isHelp, c.shows) << c.levelNumber << " " << c.shownToday;
    EXPECT_EQ(game.data->show_help, c.shownToday + (c.shows ? 1 : 0));
    ASSERT_NE(help.img_block_tap, nullptr);
    EXPECT_EQ(help.img_block_tap->enabled(), c.shows && c.levelNumber == 0) << "the block is the first level's only";
    game.Simulate(0.5f);
    EXPECT_EQ(LoopGame::Alpha(id::Help) > 0.99f, c.shows);
  }
}

TEST(HelpHints, ANewDayShowsThemAgain) {
  test::LoopbackTimeServer server;
  server.SetTime(1718452800.0);  // 2024-06-15 12:00 UTC
  test::ManualClock clock;
  LoopGame game("", true, NetworkTimeSettings{{{"127.0.0.1", server.port()}}, true, &clock});
  game.data->cur_lvl_number = 3;
  game.Step();
  const NTPDate& ntp = *DaysManager::Instance->ntpDate;
  ASSERT_TRUE(game.StepUntil([&] { return !game.menu->blockStart && ntp.timeSynced(); }));
  HelpLogic& help = *HelpLogic::Instance;
  auto startLevel = [&] {
    const int shown = help.showCount;
    game.ingame->BeginIngame();
    const bool showed = help.showCount > shown;
    help.TrackTap();  // the first throw of the level puts them away
    return showed;
  };
  EXPECT_TRUE(startLevel());
  EXPECT_TRUE(startLevel());
  EXPECT_FALSE(startLevel()) << "the third level of the day";
  EXPECT_FALSE(startLevel());

  // The next day, back at the menu: the days manager runs the new day.
  game.data->last_day = 20240614;
  game.menu->ShowMenu();
  ASSERT_TRUE(game.StepUntil([&] { return !game.menu->blockStart; }));
  EXPECT_EQ(game.data->show_help, 0);
  EXPECT_TRUE(startLevel());
  EXPECT_TRUE(startLevel());
  EXPECT_FALSE(startLevel());
}

}  // namespace
}  // namespace td
