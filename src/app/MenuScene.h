// MenuScene: the "skins", "upgrades" and "office" check scenes: the game on the player's progress, never
// saved, starting at the menu (a save with no level played yet gets one played, in memory) and
// opening that screen through the menu's own button once the menu is up.
#pragma once

#include <string>

#include "platform/scene/Component.h"

namespace td {

/// NAME is one of the menu's screens a check scene opens ("skins", "upgrades", "office").
bool IsMenuScene(const std::string& name);

class MenuSceneOpener : public Component {
 public:
  /// BUTTON: the menu button's node under MenuMain's panel ("Skins", "Upgrades", "Office").
  explicit MenuSceneOpener(std::string button) : button_(std::move(button)) {}
  /// For the scene named NAME (IsMenuScene), or nullptr.
  static const char* ButtonFor(const std::string& name);

  /// The progress is kept untouched and the first run goes to the menu.
  void Awake() override;
  /// Presses the button once the menu is up.
  void Update() override;

  bool pressed() const { return pressed_; }

 private:
  std::string button_;
  bool pressed_ = false;
};

}  // namespace td
