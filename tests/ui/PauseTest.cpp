// The pause menu and the desktop's window on the whole game scene (headless, the test content):
// Escape pauses a live round and Main menu gives it up as a failure that pays nothing and keeps
// the slot, saved before the menu; Escape on the menu asks before quitting; keys play the menu;
// a window turned from portrait to landscape mid-round lays everything out again.
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "control/CameraManager.h"
#include "control/ControlManager.h"
#include "platform/render/Camera.h"
#include "platform/scene/Time.h"
#include "platform/storage/SaveStore.h"
#include "platform/ui/CanvasScaler.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UISystem.h"
#include "round/InstantReplay.h"
#include "ui/LoopFixture.h"
#include "ui/MenuSettings.h"
#include "ui/PauseMenu.h"
#include "ui/TextLayoutCheck.h"

namespace td {
namespace {

using test::LoopGame;
using id = UIManager::id;

void Press(LoopGame& game, Key key) {
  game.keys->Push(KeyEvent{KeyEvent::Kind::down, key});
  game.keys->Push(KeyEvent{KeyEvent::Kind::up, key});
  game.Step(2);
}

/// The last line of the event file that names EVENT, or null.
nlohmann::json LastEvent(const std::string& dir, const std::string& event) {
  std::ifstream file(dir + "/" + ServiceManager::kEventFileName);
  nlohmann::json found;
  for (std::string line; std::getline(file, line);) {
    nlohmann::json parsed = nlohmann::json::parse(line, nullptr, false);
    if (!parsed.is_discarded() && parsed.value("event", "") == event) found = parsed;
  }
  return found;
}

/// A game whose first run has started level 0 and whose round is live.
struct RoundUnderWay {
  TempDir dir;
  LoopGame game{dir.path(), true};
  RoundUnderWay() {
    game.data->difficulty = 5;
    EXPECT_TRUE(game.StepUntil([&] { return game.ingame->IsLive(); }));
    game.Simulate(1.0f);
  }
};

TEST(PauseMenu, MainMenuGivesTheRoundUpAsAFailurePayingNothingAndKeepingTheSlot) {
  RoundUnderWay round;
  LoopGame& game = round.game;
  const int coins = game.data->coins.Get(), gems = game.data->gems.Get(), stars = game.data->stars.Get();
  const int slot = game.data->cur_stack_id[0];
  const int level = game.data->cur_lvl_ids(0, slot);
  game.ingame->BreakDone(game.ingame->BreaksTotal() * 0.9f);  // far enough to be paid, were it finished

  Press(game, Key::escape);
  ASSERT_TRUE(PauseMenu::Instance->paused());
  EXPECT_EQ(Time::timeScale(), 0.0f);
  game.Simulate(0.5f);
  EXPECT_GT(LoopGame::Alpha(id::Pause), 0.99f) << "the pause screen shows while game time stands still";

  PauseMenu::Instance->SelectMainMenu();
  EXPECT_EQ(Time::timeScale(), 1.0f);
  EXPECT_FALSE(game.ingame->IsLive());
  // Nothing of it is kept to replay: the menu takes its figures down, and they are not sampled.
  ASSERT_NE(InstantReplay::Instance, nullptr);
  EXPECT_FALSE(InstantReplay::Instance->recording());
  EXPECT_FALSE(InstantReplay::Instance->HasReplay());
  ASSERT_TRUE(game.StepUntil([&] { return game.menu->IsMenuShown(); }));
  EXPECT_EQ(game.results->showCount, 0) << "no results card for a round given up";
  EXPECT_EQ(game.data->coins.Get(), coins);
  EXPECT_EQ(game.data->gems.Get(), gems);
  EXPECT_EQ(game.data->stars.Get(), stars);
  EXPECT_EQ(game.data->cur_stack_id[0], slot);
  EXPECT_EQ(game.data->cur_lvl_ids(0, slot), level);
  EXPECT_EQ(game.data->lvls_done(0, level), 0);
  // Counted as a failure: a level played, the difficulty down as a failure takes it.
  EXPECT_EQ(game.data->cur_lvl_number.Get(), 1);
  EXPECT_EQ(game.data->difficulty.Get(), GameResults::DifficultyAfter(GameResults::Grade::failed, 5));
  SaveStore saved(round.dir.path() + "/save.db");
  EXPECT_EQ(saved.LoadInt("cur_lvl_number", -1), 1) << "saved before the menu came";
  const nlohmann::json paid = LastEvent(round.dir.path(), "round_paid");
  ASSERT_FALSE(paid.is_null());
  EXPECT_EQ(paid.value("grade", ""), "failed");
  EXPECT_EQ(paid.value("coins", -1), 0);
  EXPECT_EQ(game.service->gameFinishes, 1) << "the level's finish is reported as for any round";
}

TEST(PauseMenu, ResumeAndSettingsComeBackToTheRoundAndEscapeStepsBackOneLevel) {
  RoundUnderWay round;
  LoopGame& game = round.game;
  Press(game, Key::padStart);
  ASSERT_TRUE(PauseMenu::Instance->paused());
  PauseMenu::Instance->SelectSettings();
  game.Simulate(0.5f);
  EXPECT_GT(LoopGame::Alpha(id::Settings), 0.99f);
  Press(game, Key::escape);  // closes the settings, back to the pause
  EXPECT_FALSE(PauseMenu::Instance->settingsOpen());
  EXPECT_TRUE(PauseMenu::Instance->paused());
  game.Simulate(0.5f);
  EXPECT_GT(LoopGame::Alpha(id::Pause), 0.99f);
  EXPECT_LT(LoopGame::Alpha(id::Settings), 0.01f);
  Press(game, Key::escape);
  EXPECT_FALSE(PauseMenu::Instance->paused());
  EXPECT_TRUE(game.ingame->IsLive());
  EXPECT_EQ(game.menu->menuHudShows, 0) << "the settings closed over the pause never show the menu";
  game.Simulate(0.5f);
  EXPECT_FALSE(ControlManager::Instance->IsPaused()) << "the controls are back after their short pause";
}

TEST(PauseMenu, EscapeOnTheMenuAsksBeforeQuittingAndKeysPlayTheMenu) {
  TempDir dir;
  LoopGame game(dir.path(), true);
  game.data->cur_lvl_number = 3;
  ASSERT_TRUE(game.StepUntil([&] { return game.menu->IsMenuShown() && !ControlManager::Instance->IsPaused(); }));
  const int slot = game.data->cur_stack_id[0];
  Press(game, Key::right);
  EXPECT_EQ(game.data->cur_stack_id[0], (slot + 1) % GameData::kLevelSlots);
  ASSERT_TRUE(game.StepUntil([&] { return !game.menu->blockStart && !ControlManager::Instance->IsPaused(); }));
  Press(game, Key::escape);
  EXPECT_TRUE(PauseMenu::Instance->asking());
  EXPECT_FALSE(PauseMenu::Instance->paused()) << "nothing to pause on the menu";
  Press(game, Key::enter);
  EXPECT_EQ(game.menu->roundsStarted, 0) << "the question holds the menu's keys back";
  Press(game, Key::escape);  // No
  EXPECT_FALSE(PauseMenu::Instance->asking());
  EXPECT_FALSE(PauseMenu::Instance->quitChosen());
  Press(game, Key::escape);
  PauseMenu::Instance->SelectQuitYes();
  EXPECT_TRUE(PauseMenu::Instance->quitChosen());
  Press(game, Key::escape);
  Press(game, Key::enter);
  EXPECT_EQ(game.menu->roundsStarted, 0);
}

TEST(PauseMenu, NothingPausesWithoutALiveRound) {
  LoopGame game;
  EXPECT_FALSE(PauseMenu::Instance->PauseGame());
  EXPECT_EQ(Time::timeScale(), 1.0f);
}

/// Every active graphic of the screen ID lies inside the screen (one pixel of rounding).
void ExpectInside(id screen, glm::vec2 size) {
  const UIAnimation* root = UIManager::Screen(screen);
  ASSERT_NE(root, nullptr);
  std::vector<RectTransform*> rects;
  root->node().GetComponentsInChildren<RectTransform>(rects);
  int checked = 0;
  for (const RectTransform* rect : rects) {
    if (rect->node().GetComponent<Graphic>() == nullptr || rect->node().name() == "Dim") continue;
    ++checked;
    const UIRect r = rect->screenRect();
    EXPECT_GE(r.x, -1.0f) << UIManager::Name(screen) << "/" << rect->node().name();
    EXPECT_GE(r.y, -1.0f) << UIManager::Name(screen) << "/" << rect->node().name();
    EXPECT_LE(r.x + r.width, size.x + 1.0f) << UIManager::Name(screen) << "/" << rect->node().name();
    EXPECT_LE(r.y + r.height, size.y + 1.0f) << UIManager::Name(screen) << "/" << rect->node().name();
  }
  EXPECT_GT(checked, 3) << UIManager::Name(screen);
}

TEST(Window, APortraitWindowTurnedLandscapeMidRoundLaysTheScreensAndTheViewOutAgain) {
  RoundUnderWay round;
  LoopGame& game = round.game;
  CameraManager& cameras = *CameraManager::Instance;
  const float portraitFov = cameras.Cameras[0]->fieldOfView;
  EXPECT_FALSE(cameras.isWideScreen);
  Press(game, Key::escape);
  for (const glm::vec2 size : {glm::vec2(1280.0f, 720.0f), glm::vec2(540.0f, 960.0f)}) {
    // What the shell does when the window changes size.
    game.render->SetScreenSize(static_cast<int>(size.x), static_cast<int>(size.y));
    game.scene.GetSystem<UISystem>()->SetScreenSize(size);
    game.Simulate(0.5f);
    const bool wide = size.x > size.y;
    EXPECT_EQ(cameras.isWideScreen, wide);
    EXPECT_FLOAT_EQ(cameras.Cameras[0]->fieldOfView, CameraManager::FieldOfViewFor(size.x / size.y));
    for (const CanvasScaler* scaler : UIManager::Instance->uiScale) {
      if (scaler != nullptr) {
        EXPECT_EQ(scaler->matchWidthOrHeight(), wide ? 1.0f : 0.0f);
      }
    }
    ExpectInside(id::Pause, size);
    ExpectInside(id::IngameHUD, size);
    // And the texts shown fit as the layout check wants them: none over another, out of its
    // box or off the screen.
    UISystem& ui = *game.scene.GetSystem<UISystem>();
    ui.Layout();
    const std::vector<test::ShownText> texts = test::ShownTexts(ui);
    EXPECT_GE(texts.size(), 4u) << "the pause menu's buttons at least";
    std::string faults;
    for (const std::string& fault : test::LayoutFaults(texts, size)) faults += fault + "\n";
    EXPECT_TRUE(faults.empty()) << size.x << "x" << size.y << ":\n" << faults;
  }
  EXPECT_FLOAT_EQ(cameras.Cameras[0]->fieldOfView, portraitFov);
  Press(game, Key::escape);
  EXPECT_TRUE(game.ingame->IsLive());
}

}  // namespace
}  // namespace td
