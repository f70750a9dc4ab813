/*
 * Gathers the screens' action registrations into one call, so that start-up code can fill the
 * registry before it reads layouts; each class keeps its own action names and handlers.
 */
#include "ui/ScreenActions.h"

#include "meta/OfficeManager.h"
#include "meta/UpgradeManager.h"
#include "rewards/GameResults.h"
#include "ui/IngameScreen.h"
#include "ui/MainMenu.h"
#include "ui/MenuSettings.h"
#include "ui/SkinsScreen.h"

namespace td {

void RegisterScreenActions(ActionRegistry& actions) {
  MainMenu::RegisterActions(actions);
  GameResults::RegisterActions(actions);
  IngameScreen::RegisterActions(actions);
  UpgradeManager::RegisterActions(actions);
  OfficeManager::RegisterActions(actions);
  SkinsScreen::RegisterActions(actions);
  MenuSettings::RegisterActions(actions);
}

}  // namespace td
