/*
 * Runs the world map: it loads the board, opens and closes the map, moves the selection and sells
 * countries. TempCountry is the spot being looked at and cur_country the one that will be played;
 * browsing to a bought country makes it current as well. State changes flow through PrepareMap,
 * which refreshes continents and spots, works out the browsing range and then updates the screen.
 * Closing passes through a loading screen and a delayed return that has the level manager load the
 * current country. A purchase fills the country's three level slots one after another, and the map
 * cannot be closed until they are done.
 */
#include "levels/MapManager.h"

#include <algorithm>

#include "control/CameraFollow.h"
#include "control/CameraManager.h"
#include "control/ControlManager.h"
#include "core/CurrencyManager.h"
#include "core/GameData.h"
#include "core/NumberFormat.h"
#include "core/ResourcePaths.h"
#include "levels/LevelManager.h"
#include "levels/MapBoard.h"
#include "levels/MapContinent.h"
#include "levels/MapCountrySpot.h"
#include "media/AudioManager.h"
#include "meta/DaysManager.h"
#include "platform/anim/Animator.h"
#include "platform/particles/ParticleSystem.h"
#include "platform/render/Camera.h"
#include "platform/render/Light.h"
#include "platform/render/Material.h"
#include "platform/render/RenderSettings.h"
#include "platform/render/Sprite.h"
#include "platform/resources/ContentScene.h"
#include "platform/resources/Resource.h"
#include "platform/resources/ResourceLoader.h"
#include "platform/scene/Node.h"
#include "platform/scene/Scene.h"
#include "platform/system/Assert.h"
#include "platform/system/Localization.h"
#include "platform/system/Log.h"
#include "platform/ui/ActionRegistry.h"
#include "platform/ui/Label.h"
#include "platform/ui/UIImage.h"
#include "platform/ui/WorldLabel.h"
#include "screens/UIAnimation.h"
#include "screens/UIManager.h"

