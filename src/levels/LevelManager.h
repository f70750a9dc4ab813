// LevelManager: the level in play and the layer masks every ray cast and overlap uses.
// Loading levels by resource path and choosing level ids grow here with level loading; for
// now it holds what the round needs: the current level root, the masks and the load request.
#pragma once

#include <cstdint>

#include "platform/scene/Component.h"

namespace td {

class LevelInfo;

class LevelManager : public Component {
 public:
  /// The live level manager of the game scene, or nullptr. Main thread only.
  static LevelManager* Instance;

  void Awake() override;
  void OnDestroy() override;

  /// Loads the level of the stack slot now shown (a hidden level has finished sliding out).
  void LoadLevel();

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
