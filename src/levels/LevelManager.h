// LevelManager: the country scenery and the level that stand in the scene, loaded by resource
// path through the asynchronous loader (country -> level -> level mesh -> completion), the
// three level slots of a country and the choice of the level id that refills a slot.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/ResourcePaths.h"
#include "platform/resources/ContentScene.h"
#include "platform/resources/ResourceData.h"
#include "platform/scene/Component.h"
#include "platform/scene/Event.h"

namespace td {

class IResetable;
class LevelBuilder;
class LevelInfo;
class LevelTransform;
class Node;
class ResourceLoader;
struct Resource;

/// Loading. Every step is the completion of one asynchronous request, on the main thread; the
/// handler of one makes the next request. A newer request of a kind supersedes a pending one,
/// whose late completion is ignored, and a completion that arrives after the manager is gone
/// touches nothing. The layer table ("Config/layers") is read once before the first country;
/// it sets the six layer masks and the physics collision matrix.
///
/// Choices this manager makes where the game's rules leave them open, so that the game always
/// goes on with a playable level and nothing the player earned is lost:
/// - A level whose mesh is missing is played without it (after "LEVEL MESH IS EMPTY: ...").
/// - A level that is missing falls back to its country's level 0; when that is missing too, to
///   "Levels/cntr00/lvl0"; when even that is missing the load completes without a level.
/// - A country number outside the game's 30 is taken as country 0; a slot number outside 0 to 2
///   as slot 0 (both with a warning, both stored).
/// - A level id calculation gives up after 32 candidates ("LEVEL ATTEMPT IS OUT"), or at once
///   when every id of the country is in a slot or needs a locked bomb kind (the random search
///   would never end), or when the country has no level count. It then keeps the slot's id when
///   that is a level of the country no other slot shows; otherwise it stores the lowest id that
///   no other slot shows (one not yet won first), or 0 for a country without a level count.
///   Either way it calls the callback, so the screen waiting for it goes on.
/// - A calculation asked for while another runs waits for it and then runs, in order.
/// - A candidate's bomb list is read from the loaded country, which names each of its levels'
///   bombs, so the choice loads nothing and is made at once; for another country's level (or
///   content without that table) from the level's decoded content, never from an instantiated
///   copy: building a whole level with its bodies only to read that list would cost a full level
///   load and put its colliders in the world.
/// - A level id is taken as already there only when the slot's level stands in that slot, so two
///   slots showing the same id still get their own instance.
class LevelManager : public Component {
 public:
  /// The caller's notification that the new id is stored: no arguments, no result.
  using NewIDAddedCallBack = std::function<void()>;

  /// The live level manager of the game scene, or nullptr. Main thread only.
  static LevelManager* Instance;

  static constexpr int kSlotCount = 3;
  /// Seconds from a completed load to ShowLevelStack.
  static constexpr float kShowDelay = 0.25f;
  /// Candidates one level id calculation may check before it gives up.
  static constexpr int kMaxLevelIdAttempts = 32;
  static constexpr const char* kLayersPath = paths::kLayers;

  /// One kind of pending asynchronous load.
  struct ResourceRequest {
    std::string path;      ///< the path asked for last
    bool pending = false;  ///< asked for, not completed and still wanted
    int ticket = 0;        ///< requests made so far; a completion for an older one is ignored
  };

  LevelManager();
  ~LevelManager() override;

  void Awake() override;
  void OnDestroy() override;

  /// Loads the current country and its current slot's level; SAVEDATAONLOAD saves the game state
  /// once the level is shown.
  void PrepareGame(bool saveDataOnLoad);
  void LoadCountry();
  /// What a load of the layer table does with it: the masks handed to touch input, the hands
  /// and the physics world, and the level builder made on them.
  void UseLayers(const LayerTable& table);
  /// What a country's load does with its world before it shows a level (the layers first): the
  /// ground built, the country's look applied, its levels' bombs kept. WORLD may be nullptr.
  void UseCountry(int country, const WorldData* world);
  /// Loads the current slot's level of the loaded country (also called by a level whose hide
  /// animation has ended).
  void LoadLevel();
  void LoadLevelMesh();
  void LoadingCompleted();
  /// The next / previous of the country's three slots, with the overlay up until it is shown.
  void NextStack();
  void PrevStack();
  /// Shows the loaded level, hands it to the camera and drops the loading screen or overlay,
  /// then reports it (levelStackShown).
  void ShowLevelStack();
  /// ShowLevelStack has shown the level: true after a change of slot, false after a load the
  /// menu asked for (PrepareGame), which it is now done with; saveOnceLoaded says whether
  /// that load asked for a save.
  Event<bool> levelStackShown;
  /// Reset on every resettable object under the manager.
  void ResetLevel();
  /// The loaded country's sky, ambient light and fog into the render settings (the round's
  /// look; the menu shows its own). Nothing before a country has loaded.
  void ApplyCountryLook();
  /// Makes LEVEL the one shown (CurLvlInfo) and hands it to the round and the HUD; loading does
  /// this for every level it completes. nullptr: none.
  void SetCurrentLevel(LevelInfo* level);
  /// The next LoadLevel reloads even an unchanged level.
  void ResetLoadedLevelID() { loaded_lvl_id = -1; }
  /// Chooses a new level id for slot STACKID of country COUNTRYID, stores it in cur_lvl_ids and
  /// then calls CALLBACK: at once for the loaded country, else once the candidates have loaded.
  void CalculateNewLevelID(int countryID, int stackID, NewIDAddedCallBack callBack);
  /// The lowest open id that is not locked, else a random one that is not locked; -1 when every
  /// id of tempCountry is locked.
  int GetNewLvlID();
  bool IsLvlIdLocked(int id) const;
  void CheckLvlBombsUnlock();
  void NewLevelIDCalculated();
  void EndLevel() {}

