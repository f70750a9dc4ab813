// The main menu and scene loading on the whole game scene: start-up behind the loading screen,
// the first run straight into level 0, play ignored while the menu returns, the forced save.
#include <gtest/gtest.h>

#include "media/WeatherManager.h"
#include "meta/DaysManager.h"
#include "platform/render/RenderSettings.h"
#include "platform/render/RenderSystem.h"
#include "platform/storage/SaveStore.h"
#include "support/LoopbackTimeServer.h"
#include "support/ManualClock.h"
#include "ui/LoopFixture.h"
#include "ui/ScenesManager.h"

namespace td {
namespace {

using test::LoopGame;
using id = UIManager::id;

// Start-up runs in two stages here: the skin icons are photographed first, and the level load
// follows. The press on play falls between them, while blockStart is set, so it has to be dropped.
// The later rise of gameStarts to 1 is the game starting the round by itself, with no press
// accepted.
TEST(MainMenuFlow, StartUpLoadsBehindTheLoadingScreenAndTheFirstRunPlaysLevelZero) {
  LoopGame game("", true);
  game.Step();
  EXPECT_FLOAT_EQ(LoopGame::Alpha(id::Loading), 1.0f) << "in its final pose at once";
  EXPECT_FLOAT_EQ(Time::timeScale(), 1.0f);
  // The skin icons are photographed behind the loading screen; the menu is asked for after.
  ASSERT_NE(game.snapshots, nullptr);
  EXPECT_EQ(game.service->gameStarts, 0);
  ASSERT_TRUE(game.StepUntil([&] { return game.snapshots->done(); }));
  EXPECT_TRUE(game.menu->blockStart);
  game.menu->SelectPlay();
  EXPECT_EQ(game.service->gameStarts, 0) << "play is ignored while the level loads";
  ASSERT_TRUE(game.StepUntil([&] { return game.service->gameStarts == 1; }));
  EXPECT_NE(game.levels->CurLvlInfo, nullptr);
  EXPECT_EQ(game.data->cur_lvl_ids(0, game.data->cur_stack_id[0]), 0) << "the very first level";
  // Half a second lets the fades run out. The alphas are compared with limits close to 0 and 1
  // because a fade need not end on the exact value.
  game.Simulate(0.5f);
  EXPECT_LT(LoopGame::Alpha(id::MenuMain), 0.01f) << "the first run never shows the menu";
  EXPECT_LT(LoopGame::Alpha(id::GameCurrency), 0.01f);
  EXPECT_LT(LoopGame::Alpha(id::Loading), 0.01f);
  EXPECT_GT(LoopGame::Alpha(id::IngameHUD), 0.99f);
}

struct ReturnCase {
  int levelNumber;
};

// A level number above zero sends start-up to the menu instead of into a round. The number is set
// before the first Step, because start-up chooses its way from it.
TEST(MainMenuFlow, APlayerPastTheFirstLevelGetsTheMenuOnceTheLevelHasLoaded) {
  for (const int played : {1, 12}) {
    LoopGame game("", true);
    game.data->cur_lvl_number = played;
    game.Step();
    // The baseline is read after the first Step, so sounds made by start-up are not taken for the
    // press.
    const int sounds = game.audio->interfacePlays[MainMenu::kSelectSound];
    // SelectPlay plays its sound even when it refuses the press, so the sound count rises by one
    // while gameStarts stays at 0.
    game.menu->SelectPlay();
    EXPECT_EQ(game.service->gameStarts, 0) << "a press between ShowMenu and ShowMenuHud does nothing";
    EXPECT_EQ(game.audio->interfacePlays[MainMenu::kSelectSound], sounds + 1) << "the press is heard";
    ASSERT_TRUE(game.StepUntil([&] { return !game.menu->blockStart; })) << played;
    game.Simulate(0.5f);
    EXPECT_EQ(game.service->gameStarts, 0);
    EXPECT_GT(LoopGame::Alpha(id::MenuMain), 0.99f);
    EXPECT_GT(LoopGame::Alpha(id::MenuPlay), 0.99f);
    EXPECT_GT(LoopGame::Alpha(id::GameCurrency), 0.99f);
    // The saved number counts from zero and the HUD from one: 1 shows as 2, and 12 shows as 13.
    EXPECT_EQ(game.hud->current_lvl, played + 1);
    game.menu->SelectPlay();
    // No frame passes between the two presses, so the first must block the second within its own
    // call, not on the next frame.
    game.menu->SelectPlay();
    EXPECT_EQ(game.service->gameStarts, 1) << "one press, one round";
    game.Simulate(0.5f);
    EXPECT_LT(LoopGame::Alpha(id::MenuMain), 0.01f);
    EXPECT_LT(LoopGame::Alpha(id::GameCurrency), 0.01f);
  }
}

TEST(MainMenuFlow, FeatureButtonsWithoutTheirScreenKeepTheMenuAndTheArrowsChangeSlot) {
  LoopGame game("", true);
  game.data->cur_lvl_number = 3;
  // Both conditions are needed: play may be unblocked while the menu is still fading in, and the
  // checks below expect a menu that is fully visible.
  ASSERT_TRUE(game.StepUntil([&] { return !game.menu->blockStart && LoopGame::Alpha(id::MenuMain) > 0.99f; }));
  for (void (MainMenu::*action)() : {&MainMenu::SelectShop, &MainMenu::SelectMap}) {
    (game.menu->*action)();
    // The wait gives a fade-out time to show, had the button wrongly closed the menu.
    game.Simulate(0.3f);
    EXPECT_GT(LoopGame::Alpha(id::MenuMain), 0.99f);
  }
  const int slot = game.data->cur_stack_id[0];
  game.menu->NextStack();
  // The three slots form a ring: from slot 0 the arrow goes to 1, and from slot 2 back to 0.
  EXPECT_EQ(game.data->cur_stack_id[0], (slot + 1) % 3);
  // Changing slot loads another level behind the overlay. The opposite arrow is pressed once the
  // overlay has gone and the new level is there.
  ASSERT_TRUE(
      game.StepUntil([&] { return LoopGame::Alpha(id::Overlay) < 0.01f && game.levels->CurLvlInfo != nullptr; }));
  game.menu->PrevStack();
  EXPECT_EQ(game.data->cur_stack_id[0], slot);
}

// Memory and file are made to differ with no change flag raised. An ordinary save must leave the
// file alone, and the save on quitting must write everything. The inner scope ends the first game
// before a second one reads the same folder.
TEST(MainMenuFlow, QuittingSavesEveryValueChangedOrNot) {
  TempDir dir;
  {
    LoopGame game(dir.path(), true);
    game.data->coins = 777;
    game.data->cur_lvl_number = 9;
    game.data->daily_tasks[4] = 2;
    // Writing an array element is paired with raising its flag by hand; the two plain values above
    // are simply assigned.
    game.data->daily_tasksChanged = true;
    ASSERT_TRUE(game.data->Save(false));  // flags cleared
    // The file loses its values behind the game's back: only a forced save writes them again.
    SaveStore& store = game.data->saveStore();
    // Writing straight to the store goes round GameData, which still holds 777, 9 and the 2 in
    // memory and sees nothing to save.
    store.SaveInt("coins", 1);
    store.SaveInt("cur_lvl_number", 0);
    const int32_t zeros[GameData::maxCountries] = {};
    store.SaveArray("daily_tasks", zeros);
    ASSERT_TRUE(game.data->Save(false));
    EXPECT_EQ(store.LoadInt("coins", -1), 1) << "an unflagged value is not rewritten";
    EXPECT_TRUE(game.menu->OnApplicationQuit());
  }
  // A fresh game knows just what the file holds. Coins of 1 or a level number of 0 would mean that
  // quitting skipped the unflagged values.
  LoopGame again(dir.path());
  EXPECT_EQ(again.data->coins.Get(), 777);
  EXPECT_EQ(again.data->cur_lvl_number.Get(), 9);
  EXPECT_EQ(again.data->daily_tasks[4], 2);
}

TEST(MainMenuFlow, EachTimeTheMenuShowsItChecksTheDay) {
  // The server and the clock are declared before the game, so they are destroyed after it and the
  // game's pointer to the clock stays valid.
  test::LoopbackTimeServer server;
  server.SetTime(1718452800.0);  // 2024-06-15 12:00 UTC
  test::ManualClock clock;
  LoopGame game("", true, NetworkTimeSettings{{{"127.0.0.1", server.port()}}, true, &clock});
  game.data->cur_lvl_number = 3;
  game.Step();
  const NTPDate& ntp = *DaysManager::Instance->ntpDate;
  // The time answer and the end of the level load arrive independently, so the wait covers both,
  // in whichever order they come.
  ASSERT_TRUE(game.StepUntil([&] { return !game.menu->blockStart && ntp.timeSynced(); }));
  EXPECT_EQ(server.requests(), 1) << "the menu's check at start-up, while the first request ran, started none";
  // The day is stored as one number, year, month and day in turn: 15 June 2024 becomes 20240615.
  EXPECT_EQ(game.data->last_day, 20240615);
  EXPECT_EQ(game.data->days, 0);
  EXPECT_EQ(game.data->free_coins, 3) << "the first day";

  // Back from a level that began yesterday: the menu counts the day.
  game.data->last_day = 20240614;
  game.data->days = 2;
  game.data->free_coins = 0;
  // ShowMenu compares the days within the call; no frame is stepped before the checks. With
  // 20240614 stored and 20240615 today, days goes from 2 to 3 and free_coins from 0 to 3.
  game.menu->ShowMenu();
  EXPECT_EQ(game.data->days, 3);
  EXPECT_EQ(game.data->last_day, 20240615);
  EXPECT_EQ(game.data->free_coins, 3);
  EXPECT_EQ(server.requests(), 1) << "synchronised, the check asks no server";
}

TEST(MainMenuFlow, TheMenuShowsItsOwnFogAndSkyEveryTimeAndARoundItsCountrys) {
  LoopGame game("", true);
  game.data->cur_lvl_number = 3;
  game.Step();
  // This is a reference to the live settings, so later reads through it see what the menu or the
  // round has set since.
  const RenderSettings& look = game.scene.GetSystem<RenderSystem>()->settings();
  auto menuLook = [&](const char* when) {
    // The fallback of -1 differs from the expected 0, so a fog start that was not set at all fails
    // too.
    EXPECT_FLOAT_EQ(look.GetGlobalFloat(shader_globals::kFogStart, -1.0f), 0.0f) << when;
    EXPECT_FLOAT_EQ(look.GetGlobalFloat(shader_globals::kFogEnd), MainMenu::kFogDistance) << when;
    EXPECT_FALSE(look.HasGlobal(shader_globals::kFogColor)) << when << ": the fog takes the sky's colour";
    const WeatherManager& weather = *WeatherManager::Instance;
    EXPECT_EQ(look.GetGlobalTexture(shader_globals::kSkybox),
              weather.sky_boxes[static_cast<size_t>(weather.weather())].get())
        << when << ": the weather's sky";
  };
  ASSERT_TRUE(game.StepUntil([&] { return !game.menu->blockStart; }));
  menuLook("the first visit, straight after the country's load");
  game.menu->SelectPlay();
  // The round's look is in place as soon as SelectPlay returns, with no frame between. The menu
  // sets no fog colour, so having one tells the two looks apart.
  EXPECT_TRUE(look.HasGlobal(shader_globals::kFogColor)) << "the round has its country's fog";
  EXPECT_NE(look.GetGlobalFloat(shader_globals::kFogEnd), MainMenu::kFogDistance);
  game.menu->ShowMenu();
  ASSERT_TRUE(game.StepUntil([&] { return !game.menu->blockStart; }));
  menuLook("back from the round");
}

// Stands in for the shell's scene loading: it loads nothing and notes the names asked for and the
// game time of the calls. A time of -1 means the call has not come.
class RecordingHost : public SceneHost {
 public:
  void BeginLoadScene(const std::string& name) override {
    loading = name;
    beganAt = Time::time();
  }
  void AllowSceneActivation() override { allowedAt = Time::time(); }
  void LoadSceneNow(const std::string& name) override { now = name; }
  int CurrentScene() const override { return 0; }
  const std::string& CurrentSceneName() const override { return name_; }
  std::string loading, now;
  double beganAt = -1.0, allowedAt = -1.0;

