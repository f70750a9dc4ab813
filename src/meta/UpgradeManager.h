// UpgradeManager: the bomb upgrades. Each bomb kind has a level from 0 to 99 that sets its
// radius and damage between the power table's two ends; a level costs wrenches of that kind,
// from 1 at level 0 to 500 at the top. The screen shows per kind the level, the price against
// the wrenches held (red when short), and bars for the radius and damage the bomb has now; a
// locked kind shows the stars it needs instead. Bombs take a new level at their next reset.
//
// The free upgrade: a kind named by the saved daily_ads_upgrade_id shows its button as a free
// grant ("ads") that a tap takes. Nothing names a kind yet (the id starts at -1, none).
#pragma once

#include <array>
#include <string>

#include "core/GameTypes.h"
#include "platform/scene/Component.h"
#include "platform/scene/Event.h"

namespace td {

class ActionRegistry;
class Animator;
class Button;
class Label;
class Node;
class Slider;
class UIImage;

class UpgradeManager : public Component {
 public:
  /// The live upgrades of the game scene, or nullptr. Main thread only.
  static UpgradeManager* Instance;

  static constexpr int kKinds = kUpgradableBombTypes;
  static constexpr int kMaxLevel = 99;
  static constexpr int kFirstPrice = 1;      ///< wrenches of level 0 -> 1
  static constexpr int kLastPrice = 500;     ///< wrenches of level 99 (never paid: 98 -> 99 costs 494)
  static constexpr float kBarFloor = -0.3f;  ///< bars start at this share of the largest value
  static constexpr int kBuySound = 0;
  static constexpr int kCloseSound = 2;
  static constexpr int kNoFreeUpgrade = -1;

  /// The states of a kind's upgrade button.
  enum class ButtonState { coins, ads, off };
  static const char* StateName(ButtonState state);

  /// A level of kind KIND was paid for (with wrenches or the free grant): to be saved now.
  Event<int> upgradeBought;
  /// The screen was closed: the menu is due.
  Event<> upgradesHidden;

  /// The screen's close action ("UpgradeManager.HideUpgrades"), registered before layouts load.
  static void RegisterActions(ActionRegistry& actions);

  /// Finds each kind's row on the screen and gives the bars their ranges.
  void Awake() override;
  void OnDestroy() override;

  void ShowUpgrades();
  void HideUpgrades();
  /// Redraws kind BOMBID's row (also after its unlock).
  void RefreshUpgrades(int bombID);
  /// The upgrade button: pays the next level with wrenches when they suffice. A locked kind or
  /// one at the top level is refused.
  void UpgradePrice(int bombID);
  void UpgradeSuccess();
  /// Raises kind ID's level by ADD_VALUE, never past the top.
  void UpgradeBomb(int id, int add_value);
  /// Wrenches the next level of BOMBID costs.
  int GetPrice(int bombID) const;
  /// The free grant of the button's "ads" state: one level of the named kind, once.
  void UpgradeAds(int bombID);

  /// trunc(1 + 499 LEVEL / 99), in floating point.
  static int PriceAt(int level);

  /// What one kind's row shows, as a player reads it (the tests and the bot read it).
  struct Row {
    bool locked = true;
    int level = 0;     ///< 0 to 99; the screen shows it from 1
    int price = 0;     ///< wrenches of the next level
    int wrenches = 0;  ///< held
    ButtonState button = ButtonState::off;
    float radius = 0.0f;  ///< the bars' values
    float damage = 0.0f;
  };
  Row RowView(int kind) const;
  ButtonState buttonState(int kind) const { return buttonState_[static_cast<size_t>(kind)]; }

  /// The bars' top ends: the largest radius and damage at level 99 over the kinds.
  float maxRadius = 0.0f;
  float maxDamage = 0.0f;
  int bomb_id_selected = 0;

  // Each kind's row on the screen GameUpgrades (not owned; nullptr without screens).
  std::array<Label*, kKinds> text_lvls{};
  std::array<Label*, kKinds> text_locked{};
  std::array<UIImage*, kKinds> img_icons{};
  std::array<Node*, kKinds> obj_bombs_info{};
  std::array<Animator*, kKinds> anim_buttons{};
  std::array<Button*, kKinds> buttons{};
  std::array<std::array<Slider*, 2>, kKinds> sliders{};      ///< 0 radius, 1 damage
  std::array<std::array<Label*, 2>, kKinds> text_sliders{};  ///< their values
  std::array<Label*, kKinds> text_prices{};

 private:
  void Bind();
  void SetButton(int kind, ButtonState state);
  /// A tap on kind KIND's button acts as its state says.
  void OnButton(int kind);
  bool Unlocked(int kind) const;
  int Level(int kind) const;

  std::array<ButtonState, kKinds> buttonState_{};
  std::string scratch_;
};

}  // namespace td
