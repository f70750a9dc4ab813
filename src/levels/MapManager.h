// MapManager: the world map. A flat board of continents, each holding country spots, that the
// player opens from the menu: browse the spots with the arrows or by tapping them, buy a
// country with coins, and select a bought one to make it the country whose levels are played.
// Continents open with stars (the unlock announcements decide when); each bought country's
// label tells the levels won there today, out of 3.
//
// The board is content ("Map/board"), loaded when the manager wakes and put together under its
// node; the continents and spots are found among the manager's children once it stands (a
// spot's index is its country id), and the board is shown only while the map is open, in a
// light of its own (a clear midday sun), whatever the weather the menu shows.
//
// Choices where the game's rules leave room or would go wrong:
// - A spot whose country has no levels (no level count) is never shown, bought or made current.
// - The lowest price is the lowest among the countries still to buy on open continents; -1
//   when there is none (nothing is announced then).
// - Browsing wraps by range, so a browsable range that shrank under the selection still lands
//   on a spot in it.
// - A purchase pays once: buying a spot that is not for sale, or again while a purchase fills
//   its level slots, does nothing.
#pragma once

#include <array>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>
#include <memory>
#include <string>
#include <vector>

#include "platform/render/RenderSettings.h"
#include "platform/resources/ResourceData.h"
#include "platform/scene/Component.h"
#include "platform/scene/Event.h"

namespace td {

class ActionRegistry;
class Animator;
class Camera;
class Light;
class Label;
class MapContinent;
class MapCountrySpot;
class Material;
class Node;
class Sprite;
class UIImage;

class MapManager : public Component {
 public:
  /// The live map of the game scene, or nullptr. Main thread only.
  static MapManager* Instance;

  /// A spot's state.
  enum class CountryStat : int {
    active = 0,       ///< bought and the current country
    non_active = 1,   ///< bought, not current
    locked = 2,       ///< on an open continent, not yet bought
    unavailable = 3,  ///< its continent is closed (or its country has no levels): hidden
  };

  static constexpr int kMapInputMode = 1;
  static constexpr int kMenuInputMode = 3;
  static constexpr float kInputPause = 0.25f;      ///< seconds of blocked input on opening the map
  static constexpr float kBackToMenuDelay = 0.5f;  ///< seconds of the loading screen before the load
  static constexpr int kBuySound = 0;
  static constexpr int kDailyTasks = 3;  ///< levels a day that fill a country's progress
  static constexpr const char* kStateShow = "show";
  static constexpr const char* kStateHide = "hide";

  /// Country ID was bought for PRICE coins: to be saved now.
  Event<int, int> countryBought;
  /// The bought country's three level slots are filled and the overlay has gone.
  Event<int> countrySlotsFilled;

  /// The screen's button actions ("MapManager.HideMap" ...), registered before layouts load.
  static void RegisterActions(ActionRegistry& actions);

  /// Finds the screen's widgets and asks for the board.
  void Awake() override;
  void OnDestroy() override;

  void ShowMap();
  /// The back button: the loading screen, then the chosen country's level loads into the menu.
  void HideMap();
  void NextCountrySpot();
  void PrevCountrySpot();
  /// A tap on an available spot: it becomes the selected one.
  void SelectCountrySpot(int id);
  /// The buy button: pays the selected spot's price in coins when they cover it.
  void UnlockMap();
  void UnlockSuccess();
  /// Fills the next of the bought country's slots; past the third, the overlay goes.
  void UnlockSuccessIDsUpdate();
  /// Redraws the whole board and the screen (also after a continent has been opened).
  void PrepareMap();
  /// Redraws the screen for the selected spot; a bought one becomes the current country.
  void RefreshMapInfo();
  /// The second half of leaving: out of the sliding view, the current country's level loads.
  void BackToMenu();

  /// World position of the selected spot (the origin without a board).
  glm::vec3 SpotPosition() const;
  /// Stars continent ID opens at (0 for one the board does not have).
  int UnlockContinentScore(int id) const;
  /// The lowest price among the countries still to buy on open continents; -1 when none is left.
  int GetLowestUnlockPrice() const;

  /// The board is standing (its content has loaded).
  bool isBuilt() const { return board_ != nullptr; }
  int ContinentCount() const { return static_cast<int>(continents.size()); }
  int SpotCount() const { return static_cast<int>(spots.size()); }
  /// Countries standing on continent ID (0 for one the board does not have).
  int ContinentSpotCount(int id) const;
  bool IsOpened() const { return isOpened; }
  /// A purchase is filling its country's level slots.
  bool isPurchasing() const { return purchasing_; }
  /// The selected spot: TempCountry, within the board.
  int SelectedSpot() const;

  /// What one spot shows, as a player reads it (the tests and the bot read it).
  struct SpotView {
    CountryStat stat = CountryStat::unavailable;
    int price = 0;
    bool affordable = false;  ///< to buy and the coins cover its price
    bool selected = false;
    int material = 0;  ///< its pin's: 0 too dear, 1 affordable, 2 bought, 3 current
    std::string label;
  };
  SpotView View(int id) const;
  /// What the screen shows: the selected spot's name, its reward line, whether the buy panel is
  /// up and what it says.
  const std::string& actionState() const { return actionState_; }

  /// Continents and spots among the children in hierarchy order; not owned.
  std::vector<MapContinent*> continents;
  std::vector<MapCountrySpot*> spots;
  /// The land's tints: 0 closed, 1 open; spot labels: 0 normal, 1 selected (from the board).
  std::array<glm::vec4, 2> colr_continent{glm::vec4(0.5f, 0.5f, 0.5f, 1.0f), glm::vec4(1.0f)};
  std::array<glm::vec4, 2> colr_text{glm::vec4(1.0f), glm::vec4(1.0f, 0.85f, 0.25f, 1.0f)};
  /// Pin materials: 0 too dear, 1 affordable, 2 bought, 3 current.
  std::array<std::shared_ptr<Material>, 4> mat_spots{};
  /// The continents' pictures for their unlock announcements (nullptr until the board loads).
  std::vector<std::shared_ptr<Sprite>> spr_maps;

  // Widgets of the screen GameMap (not owned; nullptr when the scene has no screens).
  Animator* anim_action = nullptr;
  UIImage* img_action = nullptr;
  Label* text_action = nullptr;
  Label* text_country = nullptr;
  Label* text_country_reward = nullptr;

  /// Spots that can be browsed: from spot 0 up to the first unavailable one.
  int country_max = 1;
  /// The level slot being filled after a purchase.
  int updateLvlStackID = -1;
  bool isOpened = false;

 private:
  void Bind();
  void RequestBoard();
  void OnBoard(const MapData& map);
  /// The continents and spots among the children, each given its id.
  void Gather();
  void SetAction(const char* state);
  /// The selection moved to ID: the camera glides there and everything is redrawn.
  void Browse(int id);

  /// The game's cameras light the board with the map's own sun and ambient while it is open.
  void LightBoard(bool own);

  Node* board_ = nullptr;  ///< under the manager's node; owned by the scene
  Light* sun_ = nullptr;   ///< on an inactive node: never the scene's sun
  std::unique_ptr<RenderSettings> look_;
  std::vector<Camera*> litCameras_;  ///< the cameras lit with them now; not owned
  bool effectsBuilt_ = false;
  bool purchasing_ = false;
  int purchasedCountry_ = -1;
  std::shared_ptr<int> life_;  ///< the content's completion holds it weakly
  std::string actionState_ = kStateHide;
  std::string scratch_;
};

}  // namespace td