 private:
  std::string name_ = "game";
};

TEST(ScenesManagerSwitch, ADelayedSwitchWaitsHalfASecondThenHoldsActivationASecond) {
  LoopGame game;
  game.Step();
  RecordingHost host;
  ScenesManager::Instance->host = &host;
  const double asked = Time::time();
  ScenesManager::Instance->loadScene("game");
  // Two seconds cover both waits: loading begins 0.5 s after the request and activation is allowed
  // 1 s after that, at 1.5 s.
  game.Simulate(2.0f);
  EXPECT_EQ(host.loading, "game");
  EXPECT_NEAR(host.beganAt - asked, 0.5, 0.02);
  EXPECT_NEAR(host.allowedAt - asked, 1.5, 0.02);
  // With the second argument true the switch skips both waits and reaches LoadSceneNow inside the
  // call.
  ScenesManager::Instance->loadScene("test", true);
  EXPECT_EQ(host.now, "test");
  // A slowed clock stands for slow motion left over from the old scene; the loaded scene must
  // start at normal speed.
  Time::SetTimeScale(0.3f);
  ScenesManager::Instance->OnSceneLoaded();
  EXPECT_FLOAT_EQ(Time::timeScale(), 1.0f);
  // The host is a local declared after the game and is destroyed first, so the manager must let go
  // of it here or it would keep a dangling pointer.
  ScenesManager::Instance->host = nullptr;
}

}  // namespace
}  // namespace td
