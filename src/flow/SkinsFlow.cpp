/*
 * Routes three events into one save: a skin unlocked, a skin worn, the skins screen closed. The
 * skins manager must be alive at Awake, while the screen is optional.
 */
#include "flow/SkinsFlow.h"

#include "core/GameData.h"
#include "core/SkinsManager.h"
#include "platform/system/Assert.h"
#include "ui/SkinsScreen.h"

namespace td {

void SkinsFlow::Awake() {
  skins_ = SkinsManager::Instance;
  TD_ASSERT(skins_ != nullptr);
  skins_->skinUnlocked.Connect<&SkinsFlow::OnSkinChanged>(this);
  skins_->skinWorn.Connect<&SkinsFlow::OnSkinChanged>(this);
  screen_ = SkinsScreen::Instance;
  if (screen_ != nullptr) screen_->closed.Connect<&SkinsFlow::OnScreenClosed>(this);
}

void SkinsFlow::OnDestroy() {
  // Disconnects only from a manager that is still the live instance; otherwise the pointer is just
  // dropped.
  if (skins_ != nullptr && SkinsManager::Instance == skins_) {
    skins_->skinUnlocked.Disconnect(this);
    skins_->skinWorn.Disconnect(this);
  }
  if (screen_ != nullptr && SkinsScreen::Instance == screen_) screen_->closed.Disconnect(this);
  skins_ = nullptr;
  screen_ = nullptr;
}

void SkinsFlow::OnSkinChanged(int, int) { Save(); }

void SkinsFlow::OnScreenClosed() { Save(); }

void SkinsFlow::Save() {
  TD_ASSERT(GameData::data != nullptr);
  GameData::data->Save(false);
  ++saves;
}

}  // namespace td
