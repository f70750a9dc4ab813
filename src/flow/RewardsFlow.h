// RewardsFlow: the save points of the chests and the shop, and the shop's way back to the menu.
// A chest is saved the moment it opens, in one transaction with everything its opening changed:
// its cases, paid at once, the day's task or the retention chest marked taken, the gems a
// bought chest cost. A free grant of the shop is saved when it is paid. Each is recorded for the
// economy after its save.
#pragma once

#include "platform/scene/Component.h"
#include "rewards/ChestManager.h"
#include "rewards/ShopLogic.h"

namespace td {

class RewardManager;

class RewardsFlow : public Component {
 public:
  /// The live flow of the game scene, or nullptr. Main thread only.
  static inline RewardsFlow* Instance = nullptr;

  /// Listens to the chest manager, the reward flows and the shop (built before it).
  void Awake() override;
  void OnDestroy() override;

  /// Saves of chests and grants made so far (the tests).
  int saves = 0;

 private:
  void OnChestPaid(const ChestManager::Draw& draw);
  void OnChestBought(int type, int price);
  void OnFreeGrant(ShopLogic::Offer offer, int amount);
  void OnShopClosed();
  void Save();

  // What is listened to (not owned); each is forgotten when it goes.
  ChestManager* chests_ = nullptr;
  RewardManager* rewards_ = nullptr;
  ShopLogic* shop_ = nullptr;
};

}  // namespace td
