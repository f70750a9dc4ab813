// MetaFlow: what happens between the meta screens and the rest of the game. Every purchase on
// them (a bomb upgrade, a piece of office furniture) and every income collected is saved the
// moment it is paid, in one transaction with the payment; closing the upgrades or the offices
// returns to the menu.
#pragma once

#include "platform/scene/Component.h"

namespace td {

class OfficeManager;
class UpgradeManager;

class MetaFlow : public Component {
 public:
  /// The live flow of the game scene, or nullptr. Main thread only.
  static inline MetaFlow* Instance = nullptr;

  /// Listens to the managers of the scene that exist by now, and to any that come at Start.
  void Awake() override;
  void Start() override;
  void OnDestroy() override;

  /// Saves of payments made so far (the report and the tests).
  int paymentSaves = 0;

 private:
  void Connect();
  /// Each payment is saved at once and recorded for the economy's record (analytics).
  void OnUpgradeBought(int kind);
  void OnFurnitureBought(int room);
  void OnIncomeCollected(int room);
  void SavePayment(int what);
  void OnScreenClosed();

  // What is listened to (not owned); each is forgotten when it goes.
  UpgradeManager* upgrades_ = nullptr;
  OfficeManager* offices_ = nullptr;
};

}  // namespace td