namespace td {
namespace {

/// The current country's pin glows a little.
constexpr float kCurrentGlow = 0.35f;
/// The map's own light: a clear sun from behind the viewer's left shoulder, and a sky-blue fill.
constexpr glm::vec3 kSunDirection{0.35f, -1.0f, 0.55f};
constexpr glm::vec4 kSunColor{0.92f, 0.88f, 0.8f, 1.0f};
constexpr glm::vec4 kAmbientSky{0.4f, 0.46f, 0.56f, 1.0f};
constexpr glm::vec4 kAmbientEquator{0.34f, 0.36f, 0.4f, 1.0f};
constexpr glm::vec4 kAmbientGround{0.22f, 0.22f, 0.24f, 1.0f};

// Falls back to the term itself when there is no localization table.
std::string Term(std::string_view term) {
  Localization* table = Localization::Current();
  return table != nullptr ? table->Get(term) : std::string(term);
}

// Null when the screen, the node at the path or the component is missing, so callers test the
// result before use.
template <class T>
T* Widget(Node* screen, const char* path) {
  if (screen == nullptr) return nullptr;
  Node* node = screen->Find(path);
  return node != nullptr ? node->GetComponent<T>() : nullptr;
}

GameData& State() {
  TD_ASSERT(GameData::data != nullptr);
  return *GameData::data;
}

}  // namespace

MapManager* MapManager::Instance = nullptr;

void MapManager::RegisterActions(ActionRegistry& actions) {
  RegisterAction<&MapManager::HideMap>(actions, "MapManager.HideMap");
  RegisterAction<&MapManager::NextCountrySpot>(actions, "MapManager.NextCountrySpot");
  RegisterAction<&MapManager::PrevCountrySpot>(actions, "MapManager.PrevCountrySpot");
  RegisterAction<&MapManager::UnlockMap>(actions, "MapManager.UnlockMap");
}

void MapManager::Awake() {
  Instance = this;
  // Has to exist before RequestBoard, which keeps a weak reference to it; with nothing to refer
  // to, the loaded board would be ignored.
  life_ = std::make_shared<int>(0);
  Node& light = scene().CreateNode("MapSun", &node());
  // The node stays inactive; the light reaches the view through the camera overrides that
  // LightBoard sets.
  light.SetActive(false);
  light.SetRotation(LookRotation(glm::normalize(kSunDirection)));
  sun_ = &light.AddComponent<Light>();
  sun_->color = kSunColor;
  look_ = std::make_unique<RenderSettings>();
  look_->ambientSkyColor = kAmbientSky;
  look_->ambientEquatorColor = kAmbientEquator;
  look_->ambientGroundColor = kAmbientGround;
  Bind();
  Gather();  // a scene may stand spots under the manager itself; the board's join them when it loads
  RequestBoard();
}

void MapManager::OnDestroy() {
  // The cameras hold plain pointers to the sun and to the settings this manager owns, so they are
  // taken back before those go.
  LightBoard(false);
  // Expires the weak references held by pending callbacks, which then return without touching the
  // manager.
  life_.reset();
  // Cleared only while it still points here, so a newer manager that has registered itself is
  // kept.
  if (Instance == this) Instance = nullptr;
}

// Looks the widgets up once, from Awake. Without a UI manager or the map screen the map still
// works, and the screen's texts are skipped.
void MapManager::Bind() {
  if (UIManager::Instance == nullptr) return;
  const UIAnimation* screen = UIManager::Screen(UIManager::id::GameMap);
  Node* root = screen != nullptr ? &screen->node() : nullptr;
  text_country = Widget<Label>(root, "Panel/Top/Title");
  text_country_reward = Widget<Label>(root, "Panel/Bottom/Reward/Text");
  anim_action = Widget<Animator>(root, "Panel/Bottom/Action");
  img_action = Widget<UIImage>(root, "Panel/Bottom/Action");
  text_action = Widget<Label>(root, "Panel/Bottom/Action/Text");
}

void MapManager::RequestBoard() {
  ResourceLoader* loader = scene().GetSystem<ResourceLoader>();
  if (loader == nullptr) {
    Log::Warning("MapManager: no content loader; the map has no board");
    return;
  }
  std::weak_ptr<int> life = life_;
  loader->Request(paths::kMap, [this, life](std::shared_ptr<const Resource> resource) {
    // Comes before any use of the captured pointer, since the load may complete after the manager
    // is gone.
    if (life.expired()) return;
    const MapData* map = resource != nullptr ? resource->map() : nullptr;
    if (map == nullptr) {
      Log::Warning("MapManager: the world map (%s) is missing or damaged; the map cannot be opened", paths::kMap);
      return;
    }
    OnBoard(*map);
  });
}

// Colours, materials and ids are put in place before PrepareMap, which reads them. The player may
// have opened the map while the content was loading; the board then appears at once, otherwise it
// waits hidden.
void MapManager::OnBoard(const MapData& map) {
  board_ = &MapBoard::Build(scene(), node(), map);
  for (size_t i = 0; i < 2; ++i) {
    colr_continent[i] = ContentScene::ToColor(map.continentColors[i]);
    colr_text[i] = ContentScene::ToColor(map.textColors[i]);
  }
  // Same order as the spot's material index: 0 too dear, 1 affordable, 2 bought, 3 current.
  static constexpr const char* kNames[4] = {"map_spot_dear", "map_spot_affordable", "map_spot_bought",
                                            "map_spot_current"};
  for (size_t i = 0; i < mat_spots.size(); ++i) {
    mat_spots[i] = std::make_shared<Material>(ContentScene::ToColor(map.spotColors[i]), kNames[i]);
  }
  mat_spots[3]->SetFloat("_Emission", kCurrentGlow);
  spr_maps.clear();
  // A continent without a picture still adds a null entry, so the later pictures keep their
  // continent's index.
  for (const MapContinentData& continent : map.continents) spr_maps.push_back(MapBoard::Picture(continent));
  Gather();
  board_->SetActive(isOpened);
  if (isOpened) PrepareMap();
}

// May run again: lists and counts are rebuilt from the tree. An id is a position in the list, and
// the saved unlocks are looked up by it, so reordering the board's content would attach them to
// other places. Two continents with 3 and 2 spots give spot ids 0 to 4.
void MapManager::Gather() {
  continents.clear();
  node().GetComponentsInChildren<MapContinent>(continents, true);
  for (size_t i = 0; i < continents.size(); ++i) {
    continents[i]->SetId(static_cast<int>(i));
    continents[i]->Gather();
    // Reset before the spots are walked below, or a second gathering would add to the old count.
    continents[i]->spotCount = 0;
  }
  spots.clear();
  node().GetComponentsInChildren<MapCountrySpot>(spots, true);
  for (size_t i = 0; i < spots.size(); ++i) {
    MapCountrySpot& spot = *spots[i];
    spot.SetId(static_cast<int>(i));
    spot.Gather();
    if (spot.myContinent != nullptr) ++spot.myContinent->spotCount;
    // The range test comes first, so the level count is asked only for country numbers the game
    // knows.
    spot.hasContent = static_cast<int>(i) < GameData::maxCountries && LevelManager::LevelCount(static_cast<int>(i)) > 0;
    if (!spot.hasContent) {
      Log::Warning("MapManager: the map has a spot for country %zu, which has no levels; it is never shown", i);
    }
  }
}

// The saved selection may lie outside the board's spots; it then reads as -1, which callers treat
// as no selection.
int MapManager::SelectedSpot() const {
  const int selected = State().TempCountry;
  return selected >= 0 && selected < SpotCount() ? selected : -1;
}

glm::vec3 MapManager::SpotPosition() const {
  if (spots.empty()) return node().position();
  // A selection the board does not show falls back to the first country's spot, never to the
  // levels' world far below.
  const int selected = SelectedSpot();
  return spots[static_cast<size_t>(selected >= 0 ? selected : 0)]->node().position();
}

int MapManager::UnlockContinentScore(int id) const {
  if (id < 0 || id >= ContinentCount()) return 0;
  return continents[static_cast<size_t>(id)]->unlock_scores;
}

int MapManager::ContinentSpotCount(int id) const {
  if (id < 0 || id >= ContinentCount()) return 0;
  return continents[static_cast<size_t>(id)]->spotCount;
}

// The cheapest country that can be bought now, whether or not the coins cover it; -1 when none is
// for sale. With 500 bought, 800 and 600 open and 400 on a closed continent, the result is 600.
int MapManager::GetLowestUnlockPrice() const {
  const GameData& state = State();
  int lowest = -1;
  for (const MapCountrySpot* spot : spots) {
    const size_t c = static_cast<size_t>(spot->ID());
    const bool bought = c < state.unlock_countries.size() && state.unlock_countries[c] != 0;
    if (bought || !spot->IsAvailable()) continue;
    if (lowest < 0 || spot->price < lowest) lowest = spot->price;
  }
  return lowest;
}

// State, material and label are those of the last PrepareMap, while affordability and selection
// are worked out now. After a change of coins the two can differ until the board is prepared
// again. An id outside the board gives a default view.
MapManager::SpotView MapManager::View(int id) const {
  SpotView view;
  if (id < 0 || id >= SpotCount()) return view;
  const MapCountrySpot& spot = *spots[static_cast<size_t>(id)];
  view.stat = spot.stat;
  view.price = spot.price;
  view.affordable = spot.stat == CountryStat::locked && State().coins >= spot.price;
  view.selected = SelectedSpot() == id;
  view.material = spot.material;
  view.label = spot.text != nullptr ? spot.text->text() : std::string();
  return view;
}

// ---- Showing and leaving -------------------------------------------------------------------

void MapManager::ShowMap() {
  isOpened = true;
  if (AudioManager::Instance != nullptr) AudioManager::Instance->PlayMapOpen();
  UIManager::ShowUI(UIManager::id::GameMap, false);
  GameData& state = State();
  // Opening starts from the country being played; what was last browsed is forgotten. This
  // precedes PrepareMap and SpotPosition, which both read the selection.
  state.TempCountry = state.cur_country.Get();
  if (board_ != nullptr) {
    board_->SetActive(true);
    if (!effectsBuilt_) {
      // The flag keeps reopening from adding a second set. The effects are built before
      // PrepareMap, so the selected spot can start its sparkle on this first showing.
      effectsBuilt_ = true;
      MapBoard::BuildEffects(scene(), spots);
    }
  }
  PrepareMap();
  if (CameraManager* camera = CameraManager::Instance) {
    camera->GameSceneSmooth(0.0f);
    camera->RestoreGameSceneSmooth();
  }
  CameraFollow::SetSlidingMode(true, SpotPosition());
  LightBoard(true);
  if (ControlManager* input = ControlManager::Instance) {
    input->SetInputID(kMapInputMode);
    input->PauseInput(kInputPause);
  }
}

void MapManager::HideMap() {
  // The map is left once, and not while a purchase is filling its slots under the overlay.
  if (!isOpened || purchasing_) return;
  // Cleared first, so another call during the delay returns at the test above.
  isOpened = false;
  if (AudioManager::Instance != nullptr) AudioManager::Instance->PlayMapClose();
  if (ControlManager* input = ControlManager::Instance) input->SetInputID(kMenuInputMode);
  UIManager::HideUI(UIManager::id::GameMap, false);
  UIManager::ShowUI(UIManager::id::Loading, false);
  // Leaves one return pending: closing again within the delay starts it anew instead of queueing a
  // second.
  CancelInvoke("BackToMenu");
  Invoke("BackToMenu", &MapManager::BackToMenu, kBackToMenuDelay);
}

// The second half of closing, after the delay. The camera goes back to its normal mode, the
// sparkles are emptied, and the board and its lighting are switched off before the level loads.
// The load asks for no save.
void MapManager::BackToMenu() {
  CameraFollow::StopSlidingMode();
  if (CameraManager* camera = CameraManager::Instance) camera->BackRotation();
  CameraFollow::ResetCamera();
  for (MapCountrySpot* spot : spots) {
    if (spot->prt == nullptr) continue;
    spot->prt->Stop(true, ParticleSystem::StopBehavior::stopEmittingAndClear);
    spot->prt->Clear(true);
  }
  if (board_ != nullptr) board_->SetActive(false);
  LightBoard(false);
  // The chosen country's level, behind the loading screen; its completion brings the menu.
  TD_ASSERT(LevelManager::Instance != nullptr);
  LevelManager::Instance->PrepareGame(false);
}

// Takes the overrides back from the cameras lit before in either case, so calling it with true
// again is harmless and picks up a changed set of cameras.
void MapManager::LightBoard(bool own) {
  for (Camera* camera : litCameras_) {
    camera->lightOverride = nullptr;
    camera->settingsOverride = nullptr;
  }
  litCameras_.clear();
  if (!own) return;
  // The game's own view cameras (not the one of the menu's 3D items).
  if (CameraManager* rig = CameraManager::Instance) {
    // Without a camera rig the scene's main camera is used instead.
    for (size_t i = 0; i < rig->Cameras.size() && i < 2; ++i) litCameras_.push_back(rig->Cameras[i]);
  } else if (Camera* main = Camera::Main(scene())) {
    litCameras_.push_back(main);
  }
  for (Camera* camera : litCameras_) {
    camera->lightOverride = sun_;
    camera->settingsOverride = look_.get();
  }
}

// ---- The board and the screen --------------------------------------------------------------

void MapManager::PrepareMap() {
  for (MapContinent* continent : continents) continent->PrepareContinent();
  for (MapCountrySpot* spot : spots) spot->PrepareCountrySpot();
  // The browsing range ends at the first unavailable spot. With spots 0 to 4 shown, 5 hidden and 6
  // shown, it is 5, and spot 6 is reached by a tap but not by the arrows. The spots must be
  // prepared first, as their state is read here.
  country_max = SpotCount();
  for (int i = 0; i < SpotCount(); ++i) {
    if (spots[static_cast<size_t>(i)]->stat == CountryStat::unavailable) {
      country_max = i;
      break;
    }
  }
  RefreshMapInfo();
}

void MapManager::SetAction(const char* state) {
  // Playing a state starts it from its beginning, and the screen is refreshed more often than the
  // state changes; without this test the button's animation would keep restarting.
  if (actionState_ == state) return;
  actionState_ = state;
  if (anim_action != nullptr) anim_action->Play(state, 0, 0.0f);
}

// Fills the screen for the selected spot from the state its last preparation gave it. It also
// changes the game: selecting a bought country makes it the one to play.
void MapManager::RefreshMapInfo() {
  const int id = SelectedSpot();
  if (id < 0) {
    SetAction(kStateHide);
    if (text_country != nullptr) text_country->SetText("");
    if (text_country_reward != nullptr) text_country_reward->SetText("");
    return;
  }
  GameData& state = State();
  const MapCountrySpot& spot = *spots[static_cast<size_t>(id)];
  if (text_country != nullptr) text_country->SetText(spot.country_name);
  if (spot.stat == CountryStat::locked) {
    SetAction(kStateShow);
    if (text_action != nullptr)
      text_action->SetText(Term("Unlock") + "\n" + NumberFormat::UpdateNumber(spot.price) + "<sprite=0>");
    if (text_country_reward != nullptr) text_country_reward->SetText(Term("map_unlock"));
    return;
  }
  SetAction(kStateHide);
  // Only a bought country becomes the one played; a hidden spot is never current.
  if (spot.stat == CountryStat::unavailable) {
    if (text_country_reward != nullptr) text_country_reward->SetText("");
    return;
  }
  // Reached for bought countries alone; the locked and hidden ones have returned above.
  state.cur_country = id;
  const int n = static_cast<size_t>(id) < state.daily_tasks.size() ? state.daily_tasks[static_cast<size_t>(id)] : 0;
  if (n > kDailyTasks - 1) {
    // The day's levels are all won. Without a days manager the time counts as not synced, and the
    // offline text is used.
    const bool synced = DaysManager::Instance != nullptr && DaysManager::Instance->TimeIsSynced();
    scratch_ = Term("time_reward_map") + Term(synced ? "time_tomorrow" : "time_offline");
  } else {
    scratch_ = Term("map_reward");
    const std::string count = "<color=yellow>" + std::to_string(n) + "<color=white>";
    // Replaces each percent sign with the coloured count and goes on after the inserted text. For
    // a count of 0 that text is 28 characters long, so a sign at index 5 makes the search resume
    // at 33.
    for (size_t at = scratch_.find('%'); at != std::string::npos; at = scratch_.find('%', at + count.size())) {
      scratch_.replace(at, 1, count);
    }
  }
  if (text_country_reward != nullptr) text_country_reward->SetText(scratch_);
}

// ---- Browsing ------------------------------------------------------------------------------

void MapManager::Browse(int id) {
  State().TempCountry = id;
  CameraFollow::SetSlidingTarget(SpotPosition());
  // Runs ahead of PrepareMap because it may change cur_country; the pins prepared next then show
  // the new current country. PrepareMap refreshes the screen once more, which changes nothing
  // further.
  RefreshMapInfo();
  PrepareMap();
}

void MapManager::NextCountrySpot() {
  if (country_max <= 0) return;
  // By range, not equality: a range that shrank under the selection still lands in it.
  int next = SelectedSpot() + 1;
  // With a range of 5, spot 4 leads to 5 and so back to 0. No selection gives 0 as well, and so
  // does a spot tapped beyond the range.
  if (next < 0 || next >= country_max) next = 0;
  Browse(next);
}

void MapManager::PrevCountrySpot() {
  if (country_max <= 0) return;
  int previous = SelectedSpot() - 1;
  // With a range of 5, spot 0 gives -1 and wraps to 4; no selection gives -2 and also ends at 4.
  if (previous < 0 || previous >= country_max) previous = country_max - 1;
  Browse(previous);
}

// Checks the spot itself rather than the arrows' range, so an open spot that lies behind a closed
// one can still be chosen.
void MapManager::SelectCountrySpot(int id) {
  if (id < 0 || id >= SpotCount() || !spots[static_cast<size_t>(id)]->IsAvailable()) return;
  Browse(id);
}

// ---- Buying --------------------------------------------------------------------------------

void MapManager::UnlockMap() {
  if (AudioManager::Instance != nullptr) AudioManager::Instance->PlayInterface(kBuySound);
  const int id = SelectedSpot();
  // Pays once: nothing for a spot that is not for sale, nor while a purchase is filling its slots.
  if (purchasing_ || id < 0 || spots[static_cast<size_t>(id)]->stat != CountryStat::locked) return;
  TD_ASSERT(CurrencyManager::Instance != nullptr);
  // The country is marked as bought in the callback, not here, so a refused payment leaves it
  // locked.
  CurrencyManager::Instance->TryDeductCoins(spots[static_cast<size_t>(id)]->price, [this] { UnlockSuccess(); });
}

void MapManager::UnlockSuccess() {
  const int id = SelectedSpot();
  if (id < 0) return;
  purchasing_ = true;
  // Remembered apart from the selection, so the slots are filled for the country that was paid
  // for.
  purchasedCountry_ = id;
  UIManager::ShowUI(UIManager::id::Overlay, false);
  GameData& state = State();
  state.unlock_countries[static_cast<size_t>(id)] = 1;
  state.unlock_countriesChanged = true;
  // Set together with the unlock before PrepareMap, so the pin goes straight from for sale to
  // current.
  state.cur_country = id;
  PrepareMap();
  countryBought.Raise(id, spots[static_cast<size_t>(id)]->price);
  // The step below adds one before using it, so the first slot filled is 0.
  updateLvlStackID = -1;
  UnlockSuccessIDsUpdate();
}

// Calls itself through the level manager's callback: slots 0, 1 and 2 get their level ids in turn,
// and the fourth entry, at 3, ends the purchase. The callback may come at once or after a load, so
// nothing may follow the request in this function. Were a callback not to come, the overlay would
// stay up and the map could not be closed.
void MapManager::UnlockSuccessIDsUpdate() {
  ++updateLvlStackID;
  if (updateLvlStackID <= 2) {
    TD_ASSERT(LevelManager::Instance != nullptr);
    std::weak_ptr<int> life = life_;
    LevelManager::Instance->CalculateNewLevelID(purchasedCountry_, updateLvlStackID, [this, life] {
      if (!life.expired()) UnlockSuccessIDsUpdate();
    });
    return;
  }
  UIManager::HideUI(UIManager::id::Overlay, false);
  // Cleared before the event is raised, so a listener may already close the map.
  purchasing_ = false;
  countrySlotsFilled.Raise(purchasedCountry_);
}

}  // namespace td
