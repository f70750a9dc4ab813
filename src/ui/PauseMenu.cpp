/*
 * Freezes and restarts a live round around a pause screen, and records the player's wish to quit.
 * Update turns one press of the pause action into one step, chosen from the flags: close the
 * settings, resume, answer no to the quit question, pause, or ask that question. The settings
 * opened from here lie over a pause that still holds, so game time stays stopped until ResumeGame.
 * Screens, music and controls are skipped when absent, but opening the settings asserts that
 * MenuSettings exists. Quitting just raises a flag that the owner of the program has to read.
 */
#include "ui/PauseMenu.h"

#include "control/ControlManager.h"
#include "control/KeyBindings.h"
#include "core/GameData.h"
#include "media/AudioManager.h"
#include "media/MusicManager.h"
#include "platform/input/KeyInput.h"
#include "platform/scene/Scene.h"
#include "platform/scene/Time.h"
#include "platform/system/Assert.h"
#include "platform/system/Log.h"
#include "platform/ui/ActionRegistry.h"
#include "platform/ui/UISystem.h"
#include "round/IngameLogic.h"
#include "screens/UIManager.h"
#include "ui/MainMenu.h"
#include "ui/MenuSettings.h"

namespace td {
namespace {

bool HasScreens() { return UIManager::Instance != nullptr; }

}  // namespace

void PauseMenu::RegisterActions(ActionRegistry& actions) {
  RegisterAction<&PauseMenu::SelectResume>(actions, "PauseMenu.SelectResume");
  RegisterAction<&PauseMenu::SelectSettings>(actions, "PauseMenu.SelectSettings");
  RegisterAction<&PauseMenu::SelectMainMenu>(actions, "PauseMenu.SelectMainMenu");
  RegisterAction<&PauseMenu::SelectQuit>(actions, "PauseMenu.SelectQuit");
  RegisterAction<&PauseMenu::SelectQuitYes>(actions, "PauseMenu.SelectQuitYes");
  RegisterAction<&PauseMenu::SelectQuitNo>(actions, "PauseMenu.SelectQuitNo");
}

void PauseMenu::Awake() {
  Instance = this;
  keys_ = scene().GetSystem<KeyInput>();
}

void PauseMenu::OnDestroy() {
  if (Instance == this) Instance = nullptr;
}

void PauseMenu::Update() {
  if (keys_ == nullptr || !ActionPressed(*keys_, KeyAction::pause)) return;
  // Tested before paused_, because both flags are set while the settings lie over a pause; the
  // other order would resume the round underneath them.
  if (settingsOpen_) {
    TD_ASSERT(MenuSettings::Instance != nullptr);
    MenuSettings::Instance->SelectClose();
  } else if (paused_) {
    SelectResume();
  } else if (asking_) {
    SelectQuitNo();
  } else if (!PauseGame() && MainMenu::Instance != nullptr && MainMenu::Instance->IsMenuShown()) {
    // Reached when PauseGame has refused, so a live round is paused rather than asked about.
    AskQuit();
  }
}

bool PauseMenu::PauseGame() {
  const IngameLogic* round = IngameLogic::Instance;
  if (paused_ || round == nullptr || !round->IsLive()) return false;
  paused_ = true;
  ++pauses;
  // Read before the zero is written. The paused_ check above keeps a second call from storing 0
  // here, which would leave the round frozen after resuming. A round running at 0.3 comes back at
  // 0.3.
  timeScaleBefore_ = Time::timeScale();
  Time::SetTimeScale(0.0f);
  if (MusicManager::Instance != nullptr) MusicManager::Instance->LowPassMusic(true);
  // The round's controls stop (a held finger is let go); the pause screen's buttons take input.
  if (ControlManager::Instance != nullptr) ControlManager::Instance->StopInput();
  if (UISystem* ui = scene().GetSystem<UISystem>()) ui->eventSystem().SetEnabled(true);
  ShowPauseScreen();
  Log::Info("game paused");
  return true;
}

void PauseMenu::ShowPauseScreen() {
  if (HasScreens()) UIManager::ShowUI(UIManager::id::Pause, false);
}

void PauseMenu::ResumeGame() {
  if (!paused_) return;
  paused_ = false;
  if (HasScreens()) UIManager::HideUI(UIManager::id::Pause, false);
  Time::SetTimeScale(timeScaleBefore_);
  if (MusicManager::Instance != nullptr) MusicManager::Instance->LowPassMusic(false);
  // A short pause first, as after an overlay: the click on Resume throws nothing.
  if (ControlManager::Instance != nullptr) ControlManager::Instance->PauseInput(UIManager::kOverlayInputPause);
  Log::Info("game resumed");
}

void PauseMenu::SelectResume() {
  PlaySound(kBackSound);
  ResumeGame();
}

void PauseMenu::SelectSettings() {
  if (!paused_ || settingsOpen_) return;
  PlaySound(kSelectSound);
  TD_ASSERT(MenuSettings::Instance != nullptr);
  // paused_ stays true, so the time scale remains 0 and SettingsClosed knows to bring the pause
  // screen back.
  settingsOpen_ = true;
  if (HasScreens()) UIManager::HideUI(UIManager::id::Pause, false);
  MenuSettings::Instance->Show(true);
}

void PauseMenu::SettingsClosed() {
  settingsOpen_ = false;
  if (paused_) ShowPauseScreen();
}

void PauseMenu::SelectMainMenu() {
  if (!paused_) return;
  PlaySound(kSelectSound);
  // Resuming first restores the time scale, the music and the input, so the round is not given up
  // with game time still stopped.
  ResumeGame();
  // Given up where it stands: the flow pays it as a failure, saves it and goes to the menu.
  if (IngameLogic::Instance != nullptr) IngameLogic::Instance->LevelAbandon();
}

void PauseMenu::SelectQuit() {
  PlaySound(kSelectSound);
  // Saved before the flag goes up, since the program may end once quitChosen is seen.
  if (GameData::data != nullptr) GameData::data->Save(false);
  quitChosen_ = true;
}

void PauseMenu::AskQuit() {
  if (asking_) return;
  asking_ = true;
  PlaySound(kSelectSound);
  if (HasScreens()) UIManager::ShowUI(UIManager::id::QuitAsk, false);
}

void PauseMenu::SelectQuitYes() {
  if (!asking_) return;
  asking_ = false;
  SelectQuit();
}

void PauseMenu::SelectQuitNo() {
  if (!asking_) return;
  asking_ = false;
  PlaySound(kBackSound);
  if (HasScreens()) UIManager::HideUI(UIManager::id::QuitAsk, false);
}

void PauseMenu::PlaySound(int id) {
  if (AudioManager::Instance != nullptr) AudioManager::Instance->PlayInterface(id);
}

}  // namespace td
