// RewardManager: the reward chests that follow the results (country chest, gift chest, bonus
// chest). The chest screens are not part of the game yet, so each show operation leads straight
// back to the results flow, which then goes on to the next chest that is due or to the menu.
#pragma once

#include "platform/scene/Component.h"

namespace td {

class RewardManager : public Component {
 public:
  /// The live manager of the game scene, or nullptr. Main thread only.
  static RewardManager* Instance;

  void Awake() override;
  void OnDestroy() override;

  void ShowCountryChest();
  void ShowGiftChest();
  /// The bonus chest; its flow, too, returns to the results.
  void ShowBonusChest();

  // Chests offered so far (the report and the tests read them).
  int countryChestsShown = 0;
  int giftChestsShown = 0;
  int bonusChestsShown = 0;

 private:
  void BackToResults();
};

}  // namespace td
