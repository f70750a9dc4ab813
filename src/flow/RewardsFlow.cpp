/*
 * Turns events of the chest manager, the reward manager and the shop into saves, economy records
 * and the return to the menu. Awake subscribes, OnDestroy unsubscribes, and everything between is
 * driven by those events. A paid chest or a free grant goes through Save first and is recorded
 * afterwards. A bought chest only adds its purchase record here. GameData::data must exist before
 * the first chest or grant event arrives.
 */
#include "flow/RewardsFlow.h"

#include "analytics/EconomyEvents.h"
#include "core/GameData.h"
#include "platform/system/Assert.h"
#include "platform/system/Log.h"
#include "rewards/RewardManager.h"
#include "ui/MainMenu.h"

namespace td {

// The chest manager has to be alive by now; the reward manager and the shop may be absent, and
// their events then stay unconnected, as nothing here connects a second time.
void RewardsFlow::Awake() {
  Instance = this;
  chests_ = ChestManager::Instance;
  TD_ASSERT(chests_ != nullptr);
  chests_->chestPaid.Connect<&RewardsFlow::OnChestPaid>(this);
  rewards_ = RewardManager::Instance;
  if (rewards_ != nullptr) rewards_->chestBought.Connect<&RewardsFlow::OnChestBought>(this);
  shop_ = ShopLogic::Instance;
  if (shop_ != nullptr) {
    shop_->closed.Connect<&RewardsFlow::OnShopClosed>(this);
    shop_->freeGrantTaken.Connect<&RewardsFlow::OnFreeGrant>(this);
  }
}

// Each kept pointer is compared with the class's current Instance before it is used, so a manager
// that has been replaced or cleared is never called through.
void RewardsFlow::OnDestroy() {
  // A manager that went first took its events with it.
  if (chests_ != nullptr && ChestManager::Instance == chests_) chests_->chestPaid.Disconnect(this);
  if (rewards_ != nullptr && RewardManager::Instance == rewards_) rewards_->chestBought.Disconnect(this);
  if (shop_ != nullptr && ShopLogic::Instance == shop_) {
    shop_->closed.Disconnect(this);
    shop_->freeGrantTaken.Disconnect(this);
  }
  chests_ = nullptr;
  rewards_ = nullptr;
  shop_ = nullptr;
  // A newer flow that has already registered itself keeps its place.
  if (Instance == this) Instance = nullptr;
}

void RewardsFlow::Save() {
  TD_ASSERT(GameData::data != nullptr);
  if (!GameData::data->Save(false))
    Log::Warning("RewardsFlow: the reward could not be saved now; the next save retries it");
  // Counts attempts, including one whose write failed.
  ++saves;
}

void RewardsFlow::OnChestPaid(const ChestManager::Draw& draw) {
  Save();
  // Null when the draw holds no skin; type and value are then both reported as -1.
  const ChestManager::Case* skin = draw.skin();
  const GameData& state = *GameData::data;
  // Written once it is on disk: a run killed after this line has the chest in its save.
  Log::Info("chest opened: %.*s %s, %d cases, %d coins, %d gems, %d wrenches, skin %d:%d; now %d coins, %d gems",
            static_cast<int>(draw.kind.size()), draw.kind.data(), ChestManager::TypeName(draw.type), draw.caseCount,
            draw.coins(), draw.gems(), draw.wrenches(), skin != nullptr ? skin->rewardTypeID : -1,
            skin != nullptr ? skin->rewardValue : -1, static_cast<int>(state.coins), static_cast<int>(state.gems));
  EconomyEvents::ChestPayout payout;
  payout.coins = draw.coins();
  payout.gems = draw.gems();
  payout.wrenches = draw.wrenches();
  payout.skinCategory = skin != nullptr ? skin->rewardTypeID : -1;
  payout.skin = skin != nullptr ? skin->rewardValue : -1;
  EconomyEvents::ChestOpened(draw.kind, draw.type, payout);
}

void RewardsFlow::OnChestBought(int type, int price) {
  // Saved with the chest it opened (its payment and its cases in one transaction).
  EconomyEvents::Purchase("chest", type, -1, "gems", price);
}

void RewardsFlow::OnFreeGrant(ShopLogic::Offer offer, int amount) {
  Save();
  // Any offer other than coins is recorded as gems.
  const bool coins = offer == ShopLogic::Offer::coins;
  EconomyEvents::IncomeTaken("shop_free", static_cast<int>(offer), coins ? "coins" : "gems", amount);
}

void RewardsFlow::OnShopClosed() {
  if (MainMenu::Instance != nullptr) MainMenu::Instance->ShowMenuHud();
}

}  // namespace td
