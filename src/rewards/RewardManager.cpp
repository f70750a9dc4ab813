#include "rewards/RewardManager.h"

#include "rewards/GameResults.h"

namespace td {

RewardManager* RewardManager::Instance = nullptr;

void RewardManager::Awake() { Instance = this; }

void RewardManager::OnDestroy() {
  if (Instance == this) Instance = nullptr;
}

void RewardManager::BackToResults() {
  if (GameResults::Instance != nullptr) GameResults::Instance->ResultRewards();
}

void RewardManager::ShowCountryChest() {
  ++countryChestsShown;
  BackToResults();
}

void RewardManager::ShowGiftChest() {
  ++giftChestsShown;
  BackToResults();
}

void RewardManager::ShowBonusChest() {
  ++bonusChestsShown;
  BackToResults();
}

}  // namespace td
