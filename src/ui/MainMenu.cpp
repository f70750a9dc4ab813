#include "ui/MainMenu.h"

#include "control/CameraFollow.h"
#include "control/CameraManager.h"
#include "control/ControlManager.h"
#include "control/HandsLogic.h"
#include "control/KeyBindings.h"
#include "core/GameData.h"
#include "core/SkinsManager.h"
#include "core/StaticValues.h"
#include "levels/LevelManager.h"
#include "levels/MapManager.h"
#include "media/AudioManager.h"
#include "media/MusicManager.h"
#include "media/ShaderManager.h"
#include "media/WeatherManager.h"
#include "meta/DaysManager.h"
#include "meta/OfficeManager.h"
#include "meta/UpgradeManager.h"
#include "platform/input/KeyInput.h"
#include "platform/scene/Scene.h"
#include "platform/system/Assert.h"
#include "platform/system/Log.h"
#include "platform/ui/ActionRegistry.h"
#include "rewards/ShopLogic.h"
#include "round/IngameLogic.h"
#include "round/bombs/BombManager.h"
#include "screens/GameHUD.h"
#include "screens/UIManager.h"
#include "ui/MenuSettings.h"
#include "ui/PauseMenu.h"

namespace td {
namespace {

void PlaySound(int id) {
  if (AudioManager::Instance != nullptr) AudioManager::Instance->PlayInterface(id);
}

void HideMenuScreens() {
  UIManager::HideUI(UIManager::id::MenuMain, false);
  UIManager::HideUI(UIManager::id::MenuPlay, false);
  if (GameHUD::Instance != nullptr) GameHUD::Instance->HideGameHUD();
}

}  // namespace

MainMenu* MainMenu::Instance = nullptr;

void MainMenu::RegisterActions(ActionRegistry& actions) {
  RegisterAction<&MainMenu::SelectPlay>(actions, "MainMenu.SelectPlay");
  RegisterAction<&MainMenu::SelectShop>(actions, "MainMenu.SelectShop");
  RegisterAction<&MainMenu::SelectSkins>(actions, "MainMenu.SelectSkins");
  RegisterAction<&MainMenu::SelectUpgrades>(actions, "MainMenu.SelectUpgrades");
  RegisterAction<&MainMenu::SelectMap>(actions, "MainMenu.SelectMap");
  RegisterAction<&MainMenu::SelectOffice>(actions, "MainMenu.SelectOffice");
  RegisterAction<&MainMenu::SelectSettings>(actions, "MainMenu.SelectSettings");
  RegisterAction<&MainMenu::NextStack>(actions, "MainMenu.NextStack");
  RegisterAction<&MainMenu::PrevStack>(actions, "MainMenu.PrevStack");
  actions.Register("MainMenu.UnlockGo", [] {
    if (MainMenu::Instance != nullptr) MainMenu::Instance->unlockChosen.Raise(true);
  });
  actions.Register("MainMenu.UnlockLater", [] {
    if (MainMenu::Instance != nullptr) MainMenu::Instance->unlockChosen.Raise(false);
  });
}

void MainMenu::Awake() { Instance = this; }

void MainMenu::Update() {
  const KeyInput* keys = scene().GetSystem<KeyInput>();
  if (keys == nullptr || !menuShown_ || blockStart) return;
  if (PauseMenu::Instance != nullptr && PauseMenu::Instance->asking()) return;
  // The overlay (and its short pause after) holds the keys back as it does the finger.
  if (ControlManager::Instance != nullptr && ControlManager::Instance->IsPaused()) return;
  if (ActionPressed(*keys, KeyAction::slotPrev)) {
    PrevStack();
  } else if (ActionPressed(*keys, KeyAction::slotNext)) {
    NextStack();
  } else if (ActionPressed(*keys, KeyAction::play)) {
    SelectPlay();
  }
}

void MainMenu::OnDestroy() {
  if (Instance == this) Instance = nullptr;
}

void MainMenu::ShowMenu() {
  menuShown_ = false;
  if (ShaderManager::Instance != nullptr) ShaderManager::Instance->SetFog(static_cast<int>(kFogDistance));
  blockStart = true;
  if (ControlManager::Instance != nullptr) ControlManager::Instance->SetInputID(kMenuInputMode);
  if (CameraManager* camera = CameraManager::Instance) {
    camera->UICameraView(false);
    camera->BackRotation();
  }
  CameraFollow::ResetCamera();
  if (HandsLogic::Instance != nullptr) HandsLogic::Instance->HideHands(true);
  TD_ASSERT(DaysManager::Instance != nullptr);
  DaysManager::Instance->TryUpdateDays();  // a new day may have come while away
  if (WeatherManager::Instance != nullptr) WeatherManager::Instance->RandomWeather();
  if (LevelManager* levels = LevelManager::Instance) {
    levels->PrepareGame(true);
  } else {
    Log::Warning("MainMenu: no level manager; the menu shows without a level");
    ShowDone();
  }
}

void MainMenu::ShowDone() {
  // The settings apply (the quality, the switches, the volumes) before anything shows.
  if (MenuSettings::Instance != nullptr) MenuSettings::Instance->UpdateSettings();
  if (BombManager::Instance != nullptr) BombManager::Instance->ResetBombs();
  ShowMenuEnvironment();
  const GameData* state = GameData::data;
  if (state != nullptr && state->cur_lvl_number.Get() == 0) {
    StartRound();
    if (CameraManager::Instance != nullptr) CameraManager::Instance->SetDistance(kCameraDistance);
    return;
  }
  ShowMenuHud();
}

void MainMenu::ShowMenuHud() {
  if (CameraManager* camera = CameraManager::Instance) {
    camera->SetDistance(kCameraDistance);
    camera->GameSceneSmooth(0.0f);
    camera->RestoreGameSceneSmooth();
    camera->SetFollowOffset(StaticValues::CameraMenuOffset, false, kMenuOffsetSpeed);
  }
  if (GameHUD* hud = GameHUD::Instance) {
    hud->ShowGameHUD();
    hud->ShowCurrency();
    hud->ShowStars(false);
  }
  UIManager::ShowUI(UIManager::id::MenuMain, false);
  UIManager::ShowUI(UIManager::id::MenuPlay, false);
  menuShown_ = true;
  // The frame-rate check that may lower the quality, once the menu has settled.
  if (MenuSettings::Instance != nullptr) MenuSettings::Instance->ScheduleCheckFPS(MenuSettings::kMenuCheckDelay);
  blockStart = false;
  ++menuHudShows;
  // The feature unlocks are checked by the flow above, which may announce one over the menu.
  menuHudShown.Raise();
}

void MainMenu::ShowMenuEnvironment() {
  // Loading a country gives the scene its sky and fog; the menu shows its own each time.
  if (ShaderManager* shaders = ShaderManager::Instance) {
    shaders->SetFog(static_cast<int>(kFogDistance));
    shaders->SkyFog();
  }
  if (WeatherManager::Instance != nullptr) WeatherManager::Instance->ShowSky();
}

void MainMenu::StartRound() {
  ++roundsStarted;
  if (IngameLogic::Instance != nullptr) IngameLogic::Instance->BeginIngame();
  if (MusicManager* music = MusicManager::Instance) {
    music->NewMusic();
    music->LowPassMusic(false);
  }
}

void MainMenu::SelectPlay() {
  PlaySound(kSelectSound);
  if (blockStart) return;
  // One press starts one round: a second press before the screens have gone does nothing.
  blockStart = true;
  menuShown_ = false;
  if (BombManager::Instance != nullptr) BombManager::Instance->ResetBombs();
  HideMenuScreens();
  if (GameHUD::Instance != nullptr) GameHUD::Instance->HideCurrency();
  StartRound();
}

void MainMenu::OpenFeatureScreen() {
  menuShown_ = false;
  HideMenuScreens();
  if (GameHUD::Instance != nullptr) GameHUD::Instance->ShowStars(true);
}

void MainMenu::SelectShop() {
  PlaySound(kSelectSound);
  // While the menu is coming back its screens would show over the shop's.
  if (blockStart) return;
  TD_ASSERT(ShopLogic::Instance != nullptr);
  HideMenuScreens();
  ShopLogic::Instance->ShowShop(false);
}

void MainMenu::SelectSkins() {
  PlaySound(kSelectSound);
  // While the menu is coming back its screens would show over the feature's.
  if (blockStart) return;
  TD_ASSERT(SkinsManager::Instance != nullptr);
  OpenFeatureScreen();
  SkinsManager::Instance->ShowSkins();
}

void MainMenu::SelectUpgrades() {
  PlaySound(kSelectSound);
  // While the menu is coming back its screens would show over the feature's.
  if (blockStart) return;
  TD_ASSERT(UpgradeManager::Instance != nullptr);
  OpenFeatureScreen();
  UpgradeManager::Instance->ShowUpgrades();
}

void MainMenu::SelectMap() {
  PlaySound(kSelectSound);
  if (blockStart) return;
  TD_ASSERT(MapManager::Instance != nullptr);
  // Without its board the map would open on nothing: the menu stays.
  if (!MapManager::Instance->isBuilt()) {
    Log::Warning("MainMenu: the world map has no board; it stays closed");
    return;
  }
  OpenFeatureScreen();
  MapManager::Instance->ShowMap();
}

void MainMenu::SelectOffice() {
  PlaySound(kSelectSound);
  if (blockStart) return;
  TD_ASSERT(OfficeManager::Instance != nullptr);
  OpenFeatureScreen();
  OfficeManager::Instance->ShowOffice();
}

void MainMenu::SelectSettings() {
  PlaySound(kSelectSound);
  if (blockStart) return;  // as for the other screens: the menu coming back would show over it
  TD_ASSERT(MenuSettings::Instance != nullptr);
  menuShown_ = false;
  MenuSettings::Instance->Show();
  if (GameHUD* hud = GameHUD::Instance) {
    hud->HideGameHUD();
    hud->HideCurrency();
  }
  UIManager::HideUI(UIManager::id::MenuMain, false);
  UIManager::HideUI(UIManager::id::MenuPlay, false);
}

void MainMenu::NextStack() {
  PlaySound(kSelectSound);
  if (blockStart) return;
  if (LevelManager::Instance != nullptr) LevelManager::Instance->NextStack();
}

void MainMenu::PrevStack() {
  PlaySound(kBackSound);
  if (blockStart) return;
  if (LevelManager::Instance != nullptr) LevelManager::Instance->PrevStack();
}

bool MainMenu::OnApplicationQuit() {
  if (GameData::data == nullptr) return false;
  const bool saved = GameData::data->Save(true);
  Log::Info("MainMenu: game saved on quit%s", saved ? "" : " FAILED (see the warning above)");
  return saved;
}

}  // namespace td
