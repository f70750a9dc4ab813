// The main menu and scene loading on the whole game scene: start-up behind the loading screen,
// the first run straight into level 0, play ignored while the menu returns, the forced save.
#include <gtest/gtest.h>

#include "platform/storage/SaveStore.h"
#include "ui/LoopFixture.h"
#include "ui/ScenesManager.h"

namespace td {
namespace {

using test::LoopGame;
using id = UIManager::id;

TEST(MainMenuFlow, StartUpPutsTheLoadingScreenUpAndAsksForTheCountry) {
  LoopGame game("", true);
  game.Step();
  EXPECT_FLOAT_EQ(LoopGame::Alpha(id::Loading), 1.0f) << "in its final pose at once";
  EXPECT_FLOAT_EQ(Time::timeScale(), 1.0f);
  EXPECT_TRUE(game.menu->blockStart);
  EXPECT_EQ(game.levels->prepareGameRequests, 1);
  EXPECT_TRUE(game.levels->saveOnceLoaded);
}

struct FirstRunCase {
  int levelNumber;
  bool roundStarted;
  bool menuShown;
  bool currencyShown;
};

TEST(MainMenuFlow, TheFirstRunGoesStraightIntoLevelZeroWithTheCurrencyBarHidden) {
  const FirstRunCase cases[] = {{0, true, false, false}, {1, false, true, true}, {12, false, true, true}};
  for (const FirstRunCase& c : cases) {
    LoopGame game;
    game.MakeLevel(100.0f, {{BombManager::BombType::gen, 2, 0}});
    game.data->cur_lvl_number = c.levelNumber;
    game.menu->ShowMenu();
    game.menu->ShowDone();  // level loading reports back
    game.hud->ShowCurrency();
    game.Simulate(0.5f);
    EXPECT_EQ(game.service->gameStarts, c.roundStarted ? 1 : 0) << c.levelNumber;
    EXPECT_EQ(LoopGame::Alpha(id::MenuMain) > 0.99f, c.menuShown) << c.levelNumber;
    EXPECT_EQ(LoopGame::Alpha(id::MenuPlay) > 0.99f, c.menuShown) << c.levelNumber;
    EXPECT_EQ(LoopGame::Alpha(id::GameCurrency) > 0.99f, c.currencyShown) << c.levelNumber;
    EXPECT_EQ(game.menu->blockStart, c.roundStarted) << "the menu's play is open once it shows";
  }
}

TEST(MainMenuFlow, PlayBetweenShowMenuAndShowMenuHudDoesNothing) {
  LoopGame game;
  game.MakeLevel(100.0f, {{BombManager::BombType::gen, 2, 0}});
  game.data->cur_lvl_number = 3;
  game.menu->ShowMenu();
  const int sounds = game.audio->interfacePlays[MainMenu::kSelectSound];
  game.menu->SelectPlay();
  EXPECT_EQ(game.service->gameStarts, 0);
  EXPECT_EQ(game.audio->interfacePlays[MainMenu::kSelectSound], sounds + 1) << "the press is heard";
  game.menu->ShowDone();
  game.menu->SelectPlay();
  EXPECT_EQ(game.service->gameStarts, 1);
  game.menu->SelectPlay();
  EXPECT_EQ(game.service->gameStarts, 1) << "a second press does not start a second round";
  game.Simulate(0.5f);
  EXPECT_LT(LoopGame::Alpha(id::MenuMain), 0.01f);
  EXPECT_LT(LoopGame::Alpha(id::GameCurrency), 0.01f);
}

TEST(MainMenuFlow, FeatureButtonsWithoutTheirScreenKeepTheMenu) {
  LoopGame game;
  game.MakeLevel(100.0f, {});
  game.data->cur_lvl_number = 3;
  game.Step();
  game.menu->ShowDone();
  game.Simulate(0.5f);
  for (void (MainMenu::*action)() : {&MainMenu::SelectShop, &MainMenu::SelectSkins, &MainMenu::SelectUpgrades,
                                     &MainMenu::SelectMap, &MainMenu::SelectOffice, &MainMenu::SelectSettings}) {
    (game.menu->*action)();
    game.Simulate(0.3f);
    EXPECT_GT(LoopGame::Alpha(id::MenuMain), 0.99f);
  }
  game.menu->NextStack();
  EXPECT_EQ(game.levels->stackRequests, 1);
}

TEST(MainMenuFlow, QuittingSavesEveryValueChangedOrNot) {
  TempDir dir;
  {
    LoopGame game(dir.path(), true);
    game.data->coins = 777;
    game.data->cur_lvl_number = 9;
    game.data->daily_tasks[4] = 2;
    game.data->daily_tasksChanged = true;
    ASSERT_TRUE(game.data->Save(false));  // flags cleared
    // The file loses its values behind the game's back: only a forced save writes them again.
    SaveStore& store = game.data->saveStore();
    store.SaveInt("coins", 1);
    store.SaveInt("cur_lvl_number", 0);
    const int32_t zeros[GameData::maxCountries] = {};
    store.SaveArray("daily_tasks", zeros);
    ASSERT_TRUE(game.data->Save(false));
    EXPECT_EQ(store.LoadInt("coins", -1), 1) << "an unflagged value is not rewritten";
    EXPECT_TRUE(game.menu->OnApplicationQuit());
  }
  LoopGame again(dir.path());
  EXPECT_EQ(again.data->coins.Get(), 777);
  EXPECT_EQ(again.data->cur_lvl_number.Get(), 9);
  EXPECT_EQ(again.data->daily_tasks[4], 2);
}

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
  game.Simulate(2.0f);
  EXPECT_EQ(host.loading, "game");
  EXPECT_NEAR(host.beganAt - asked, 0.5, 0.02);
  EXPECT_NEAR(host.allowedAt - asked, 1.5, 0.02);
  ScenesManager::Instance->loadScene("test", true);
  EXPECT_EQ(host.now, "test");
  Time::SetTimeScale(0.3f);
  ScenesManager::Instance->OnSceneLoaded();
  EXPECT_FLOAT_EQ(Time::timeScale(), 1.0f);
  ScenesManager::Instance->host = nullptr;
}

}  // namespace
}  // namespace td
