/*
 * Listens to the upgrade and office managers and turns their events into saves, purchase records
 * and a return to the menu. Connect caches each manager it finds, and that cached pointer both
 * prevents a second subscription and tells OnDestroy what to detach from. The payment handlers
 * save first and then report to EconomyEvents.
 */
#include "flow/MetaFlow.h"

#include "analytics/EconomyEvents.h"
#include "core/GameData.h"
#include "meta/OfficeManager.h"
#include "meta/OfficeRoom.h"
#include "meta/UpgradeManager.h"
#include "platform/system/Log.h"
#include "ui/MainMenu.h"

namespace td {

void MetaFlow::Awake() {
  Instance = this;
  Connect();
}

// Picks up managers that were not there yet at Awake; those already connected are skipped.
void MetaFlow::Start() { Connect(); }

void MetaFlow::OnDestroy() {
  // A manager that went first took its events with it.
  if (upgrades_ != nullptr && UpgradeManager::Instance == upgrades_) {
    upgrades_->upgradeBought.Disconnect(this);
    upgrades_->upgradesHidden.Disconnect(this);
  }
  if (offices_ != nullptr && OfficeManager::Instance == offices_) {
    offices_->furnitureBought.Disconnect(this);
    offices_->incomeCollected.Disconnect(this);
    offices_->officeHidden.Disconnect(this);
  }
  upgrades_ = nullptr;
  offices_ = nullptr;
  if (Instance == this) Instance = nullptr;
}

// Can be called repeatedly: a manager is subscribed to only while its cached pointer is null, so
// no handler is connected twice.
void MetaFlow::Connect() {
  if (upgrades_ == nullptr && UpgradeManager::Instance != nullptr) {
    upgrades_ = UpgradeManager::Instance;
    upgrades_->upgradeBought.Connect<&MetaFlow::OnUpgradeBought>(this);
    upgrades_->upgradesHidden.Connect<&MetaFlow::OnScreenClosed>(this);
  }
  if (offices_ == nullptr && OfficeManager::Instance != nullptr) {
    offices_ = OfficeManager::Instance;
    offices_->furnitureBought.Connect<&MetaFlow::OnFurnitureBought>(this);
    offices_->incomeCollected.Connect<&MetaFlow::OnIncomeCollected>(this);
    offices_->officeHidden.Connect<&MetaFlow::OnScreenClosed>(this);
  }
}

// Relies on the new level being stored before the event is raised: going from level 3 to 4 reads 4
// here and reports the price at 3.
void MetaFlow::OnUpgradeBought(int kind) {
  SavePayment(kind);
  // The level just bought, and the wrenches it cost (the price of the level below it).
  const int level = kind >= 0 && kind < GameData::maxBombs
                        ? static_cast<int>(GameData::data->upgrade_bombs[static_cast<size_t>(kind)])
                        : 0;
  EconomyEvents::Purchase("upgrade", kind, level, "wrenches", UpgradeManager::PriceAt(level - 1));
}

void MetaFlow::OnFurnitureBought(int room) {
  SavePayment(room);
  const int level = offices_->RoomLevel(room);
  const int upgrades =
      room >= 0 && room < offices_->RoomCount() ? offices_->rooms[static_cast<size_t>(room)]->UpgradeCount() : 0;
  // PriceFor needs the room's number of upgrades as well as the level paid from; an unknown room
  // passes 0 upgrades.
  EconomyEvents::Purchase("office_upgrade", room, level, "coins", OfficeManager::PriceFor(level - 1, upgrades));
}

void MetaFlow::OnIncomeCollected(int room) {
  SavePayment(room);
  EconomyEvents::IncomeTaken("office", room, "gems", offices_->IncomeValue(room));
}

void MetaFlow::SavePayment(int) {
  // The payment and what it bought are flagged together: one transaction holds both.
  if (GameData::data == nullptr) return;
  // A failed save is only logged, and the count below still goes up.
  if (!GameData::data->Save(false))
    Log::Warning("MetaFlow: the purchase could not be saved now; the next save retries it");
  ++paymentSaves;
}

void MetaFlow::OnScreenClosed() {
  if (MainMenu::Instance != nullptr) MainMenu::Instance->ShowMenuHud();
}

}  // namespace td
