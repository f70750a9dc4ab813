// UnlockLogic: the main menu opens its features one at a time as the player progresses. Each
// time the menu shows, it checks in a fixed order whether something new has become available
// (the skins once the coins reach the cheapest skin, the upgrades once a wrench is held, a new
// bomb kind, the world map once the coins reach the cheapest country, then its continents, and
// the offices and their rooms by stars) and announces the first on its own screen. Taking the
// announcement (go there now, or later) writes the unlock, saves it and goes on with the
// kinds still to check, so several unlocks due at once are announced one after another.
//
// Choices where the game's rules leave room or would go wrong:
// - Each unlock is announced once per check: "later" on the upgrades continues the chain once,
//   and "go" on any feature opens it and ends the chain; the rest is announced when the menu
//   shows again (every feature screen returns to it), never over the feature's screen.
// - A button of an announcement acts once, while its announcement is up: a second tap takes
//   nothing more.
// - Continents and rooms are looped over as the content has them; a continent without a country
//   on it is never announced; the map is announced only while some country is left to buy.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "platform/scene/Component.h"
#include "platform/scene/Event.h"
#include "screens/UIManager.h"

namespace td {

class Animator;
class Button;
class Label;
class MainMenu;
class Node;
class UIImage;

class UnlockLogic : public Component {
 public:
  /// The live unlocks of the game scene, or nullptr. Main thread only.
  static UnlockLogic* Instance;

  /// The main menu's feature buttons, by their index in the saved unlock_buttons.
  static constexpr int kSkinsButton = 0;
  static constexpr int kUpgradesButton = 1;
  static constexpr int kMapButton = 2;
  static constexpr int kOfficeButton = 3;
  static constexpr int kFeatureButtons = 4;
  static constexpr float kCheckInputPause = 0.5f;  ///< seconds of blocked input at each check
  static constexpr float kTakeInputPause = 0.15f;  ///< and when an announcement is taken
  static constexpr int kAnnounceSound = 8;
  static constexpr int kTakeSound = 7;
  static constexpr const char* kTriggerDisabled = "Disabled";
  static constexpr const char* kTriggerNormal = "Normal";

  /// What an announcement is about.
  enum class Kind { skins, upgrades, bomb, map, continent, office, room };
  /// The economy record's name of KIND ("skins", "bomb", "office_room" ...).
  static const char* KindName(Kind kind);

  /// An announcement came up (what, and the bomb kind, continent or room it is about).
  Event<Kind, int> announced;
  /// An announcement was taken: the unlock is written and saved.
  Event<Kind, int> taken;

  /// Finds the feature bar and the announcements' widgets; listens to the menu.
  void Awake() override;
  void OnDestroy() override;

  /// Refreshes the feature bar and announces the first due unlock among the kinds asked for.
  void VerifyUnlock(bool checkSkins, bool checkUpgrades, bool checkBombs, bool checkMap, bool checkOffice);
  // The announcements' buttons: true = go to the feature now, false = later.
  void ApplyNewSkinsUnlock(bool showSkins);
  void ApplyNewUpgradesUnlock(bool showUpgrades);
  void ApplyNewBombUnlock();
  void ApplyNewMapUnlock(bool showMap);
  void ApplyNewOfficeUnlock(bool showOffice);

  // The rules, as the game state and the content have them now.
  bool SkinsDue() const;
  bool UpgradesDue() const;
  /// The first bomb kind due, or -1.
  int BombDue() const;
  /// The first continent due (the map feature open), or -1.
  int ContinentDue() const;
  bool FirstMapDue() const;
  /// The lowest office room due, or -1.
  int RoomDue() const;

  /// The announcement on screen, or none.
  bool announcing() const { return showing_ >= 0; }
  UIManager::id announcement() const { return static_cast<UIManager::id>(showing_); }

  /// Check scenes look at a screen on the player's progress: no announcement comes over it.
  bool announcements = true;

  /// What the announcement on screen is about: the feature index for skins (0) and upgrades
  /// (1), the bomb kind, the continent, or the office room.
  int unlockID = 0;
  /// The localized term in use on the last announcement.
  std::string loc_string;

  // The feature bar of the menu (its four buttons by feature index; not owned; nullptr without
  // screens).
  std::array<Node*, kFeatureButtons> obj_buttons{};
  std::array<Button*, kFeatureButtons> buttons{};
  std::array<Animator*, kFeatureButtons> anim_buttons{};
  // The announcements' widgets (not owned).
  UIImage* img_unlock_bomb = nullptr;
  Label* text_unlock_bomb = nullptr;
  UIImage* img_unlock_map = nullptr;
  Label* text_unlock_map_head = nullptr;
  Label* text_unlock_map_desc = nullptr;
  UIImage* img_unlock_skins = nullptr;
  Label* text_unlock_room_head = nullptr;
  Label* text_unlock_room_desc = nullptr;
  Label* text_unlock_room = nullptr;

 private:
  void Bind();
  void OnMenuHudShown();
  /// A button of the announcement up was pressed (GO: now, else later).
  void OnUnlockChosen(bool go);
  /// The bar shows the open features and dims the others; hidden while none is open.
  void RefreshButtons();
  /// Opens feature button INDEX (written to the game state); false when it was open already.
  bool OpenButton(int index);
  void Announce(Kind kind, int id, UIManager::id screen);
  /// Starts taking the announcement on SCREEN: false when it is not the one up.
  bool Take(UIManager::id screen);
  /// Saves what was taken and records it for the economy.
  void Taken(Kind kind, int id);
  std::string Term(std::string_view term);

  MainMenu* menu_ = nullptr;  ///< listened to; not owned
  int showing_ = -1;          ///< the announcement's screen id, -1 none
};

}  // namespace td
