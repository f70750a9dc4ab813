#include "flow/MetaFlow.h"

#include "core/GameData.h"
#include "meta/OfficeManager.h"
#include "meta/UpgradeManager.h"
#include "platform/system/Log.h"
#include "ui/MainMenu.h"

namespace td {

void MetaFlow::Awake() {
  Instance = this;
  Connect();
}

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

void MetaFlow::Connect() {
  if (upgrades_ == nullptr && UpgradeManager::Instance != nullptr) {
    upgrades_ = UpgradeManager::Instance;
    upgrades_->upgradeBought.Connect<&MetaFlow::SavePayment>(this);
    upgrades_->upgradesHidden.Connect<&MetaFlow::OnScreenClosed>(this);
  }
  if (offices_ == nullptr && OfficeManager::Instance != nullptr) {
    offices_ = OfficeManager::Instance;
    offices_->furnitureBought.Connect<&MetaFlow::SavePayment>(this);
    offices_->incomeCollected.Connect<&MetaFlow::SavePayment>(this);
    offices_->officeHidden.Connect<&MetaFlow::OnScreenClosed>(this);
  }
}

void MetaFlow::SavePayment(int) {
  // The payment and what it bought are flagged together: one transaction holds both.
  if (GameData::data == nullptr) return;
  if (!GameData::data->Save(false))
    Log::Warning("MetaFlow: the purchase could not be saved now; the next save retries it");
  ++paymentSaves;
}

void MetaFlow::OnScreenClosed() {
  if (MainMenu::Instance != nullptr) MainMenu::Instance->ShowMenuHud();
}

}  // namespace td