  /// Level ids of COUNTRY (0 to the count - 1); 0 for a country with no entry in the table.
  static int LevelCount(int country);
  /// "Worlds/world" + NN, "Levels/cntr" + NN + "/lvl" + K.
  static std::string CountryPath(int country);
  static std::string LevelPath(int country, int level);

  // Layer masks from the content's layer table (until it is read: what the scene set).
  uint32_t layerMaskPutBomb = 0;
  uint32_t layerMaskObject = 0;
  uint32_t layerMaskTerrain = 0;
  uint32_t layerMaskDamage = 0;
  uint32_t layerMenuItem = 0;
  uint32_t layerDetonator = 0;

  /// The three slot anchors (the manager's LevelTransform children in hierarchy order); not owned.
  std::vector<LevelTransform*> levelTransforms;
  /// The instantiated scenery, levels and level meshes; owned by the scene, under the manager.
  Node* obj_cur_country = nullptr;
  std::array<Node*, kSlotCount> obj_cur_level{};
  std::array<Node*, kSlotCount> obj_cur_level_mesh{};

  ResourceRequest resourceRequestCountry, resourceRequestLvl, resourceRequestLvlMesh, resourceRequestCheckLvl;

  int loaded_country = -1;
  int loaded_lvl_id = -1;
  int loading_stack_id = -1;
  int loaded_stack_id = -1;
  /// Every resettable object under the manager, gathered after each load; not owned.
  std::vector<IResetable*> resetables;
  /// Root of the level in play; not owned (the level's nodes own it). nullptr between levels.
  LevelInfo* CurLvlInfo = nullptr;
  bool saveOnceLoaded = false;
  bool stackFrw = true;
  bool stackChanged = false;

  // The level id calculation.
  int tempCountry = 0;
  int tempStack = 0;
  int tempLevel = -1;
  std::vector<int> noBombUnlockLvls;  ///< ids rejected in this calculation for a locked bomb kind
  int newLevelIdAttempt = 0;
  NewIDAddedCallBack idAddedCallBack;

  /// LoadLevel calls so far.
  int loadLevelRequests = 0;
  /// ShowLevelStack calls so far.
  int levelShows = 0;

 private:
  struct PendingCalculation {
    int country;
    int stack;
    NewIDAddedCallBack callBack;
  };

  ResourceLoader* Loader();
  /// Asks for PATH on behalf of REQUEST; HANDLER runs on completion unless superseded or the
  /// manager is gone.
  void Request(ResourceRequest& request, const std::string& path,
               void (LevelManager::*handler)(std::shared_ptr<const Resource>, const std::string&));
  void RequestLayers();
  void OnLayers(std::shared_ptr<const Resource> resource, const std::string& path);
  void OnCountry(std::shared_ptr<const Resource> resource, const std::string& path);
  void OnLevel(std::shared_ptr<const Resource> resource, const std::string& path);
  void OnLevelMesh(std::shared_ptr<const Resource> resource, const std::string& path);
  void OnCheckLevel(std::shared_ptr<const Resource> resource, const std::string& path);
  /// The candidate tempLevel with BOMBS: taken when every kind is unlocked, else the next one.
  void CheckCandidateBombs(const std::vector<BombStackData>& bombs);
  /// A pending request of this kind is no longer wanted: its completion will be ignored.
  static void Cancel(ResourceRequest& request) { request.pending = false; }
  /// Drops decoded content no one holds. Run as a zero-delay call: a completion still holds the
  /// resource it was handed, so releasing from inside it would keep that one.
  void ReleaseUnusedResources();
  void GatherLevelTransforms();
  Node& SlotAnchor(int slot);
  void DestroyLevels();
  void ChangeStack(bool forward);
  void StartCalculation(int countryID, int stackID, NewIDAddedCallBack callBack);
  /// Stores a fallback id for the slot and finishes the calculation (see the class comment).
  void GiveUpCalculation();
  void FinishCalculation();
  /// The slot of the loaded country shown now, clamped into 0..2.
  int CurrentSlot();

  std::shared_ptr<int> life_;             ///< completions hold it weakly: expired once the manager is gone
  std::optional<WorldLook> countryLook_;  ///< the loaded country's, made when it loaded
  std::unique_ptr<LevelBuilder> builder_;
  LayerTable layers_;
  bool layersRead_ = false;
  bool layersPending_ = false;
  bool calculating_ = false;
  std::deque<PendingCalculation> waitingCalculations_;
  /// The loaded country's bomb list of each level, by level id (from its world).
  std::vector<std::vector<BombStackData>> countryBombs_;
};

}  // namespace td
