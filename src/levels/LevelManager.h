// LevelManager: the level in play and the layer masks every ray cast and overlap uses.
// Loading levels by resource path and choosing level ids grow here with level loading; for
// now it holds what the round needs: the current level root, the masks and the load request.
#pragma once

#include <cstdint>
#include <functional>

#include "platform/scene/Component.h"

namespace td {

class LevelInfo;

class LevelManager : public Component {
 public:
  /// The live level manager of the game scene, or nullptr. Main thread only.
  static LevelManager* Instance;

  void Awake() override;
  void OnDestroy() override;

  /// Called once a new level id is stored: no arguments, no result.
  using NewIDAddedCallBack = std::function<void()>;

  /// Loads the level of the stack slot now shown (a hidden level has finished sliding out).
  void LoadLevel();
  /// Loads the current country and its level slots (requests counted until level loading).
  void PrepareGame(bool saveDataOnLoad) {
    ++prepareGameRequests;
    saveOnceLoaded = saveDataOnLoad;
  }
  /// The next / previous of the country's three level slots (requests counted).
  void NextStack() { ++stackRequests; }
  void PrevStack() { --stackRequests; }
  /// Chooses a new level id for SLOT of COUNTRY and calls CALLBACK once it is stored; until
  /// level loading, the callback is kept for whoever completes the request.
  void CalculateNewLevelID(int country, int slot, NewIDAddedCallBack callBack) {
    (void)country;
    (void)slot;
    idAddedCallBack = std::move(callBack);
  }
  NewIDAddedCallBack idAddedCallBack;
  int prepareGameRequests = 0;
  int stackRequests = 0;
  bool saveOnceLoaded = false;

  /// Root of the level in play; not owned (the level's nodes own it). nullptr between levels.
  LevelInfo* CurLvlInfo = nullptr;

  // Layer masks, set in the scene from the content's layer table.
  uint32_t layerMaskPutBomb = 0;
  uint32_t layerMaskObject = 0;
  uint32_t layerMaskTerrain = 0;
  uint32_t layerMaskDamage = 0;
  uint32_t layerMenuItem = 0;
  uint32_t layerDetonator = 0;

  /// LoadLevel requests so far (what level loading will act on).
  int loadLevelRequests = 0;
};

}  // namespace td
