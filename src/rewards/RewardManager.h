// RewardManager: the five screens on which the player opens a chest outside a level: the daily
// retention chest (from the shop), the gift chest and the country chest that follow a results
// screen, the bonus chest, and a chest bought with gems in the shop. Each flow shows its
// screen, turns the camera rig to the reward view, where the 3D chests of its container stand
// on the reward stage in front of the interface, prepares its chests with its own operations,
// and when it closes hands back: to the results flow or to the shop.
//
// Choices where the rules left them open or were at fault:
// - A row of chests (country, bonus) locks whole the moment its first chest opens: a second tap
//   during the reveal opens nothing, pays nothing and leaves the first chest's callback alone.
// - The bonus screen has its own row of chests (opening one leaves the country's daily task
//   alone) and its continue button returns to the results flow, as the country screen's does.
// - The gift screen's two buttons never act (there is no advertising in this game): both are
//   hidden, and the gift chest is taken with a tap on it.
// - The retention screen's chest images show each day's chest type: min(slot, 4).
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include <glm/vec3.hpp>

#include "platform/scene/Component.h"
#include "platform/scene/Event.h"
#include "rewards/ChestManager.h"

namespace td {

class ActionRegistry;
class Button;
class Camera;
class Chest;
class Label;
class Light;
class Node;
class UIImage;

class RewardManager : public Component {
 public:
  /// The live manager of the game scene, or nullptr. Main thread only.
  static RewardManager* Instance;

  static constexpr int kRetentionSlots = 5;
  static constexpr int kRowChests = 3;  ///< chests in the country and bonus rows
  static constexpr int kRetentionInputMode = 3;
  static constexpr float kRetentionInputPause = 0.15f;
  static constexpr int kSoundClose = 1;
  /// Where the reward stage stands: far above the world, out of every other view.
  static constexpr glm::vec3 kStagePosition{0.0f, 6000.0f, 0.0f};

  enum class Flow { none, retention, gift, country, bonus, buy };

  /// The flow on screen now.
  Flow flow() const { return flow_; }

  static void RegisterActions(ActionRegistry& actions);

  /// Finds the screens' widgets.
  void Awake() override;
  void OnDestroy() override;

  /// The retention chests' images: chest snapshot of each day's type (start-up, after the
  /// snapshots).
  void PrepareRetentionChests();

  // A. The daily retention chest.
  void ShowRetentionChest();
  void RefreshRetentionChest();
  void CloseRetentionChest();
  // B. The gift chest.
  void ShowGiftChest();
  void OnGiftChestOpen();
  void CloseGiftChest();
  // C. The country chest.
  void ShowCountryChest();
  void CloseCountryChest();
  // D. The bonus chest.
  void ShowBonusChest();
  void CloseBonusChest();
  /// The bonus screen's chests are opened by a tap; the button does nothing.
  void OpenBonusChest() {}
  // E. A chest bought with gems.
  void ShowBuyChest(int id);
  void OpenBuyChest();
  void CloseBuyChest();

  /// The gift countdown drawn again: [RewardGiftChance[0], RewardGiftChance[1]).
  void ResetGiftChest();
  /// The retention chest of day counter DAYS (as the screen opens it): min(DAYS, 4).
  static int RetentionChestType(int days);

  /// A chest was bought: TYPE for PRICE gems (raised after it opened and paid).
  Event<int, int> chestBought;

  // Chests offered so far (the report and the tests read them).
  int countryChestsShown = 0;
  int giftChestsShown = 0;
  int bonusChestsShown = 0;
  int countryChestOpenedCount = 0;

  // The chests (built with the stage when a chest screen first opens; owned by the scene).
  Chest* chest_retention = nullptr;
  Chest* chest_gift = nullptr;
  Chest* chest_buy = nullptr;
  std::array<Chest*, kRowChests> chests_country{};
  std::array<Chest*, kRowChests> chests_bonus{};
  Node* obj_menu_retention_chest = nullptr;
  Node* obj_menu_gift_chest = nullptr;
  Node* obj_menu_bonus_chest = nullptr;
  Node* obj_menu_country_chest = nullptr;
  Node* obj_buy_chest = nullptr;
  /// The stage's own light, which the reward view's camera lights it with.
  Light* stageLight = nullptr;

  // Widgets (not owned; nullptr when the screens lack them).
  std::array<UIImage*, kRetentionSlots> img_retention_cases{};
  std::array<UIImage*, kRetentionSlots> img_retention_chest{};
  std::array<Node*, kRetentionSlots> img_retention_chest_done{};
  std::array<Label*, kRetentionSlots> text_retention_chests{};
  Label* text_retention_chest_info = nullptr;
  Button* but_ret_chest_done = nullptr;
  Label* text_country_chest_info = nullptr;
  Label* text_country_chest_action = nullptr;
  Button* but_country_chest_continue = nullptr;
  Label* text_bonus_chest_action = nullptr;
  Button* but_bonus_chest_continue = nullptr;
  Node* but_gift_ads = nullptr;
  Node* but_gift_loose = nullptr;
  Button* but_buy_chest = nullptr;
  Label* text_buy_chest_info = nullptr;
  Label* text_buy_chest_price = nullptr;

 private:
  void BuildStage();
  void Bind();
  void ReturnToShop();
  void RewardView(bool on);
  /// Builds the reward stage and its chests, and puts the reward view's camera before it.
  void EnsureStage();
  void OnRetentionChestOpen();
  void OnRetentonChestRewardReceived();
  void OnGiftChestRewardReceived();
  void PrepareRow(std::array<Chest*, kRowChests>& row, void (RewardManager::*open)(),
                  void (RewardManager::*received)());
  void OnCountryChestOpen();
  void OnCountryChestRewardReceived();
  void OnBonusChestOpen();
  void OnBonusChestRewardReceived();
  void OnBuyChestSuccess();
  void OnBuyChestOpen();
  void OnBuyChestRewardReceived();

  Flow flow_ = Flow::none;
  int buyChestID = 0;
  Node* stage_ = nullptr;
  uint32_t menuLayerMask_ = 0;
};

}  // namespace td
