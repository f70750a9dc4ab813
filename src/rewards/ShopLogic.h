// ShopLogic: the shop screen. It gathers what the player can get outside the levels: today's
// retention chest, a chest of each type for gems, and a daily allowance of free coins (three
// grants of 150 a day) and free gems (one grant of 5). It keeps no state of its own: every
// refresh reads the game state.
//
// Choices: this game shows no advertising, so a free grant is a tap on its button. GetCoins and
// GetGems keep their names and grant at once while today's allowance lasts (the count falls by
// one, the currency is paid with its sound, the shop refreshes); with none left the button is
// off and a press does nothing until the new day brings the allowance back. The buttons read
// "Get", without the advert's icon. The retention icon shows the chest the retention screen
// opens, min(days, 4).
#pragma once

#include <array>

#include "platform/scene/Component.h"
#include "platform/scene/Event.h"

namespace td {

class ActionRegistry;
class Button;
class Label;
class Node;
class UIImage;

class ShopLogic : public Component {
 public:
  /// The live shop of the game scene, or nullptr. Main thread only.
  static ShopLogic* Instance;

  static constexpr int FreeCoins = 150;  ///< coins of one free-coins grant
  static constexpr int FreeGems = 5;     ///< gems of one free-gems grant
  static constexpr int kFreeCoinsADay = 3;
  static constexpr int kFreeGemsADay = 1;
  static constexpr int kChestSlots = 5;
  static constexpr int kSoundPress = 3;
  static constexpr int kSoundBack = 2;

  /// The free offers, as the record names them.
  enum class Offer : int { coins = 0, gems = 1 };

  /// The shop closed toward the menu.
  Event<> closed;
  /// A free grant of OFFER paid AMOUNT (after the payment).
  Event<Offer, int> freeGrantTaken;

  static void RegisterActions(ActionRegistry& actions);

  void Awake() override;
  void OnDestroy() override;

  /// Shows the shop (at once when PREWARM) and refreshes it.
  void ShowShop(bool prewarm);
  /// Refreshes every part from the game state.
  void UpdateShop();

  // The buttons' actions.
  void OpenTodaysFreeChest();
  void OpenTodaysVipChest();
  void TryBuyChest(int chestID);
  /// A free grant of coins (or gems) while today's allowance lasts; returns whether it paid.
  bool GetCoins();
  bool GetGems();
  void SelectClose();

  bool shown() const { return shown_; }

  // Widgets (not owned; nullptr when the screen lacks them).
  UIImage* img_retention_icon = nullptr;
  Node* img_retention_done = nullptr;
  Label* text_retention_status = nullptr;
  Label* text_retention_button = nullptr;
  Label* text_retention_day = nullptr;
  std::array<UIImage*, kChestSlots> img_buy_chests{};
  std::array<Label*, kChestSlots> text_buy_chests_prices{};
  Button* but_freeCoins = nullptr;
  Button* but_freeGems = nullptr;
  Button* but_freeCoins_ch = nullptr;  ///< the second pair; nullptr when the layout has one
  Button* but_freeGems_ch = nullptr;
  Label* text_freeCoins = nullptr;
  Label* text_freeGems = nullptr;
  Label* text_freeCoins_ch = nullptr;
  Label* text_freeGems_ch = nullptr;
  Label* text_freeCoinsDesc = nullptr;
  Label* text_freeGemsDesc = nullptr;
  Label* text_freeCoinsDesc_ch = nullptr;
  Label* text_freeGemsDesc_ch = nullptr;

 private:
  void Bind();
  /// The grant step: on SUCCESS one of today's grants of OFFER is paid; else the log says so.
  bool Grant(Offer offer, bool success);
  void UpdateFree(int left, int perDay, const char* descTerm, Button* a, Button* b, Label* textA, Label* textB,
                  Label* descA, Label* descB);

  bool shown_ = false;
};

}  // namespace td
