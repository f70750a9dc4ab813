#include "flow/SkinsFlow.h"

#include "analytics/EconomyEvents.h"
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
  skins_->skinBought.Connect<&SkinsFlow::OnSkinBought>(this);
  skins_->skinTaken.Connect<&SkinsFlow::OnSkinTaken>(this);
  screen_ = SkinsScreen::Instance;
  if (screen_ != nullptr) screen_->closed.Connect<&SkinsFlow::OnScreenClosed>(this);
}

void SkinsFlow::OnDestroy() {
  if (skins_ != nullptr && SkinsManager::Instance == skins_) {
    skins_->skinUnlocked.Disconnect(this);
    skins_->skinWorn.Disconnect(this);
    skins_->skinBought.Disconnect(this);
    skins_->skinTaken.Disconnect(this);
  }
  if (screen_ != nullptr && SkinsScreen::Instance == screen_) screen_->closed.Disconnect(this);
  skins_ = nullptr;
  screen_ = nullptr;
}

void SkinsFlow::OnSkinChanged(int, int) { Save(); }

void SkinsFlow::OnSkinBought(int type, int id, int price) {
  // Saved already when it was owned and worn; the record comes after the save.
  Save();
  EconomyEvents::Purchase("skin", id, type, "coins", price);
}

void SkinsFlow::OnSkinTaken(int, int id) {
  Save();
  EconomyEvents::UnlockTaken("skin", id);
}

void SkinsFlow::OnScreenClosed() { Save(); }

void SkinsFlow::Save() {
  TD_ASSERT(GameData::data != nullptr);
  GameData::data->Save(false);
  ++saves;
}

}  // namespace td
