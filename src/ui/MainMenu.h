// MainMenu: the hub between levels. It brings the world back to the menu view, waits for the
// current country's level slots to load, and then shows the menu with its play button and the
// buttons to the shop, skins, upgrades, world map, offices and settings; the very first level
// starts at once without the menu. Quitting the game saves every value.
#pragma once

#include "platform/scene/Component.h"

namespace td {

class ActionRegistry;

class MainMenu : public Component {
 public:
  /// The live menu of the game scene, or nullptr. Main thread only.
  static MainMenu* Instance;

  static constexpr float kFogDistance = 1900.0f;
  static constexpr float kCameraDistance = 2048.0f;
  static constexpr float kMenuOffsetSpeed = 2.0f;
  static constexpr int kSelectSound = 3;
  static constexpr int kBackSound = 2;
  static constexpr int kMenuInputMode = 3;

  /// The menu's button actions ("MainMenu.SelectPlay" ...), registered before layouts load.
  static void RegisterActions(ActionRegistry& actions);

  void Awake() override;
  void OnDestroy() override;

  /// Back to the menu: the world view, then the country's level slots load; the menu shows
  /// when loading reports back through ShowDone.
  void ShowMenu();
  /// Level loading has finished: the first level ever starts at once, else the menu shows.
  void ShowDone();
  /// The menu screens and the HUD.
  void ShowMenuHud();

  void SelectPlay();
  void SelectShop();
  void SelectSkins();
  void SelectUpgrades();
  void SelectMap();
  void SelectOffice();
  void SelectSettings();
  void NextStack();
  void PrevStack();

  /// The program quits: a forced save of every value. False when the save failed.
  bool OnApplicationQuit();

  /// Set while the world returns to the menu and the level loads: play is ignored.
  bool blockStart = false;
  int roundsStarted = 0;  ///< rounds started from the menu or at the first run
  int menuHudShows = 0;   ///< times the menu screens and HUD were shown

 private:
  enum class Feature { shop, skins, map };
  /// A feature the game does not have yet: the press is heard and the menu stays as it is.
  void SelectFeature(Feature feature);
  /// The menu's screens and the HUD make way for a feature's screen, with the stars counter.
  void OpenFeatureScreen();
  void StartRound();
  /// The menu's fog and sky, over whatever the country's load set.
  void ShowMenuEnvironment();
};

}  // namespace td
