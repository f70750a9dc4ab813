#include "levels/LevelManager.h"

#include <algorithm>
#include <cstdio>

#include "control/CameraFollow.h"
#include "control/CameraManager.h"
#include "control/ControlManager.h"
#include "control/HandsLogic.h"
#include "core/GameData.h"
#include "core/ResourcePaths.h"
#include "core/StaticValues.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/RenderSystem.h"
#include "platform/resources/ContentScene.h"
#include "platform/resources/Resource.h"
#include "platform/resources/ResourceLoader.h"
#include "platform/scene/Node.h"
#include "platform/scene/Scene.h"
#include "platform/system/Log.h"
#include "round/IResetable.h"
#include "round/IngameLogic.h"
#include "round/LevelBuilder.h"
#include "round/LevelInfo.h"
#include "round/LevelTransform.h"
#include "round/bombs/BombManager.h"
#include "screens/GameHUD.h"
#include "screens/UIManager.h"

namespace td {

LevelManager* LevelManager::Instance = nullptr;

namespace {

// The level every country falls back to, and the country whose scenery stands in for a missing one.
constexpr int kFallbackLevel = 0;
constexpr int kFallbackCountry = 0;
// Resettable objects under the manager: the level root, hazards and scenery pieces of one level.
constexpr size_t kResetablesReserve = 256;

bool ValidCountry(int country) { return country >= 0 && country < GameData::maxCountries; }

}  // namespace

LevelManager::LevelManager() : life_(std::make_shared<int>(0)) {}

LevelManager::~LevelManager() = default;

void LevelManager::Awake() {
  Instance = this;
  noBombUnlockLvls.reserve(static_cast<size_t>(GameData::levelCountPerCountry));
  resetables.reserve(kResetablesReserve);
  GatherLevelTransforms();
}

void LevelManager::OnDestroy() {
  if (Instance == this) Instance = nullptr;
  life_.reset();
  // The levels are nodes under the manager's own and go with it, their events with them.
  SetCurrentLevel(nullptr);
}

int LevelManager::LevelCount(int country) {
  if (country < 0 || country >= static_cast<int>(StaticValues::CountryLevelMax.size())) return 0;
  // lvls_done has a fixed number of columns; no id beyond them can be recorded as won.
  return std::min(StaticValues::CountryLevelMax[static_cast<size_t>(country)], GameData::levelCountPerCountry);
}

std::string LevelManager::CountryPath(int country) { return paths::Country(country); }

std::string LevelManager::LevelPath(int country, int level) { return paths::Level(country, level); }

ResourceLoader* LevelManager::Loader() {
  ResourceLoader* loader = scene().GetSystem<ResourceLoader>();
  if (loader == nullptr) Log::Warning("LevelManager: the scene has no resource loader; nothing is loaded");
  return loader;
}

void LevelManager::Request(ResourceRequest& request, const std::string& path,
                           void (LevelManager::*handler)(std::shared_ptr<const Resource>, const std::string&)) {
  ResourceLoader* loader = Loader();
  if (loader == nullptr) return;
  request.path = path;
  request.pending = true;
  const int ticket = ++request.ticket;
  std::weak_ptr<int> life = life_;
  ResourceRequest* slot = &request;
  loader->Request(path, [this, life, slot, ticket, handler, path](std::shared_ptr<const Resource> resource) {
    // Gone, superseded by a newer request, or no longer wanted.
    if (life.expired() || slot->ticket != ticket || !slot->pending) return;
    slot->pending = false;
    (this->*handler)(std::move(resource), path);
  });
}

void LevelManager::GatherLevelTransforms() {
  levelTransforms.clear();
  node().GetComponentsInChildren<LevelTransform>(levelTransforms, true);
  if (static_cast<int>(levelTransforms.size()) > kSlotCount) levelTransforms.resize(kSlotCount);
}

Node& LevelManager::SlotAnchor(int slot) {
  if (static_cast<int>(levelTransforms.size()) < kSlotCount) GatherLevelTransforms();
  while (static_cast<int>(levelTransforms.size()) < kSlotCount) {
    // The scene is meant to hold the three anchors; without them a level still needs a place.
    const int missing = static_cast<int>(levelTransforms.size());
    Log::Warning("LevelManager: no anchor for level slot %d under '%s'; one is made at the manager's origin", missing,
                 node().name().c_str());
    char name[24];
    std::snprintf(name, sizeof(name), "LevelStack%d", missing);
    levelTransforms.push_back(&scene().CreateNode(name, &node()).AddComponent<LevelTransform>());
  }
  return levelTransforms[static_cast<size_t>(std::clamp(slot, 0, kSlotCount - 1))]->node();
}

// ---- Loading -------------------------------------------------------------------------------

void LevelManager::PrepareGame(bool saveDataOnLoad) {
  saveOnceLoaded = saveDataOnLoad;
  LoadCountry();
}

void LevelManager::RequestLayers() {
  if (layersPending_) return;
  ResourceLoader* loader = Loader();
  if (loader == nullptr) return;
  layersPending_ = true;
  std::weak_ptr<int> life = life_;
  loader->Request(kLayersPath, [this, life](std::shared_ptr<const Resource> resource) {
    if (life.expired()) return;
    OnLayers(std::move(resource), kLayersPath);
  });
}

void LevelManager::OnLayers(std::shared_ptr<const Resource> resource, const std::string& path) {
  layersPending_ = false;
  if (resource != nullptr && resource->layers() != nullptr) {
    UseLayers(*resource->layers());
  } else {
    layersRead_ = true;
    Log::Warning("LevelManager: no layer table at %s; the masks stay as the scene set them", path.c_str());
    builder_ = std::make_unique<LevelBuilder>(layers_);
  }
  LoadCountry();
}

void LevelManager::UseLayers(const LayerTable& table) {
  layersRead_ = true;
  layers_ = table;
  layerMaskPutBomb = layers_.layerMaskPutBomb;
  layerMaskObject = layers_.layerMaskObject;
  layerMaskTerrain = layers_.layerMaskTerrain;
  layerMaskDamage = layers_.layerMaskDamage;
  layerMenuItem = layers_.layerMenuItem;
  layerDetonator = layers_.layerDetonator;
  // Touch input picks the detonator and the menu items with them; the hands' detonator goes
  // on the content's detonator layer, which those picks cast against.
  if (ControlManager::Instance != nullptr) {
    ControlManager::Instance->SetLayerMasks(LayerMasks{layerMaskPutBomb, layerMaskObject, layerMaskTerrain,
                                                       layerMaskDamage, layerMenuItem, layerDetonator});
  }
  if (HandsLogic* hands = HandsLogic::Instance; hands != nullptr && hands->rend_detonator != nullptr) {
    for (int layer = 0; layer < kLayerCount; ++layer) {
      if ((layerDetonator >> layer) & 1u) {
        hands->rend_detonator->node().SetLayer(layer);
        break;
      }
    }
  }
  if (PhysicsWorld* physics = scene().GetSystem<PhysicsWorld>()) ContentScene::ApplyLayers(layers_, *physics);
  builder_ = std::make_unique<LevelBuilder>(layers_);
}

void LevelManager::LoadCountry() {
  stackFrw = true;
  stackChanged = false;
  GameData* data = GameData::data;
  if (data == nullptr) {
    Log::Warning("LevelManager: no game state; nothing to load");
    return;
  }
  if (!layersRead_) {
    // The levels are built on the content's layers: read them first, then come back here.
    RequestLayers();
    return;
  }
  if (!ValidCountry(data->cur_country) || LevelCount(data->cur_country) == 0) {
    // A country without levels is never played (a save from a game with more of them).
    Log::Warning("LevelManager: country %d has no levels; country %d is loaded", data->cur_country.Get(),
                 kFallbackCountry);
    data->cur_country = kFallbackCountry;
  }
  if (loaded_country == data->cur_country) {
    Cancel(resourceRequestCountry);  // a country load still on its way is no longer wanted
    LoadLevel();
    return;
  }
  loaded_lvl_id = -1;
  // The level and mesh of the old country are no longer wanted either.
  Cancel(resourceRequestLvl);
  Cancel(resourceRequestLvlMesh);
  Request(resourceRequestCountry, CountryPath(data->cur_country), &LevelManager::OnCountry);
}

void LevelManager::OnCountry(std::shared_ptr<const Resource> resource, const std::string& path) {
  GameData* data = GameData::data;
  if (data == nullptr) return;
  const WorldData* world = resource != nullptr ? resource->world() : nullptr;
  if (world == nullptr) {
    Log::Warning("COUNTRY IS EMPTY: %s", path.c_str());
    const std::string fallback = CountryPath(kFallbackCountry);
    if (path != fallback) {
      Request(resourceRequestCountry, fallback, &LevelManager::OnCountry);
      return;
    }
    // Not even the fallback scenery: the levels still stand on their own meshes.
  }
  UseCountry(data->cur_country, world);
  LoadLevel();
}

void LevelManager::UseCountry(int country, const WorldData* world) {
  if (obj_cur_country != nullptr) {
    scene().DestroyImmediate(*obj_cur_country);
    obj_cur_country = nullptr;
  }
  countryBombs_.clear();
  if (world != nullptr) {
    countryBombs_ = world->levelBombs;
    obj_cur_country = &builder_->BuildStatic(scene(), world->mesh, world->colliders, &node(), "World");
    countryLook_ = ContentScene::MakeWorldLook(*world);
    ApplyCountryLook();
  }
  loaded_country = country;
}

void LevelManager::ApplyCountryLook() {
  RenderSystem* render = scene().GetSystem<RenderSystem>();
  if (render != nullptr && countryLook_) ContentScene::ApplyWorldLook(*countryLook_, render->settings());
}

int LevelManager::CurrentSlot() {
  GameData& data = *GameData::data;
  int& slot = data.cur_stack_id[static_cast<size_t>(loaded_country)];
  if (slot < 0 || slot >= kSlotCount) {
    Log::Warning("LevelManager: country %d shows slot %d, which does not exist; slot 0 is shown", loaded_country, slot);
    slot = 0;
    data.cur_stack_idChanged = true;
  }
  return slot;
}

void LevelManager::LoadLevel() {
  ++loadLevelRequests;
  GameData* data = GameData::data;
  if (data == nullptr) {
    Log::Warning("LevelManager: no game state; no level to load");
    return;
  }
  // The country's completion loads the level itself, with the slot current by then.
  if (resourceRequestCountry.pending || layersPending_) return;
  if (loaded_country < 0) {
    LoadCountry();
    return;
  }
  loading_stack_id = CurrentSlot();
  const int id = data->cur_lvl_ids(loaded_country, loading_stack_id);
  if (loaded_lvl_id == id && obj_cur_level[static_cast<size_t>(loading_stack_id)] != nullptr) {
    // Back to the level that stands: one still loading for another slot must not replace it.
    Cancel(resourceRequestLvl);
    Cancel(resourceRequestLvlMesh);
    loading_stack_id = -1;
    LoadingCompleted();
    return;
  }
  Cancel(resourceRequestLvlMesh);  // a mesh for the level being replaced is no longer wanted
  Request(resourceRequestLvl, LevelPath(loaded_country, id), &LevelManager::OnLevel);
}

void LevelManager::DestroyLevels() {
  // Only one level is ever instantiated; it goes, mesh first, before the next is built.
  for (int slot = 0; slot < kSlotCount; ++slot) {
    Node*& mesh = obj_cur_level_mesh[static_cast<size_t>(slot)];
    Node*& level = obj_cur_level[static_cast<size_t>(slot)];
    if (mesh != nullptr) scene().DestroyImmediate(*mesh);
    if (level != nullptr) scene().DestroyImmediate(*level);
    mesh = nullptr;
    level = nullptr;
  }
  SetCurrentLevel(nullptr);
  resetables.clear();
}

void LevelManager::SetCurrentLevel(LevelInfo* level) {
  // The level shown, once it has slid out, makes room for the next. (A level that goes is
  // destroyed with its event, so the one before is not touched here.)
  if (level != nullptr && level != CurLvlInfo) level->hidden.Connect<&LevelManager::LoadLevel>(this);
  CurLvlInfo = level;
  // The round plays the level shown and the HUD shows its bombs; both are handed it here.
  if (IngameLogic::Instance != nullptr) IngameLogic::Instance->SetCurrentLevel(level);
  if (GameHUD::Instance != nullptr) GameHUD::Instance->SetLevelBombs(level != nullptr ? &level->LevelBombs : nullptr);
}

void LevelManager::OnLevel(std::shared_ptr<const Resource> resource, const std::string& path) {
  GameData* data = GameData::data;
  if (data == nullptr || loaded_country < 0 || loading_stack_id < 0) return;
  const LevelData* level = resource != nullptr ? resource->level() : nullptr;
  if (level == nullptr) {
    Log::Warning("LEVEL IS EMPTY: %s", path.c_str());
    const std::string own = LevelPath(loaded_country, kFallbackLevel);
    const std::string last = LevelPath(kFallbackCountry, kFallbackLevel);
    if (path == last) {
      Log::Warning("LevelManager: no level could be loaded for country %d; the menu goes on without one",
                   loaded_country);
      DestroyLevels();
      loaded_lvl_id = -1;
      loading_stack_id = -1;
      LoadingCompleted();
      return;
    }
    data->cur_lvl_ids(loaded_country, loading_stack_id) = kFallbackLevel;
    data->cur_lvl_idsChanged = true;
    Request(resourceRequestLvl, path == own ? last : own, &LevelManager::OnLevel);
    return;
  }
  DestroyLevels();
  LevelInfo& info = builder_->Build(scene(), *level, &SlotAnchor(loading_stack_id));
  obj_cur_level[static_cast<size_t>(loading_stack_id)] = &info.node();
  LoadLevelMesh();
}

void LevelManager::LoadLevelMesh() {
  if (loading_stack_id < 0) return;
  // The mesh belongs to the level that was loaded, which may be a fallback's.
  Request(resourceRequestLvlMesh, resourceRequestLvl.path + "_mesh", &LevelManager::OnLevelMesh);
}

void LevelManager::OnLevelMesh(std::shared_ptr<const Resource> resource, const std::string& path) {
  GameData* data = GameData::data;
  if (data == nullptr || loaded_country < 0 || loading_stack_id < 0) return;
  Node* level = obj_cur_level[static_cast<size_t>(loading_stack_id)];
  const LevelMeshData* mesh = resource != nullptr ? resource->levelMesh() : nullptr;
  if (mesh == nullptr) {
    // Played without its plinth and fixtures: better than no level at all.
    Log::Warning("LEVEL MESH IS EMPTY: %s", path.substr(0, path.size() - 5).c_str());
  } else if (level != nullptr) {
    obj_cur_level_mesh[static_cast<size_t>(loading_stack_id)] =
        &builder_->BuildStatic(scene(), mesh->mesh, mesh->colliders, level, "LevelMesh");
  }
  loaded_lvl_id = data->cur_lvl_ids(loaded_country, loading_stack_id);
  loaded_stack_id = loading_stack_id;
  loading_stack_id = -1;
  LoadingCompleted();
}

void LevelManager::LoadingCompleted() {
  // There is no collector to force; dropping the decoded content no one holds is the whole of it.
  Invoke("ReleaseUnusedResources", &LevelManager::ReleaseUnusedResources, 0.0f);
  LevelInfo* shown = nullptr;
  if (GameData::data != nullptr && loaded_country >= 0) {
    const int slot = CurrentSlot();
    if (Node* level = obj_cur_level[static_cast<size_t>(slot)]) shown = level->GetComponentInChildren<LevelInfo>(true);
  }
  SetCurrentLevel(shown);
  resetables.clear();
  node().GetComponentsInChildren<IResetable>(resetables, true);
  if (CurLvlInfo != nullptr) CurLvlInfo->PrepareLevelObject();
  ResetLevel();
  CancelInvoke("ShowLevelStack");
  Invoke("ShowLevelStack", &LevelManager::ShowLevelStack, kShowDelay);
}

void LevelManager::ShowLevelStack() {
  ++levelShows;
  if (CurLvlInfo != nullptr) {
    CurLvlInfo->Show(stackFrw);
    CameraFollow::SetHeight(CurLvlInfo->LevelHeight());
    CameraFollow::SetSplineFollow(CurLvlInfo->spline);
    if (CameraManager::Instance != nullptr)
      CameraManager::Instance->FrameStructure(CurLvlInfo->structureMin, CurLvlInfo->structureMax);
  }
  if (GameHUD::Instance != nullptr) {
    GameHUD::Instance->UpdateBombs();
    GameHUD::Instance->UpdateSlot();
  }
  if (BombManager::Instance != nullptr) BombManager::Instance->ResetBombs();
  const bool changedSlot = stackChanged;
  if (stackChanged) {
    stackChanged = false;
    if (UIManager::Instance != nullptr) UIManager::HideUI(UIManager::id::Overlay, false);
  } else {
    if (UIManager::Instance != nullptr) UIManager::HideUI(UIManager::id::Loading, false);
  }
  // The menu is told it is done (when this was its load) and the save point asked for runs.
  levelStackShown.Raise(changedSlot);
}

void LevelManager::ResetLevel() {
  for (IResetable* resetable : resetables) resetable->Reset();
  if (BombManager::Instance != nullptr) BombManager::Instance->ResetBombs();
}

// ---- Slots ---------------------------------------------------------------------------------

void LevelManager::ChangeStack(bool forward) {
  GameData* data = GameData::data;
  if (data == nullptr || loaded_country < 0) {
    Log::Warning("LevelManager: no country is loaded; the slot stays");
    return;
  }
  stackFrw = forward;
  stackChanged = true;
  const int slot = CurrentSlot();
  data->cur_stack_id[static_cast<size_t>(loaded_country)] = (slot + (forward ? 1 : kSlotCount - 1)) % kSlotCount;
  data->cur_stack_idChanged = true;
  if (UIManager::Instance != nullptr) UIManager::ShowUI(UIManager::id::Overlay, false);
  if (CurLvlInfo != nullptr) {
    CurLvlInfo->Hide(forward);  // its hide animation ends in LoadLevel
  } else {
    LoadLevel();  // nothing to slide out: load the new slot's level now
  }
}

void LevelManager::NextStack() { ChangeStack(true); }

void LevelManager::PrevStack() { ChangeStack(false); }

// ---- New level ids -------------------------------------------------------------------------

void LevelManager::CalculateNewLevelID(int countryID, int stackID, NewIDAddedCallBack callBack) {
  if (calculating_) {
    waitingCalculations_.push_back({countryID, stackID, std::move(callBack)});
    return;
  }
  StartCalculation(countryID, stackID, std::move(callBack));
}

void LevelManager::StartCalculation(int countryID, int stackID, NewIDAddedCallBack callBack) {
  idAddedCallBack = std::move(callBack);
  newLevelIdAttempt = 0;
  tempCountry = countryID;
  tempStack = stackID;
  noBombUnlockLvls.clear();
  if (GameData::data == nullptr || !ValidCountry(countryID) || stackID < 0 || stackID >= kSlotCount) {
    Log::Warning("LevelManager: no level id can be stored for slot %d of country %d", stackID, countryID);
    FinishCalculation();
    return;
  }
  calculating_ = true;
  if (LevelCount(countryID) == 0) {
    Log::Warning("LevelManager: country %02d has no level count; its slot %d gets level %d", countryID, stackID,
                 kFallbackLevel);
    GiveUpCalculation();
    return;
  }
  tempLevel = GetNewLvlID();
  CheckLvlBombsUnlock();
}

bool LevelManager::IsLvlIdLocked(int id) const {
  if (std::find(noBombUnlockLvls.begin(), noBombUnlockLvls.end(), id) != noBombUnlockLvls.end()) return true;
  if (GameData::data == nullptr || !ValidCountry(tempCountry)) return true;
  for (int slot = 0; slot < kSlotCount; ++slot) {
    if (GameData::data->cur_lvl_ids(tempCountry, slot) == id) return true;
  }
  return false;
}

int LevelManager::GetNewLvlID() {
  const int count = LevelCount(tempCountry);
  if (GameData::data == nullptr || count == 0) return -1;
  const Grid<int>& done = GameData::data->lvls_done;
  int unlocked = 0;
  for (int id = 0; id < count; ++id) {
    if (IsLvlIdLocked(id)) continue;
    if (done(tempCountry, id) == 0) return id;
    ++unlocked;
  }
  // The country is completed: any id that is not locked, at random. Without one the draw would
  // never end.
  if (unlocked == 0) return -1;
  Random& random = scene().random();
  for (;;) {
    const int id = random.Range(0, count);
    if (!IsLvlIdLocked(id)) return id;
  }
}

void LevelManager::CheckLvlBombsUnlock() {
  if (tempLevel < 0) {
    Log::Warning("LevelManager: every level of country %02d is in a slot or needs a locked bomb kind", tempCountry);
    GiveUpCalculation();
    return;
  }
  ++newLevelIdAttempt;
  if (newLevelIdAttempt > kMaxLevelIdAttempts) {
    Log::Warning("LEVEL ATTEMPT IS OUT");
    GiveUpCalculation();
    return;
  }
  // The loaded country names its levels' bombs: the candidate is checked at once, with no load
  // (a level's results choose the next id, and their frames allocate nothing). Content without
  // that table, or another country's level, is loaded to read its list.
  if (tempCountry == loaded_country && tempLevel < static_cast<int>(countryBombs_.size())) {
    CheckCandidateBombs(countryBombs_[static_cast<size_t>(tempLevel)]);
    return;
  }
  Request(resourceRequestCheckLvl, LevelPath(tempCountry, tempLevel), &LevelManager::OnCheckLevel);
}

void LevelManager::CheckCandidateBombs(const std::vector<BombStackData>& bombs) {
  const GameData& data = *GameData::data;
  for (const BombStackData& stack : bombs) {
    // Kinds without an unlock entry (the bonus bomb, or damage) need no unlock; the level
    // builder skips kinds it does not know.
    if (stack.bombType < 0 || stack.bombType >= static_cast<int>(data.unlock_bombs.size())) continue;
    if (data.unlock_bombs[static_cast<size_t>(stack.bombType)] == 0) {
      noBombUnlockLvls.push_back(tempLevel);
      tempLevel = GetNewLvlID();
      CheckLvlBombsUnlock();
      return;
    }
  }
  NewLevelIDCalculated();
}

void LevelManager::OnCheckLevel(std::shared_ptr<const Resource> resource, const std::string& path) {
  GameData* data = GameData::data;
  if (data == nullptr) return;
  const LevelData* level = resource != nullptr ? resource->level() : nullptr;
  if (level == nullptr) {
    Log::Warning("LEVEL TEMP IS EMPTY: %s", path.c_str());
    const std::string fallback = LevelPath(tempCountry, kFallbackLevel);
    if (path != fallback) {
      // The missing id stays the candidate; level 0's bombs stand in for its own.
      Request(resourceRequestCheckLvl, fallback, &LevelManager::OnCheckLevel);
      return;
    }
    NewLevelIDCalculated();  // no bombs to check at all
    return;
  }
  CheckCandidateBombs(level->bombs);
}

void LevelManager::NewLevelIDCalculated() {
  GameData& data = *GameData::data;
  data.cur_lvl_ids(tempCountry, tempStack) = tempLevel;
  data.cur_lvl_idsChanged = true;
  FinishCalculation();
}

void LevelManager::GiveUpCalculation() {
  GameData& data = *GameData::data;
  const int count = LevelCount(tempCountry);
  auto shownElsewhere = [&](int id) {
    for (int slot = 0; slot < kSlotCount; ++slot) {
      if (slot != tempStack && data.cur_lvl_ids(tempCountry, slot) == id) return true;
    }
    return false;
  };
  int chosen = data.cur_lvl_ids(tempCountry, tempStack);
  if (chosen < 0 || chosen >= count || shownElsewhere(chosen)) {
    chosen = -1;
    for (int pass = 0; pass < 2 && chosen < 0; ++pass) {
      for (int id = 0; id < count; ++id) {
        if (shownElsewhere(id) || (pass == 0 && data.lvls_done(tempCountry, id) != 0)) continue;
        chosen = id;
        break;
      }
    }
    if (chosen < 0) chosen = kFallbackLevel;
  }
  Log::Warning("LevelManager: slot %d of country %02d gets level %d", tempStack, tempCountry, chosen);
  tempLevel = chosen;
  NewLevelIDCalculated();
}

void LevelManager::FinishCalculation() {
  calculating_ = false;
  NewIDAddedCallBack callBack = std::move(idAddedCallBack);
  idAddedCallBack = nullptr;
  if (callBack) callBack();
  // The callback may have started the next calculation itself; otherwise the next waiting one.
  if (!calculating_ && !waitingCalculations_.empty()) {
    PendingCalculation next = std::move(waitingCalculations_.front());
    waitingCalculations_.pop_front();
    StartCalculation(next.country, next.stack, std::move(next.callBack));
  }
  if (!calculating_) Invoke("ReleaseUnusedResources", &LevelManager::ReleaseUnusedResources, 0.0f);
}

void LevelManager::ReleaseUnusedResources() {
  if (ResourceLoader* loader = scene().GetSystem<ResourceLoader>()) loader->ReleaseUnused();
}

}  // namespace td
