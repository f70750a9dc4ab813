#include "ui/ScreenActions.h"

#include "levels/MapManager.h"
#include "meta/OfficeManager.h"
#include "meta/UpgradeManager.h"
#include "rewards/ChestManager.h"
#include "rewards/GameResults.h"
#include "rewards/RewardManager.h"
#include "rewards/ShopLogic.h"
#include "ui/IngameScreen.h"
#include "ui/MainMenu.h"
#include "ui/MenuSettings.h"
#include "ui/PauseMenu.h"
#include "ui/SkinsScreen.h"

namespace td {

void RegisterScreenActions(ActionRegistry& actions) {
  MainMenu::RegisterActions(actions);
  GameResults::RegisterActions(actions);
  IngameScreen::RegisterActions(actions);
  UpgradeManager::RegisterActions(actions);
  OfficeManager::RegisterActions(actions);
  MapManager::RegisterActions(actions);
  SkinsScreen::RegisterActions(actions);
  MenuSettings::RegisterActions(actions);
  PauseMenu::RegisterActions(actions);
  ChestManager::RegisterActions(actions);
  RewardManager::RegisterActions(actions);
  ShopLogic::RegisterActions(actions);
}

}  // namespace td
