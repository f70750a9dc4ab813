/*
 * Prepares a benchmark round: a game scene with its managers, the layer masks of a level, and a
 * square block of towers. The managers come first, since the mask step needs the bomb manager they
 * hand back. The block is made of piece specs on the same layer constants the masks are built
 * from, so a changed constant moves both together.
 */
#include "support/TowerRound.h"

#include <memory>

#include "app/GameScene.h"
#include "control/CameraManager.h"
#include "control/ControlManager.h"
#include "control/HandsLogic.h"
#include "levels/LevelManager.h"
#include "media/AudioManager.h"
#include "media/HapticsManager.h"
#include "media/ParticleManager.h"
#include "platform/render/Material.h"
#include "platform/scene/Node.h"
#include "round/IngameLogic.h"
#include "round/LevelInfo.h"
#include "round/PieceFactory.h"
#include "round/RubbleBudget.h"
#include "round/bombs/BombManager.h"

namespace td::bench {

RoundManagers BuildRoundManagers(Scene& scene) {
  GameSceneConfig config;
  config.repeatableLoads = true;
  config.playerView = false;
  config.media = false;
  config.screens = false;
  config.startUp = false;
  Node& managers = BuildGameScene(scene, config);
  managers.AddComponent<ControlManager>();
  HandsLogic& hands = managers.AddComponent<HandsLogic>();
  managers.AddComponent<CameraManager>();
  managers.AddComponent<AudioManager>();
  managers.AddComponent<ParticleManager>();
  managers.AddComponent<HapticsManager>();
  // Four of these come from static instances dereferenced without a test, so they have to be set
  // by now; only the hands come straight from AddComponent.
  return {*IngameLogic::Instance, *RubbleBudget::Instance, hands, *LevelManager::Instance, *BombManager::Instance};
}

// With layers 8, 9 and 10 the masks are 256 for terrain, 1792 for objects and 1536 for damage,
// which leaves the terrain out. The level's masks are filled first because the bombs are given
// that same set.
void SetRoundLayerMasks(LevelInfo& level, BombManager& bombs) {
  level.masks.layerMaskTerrain = 1u << kTerrainLayer;
  level.masks.layerMaskObject = (1u << kTerrainLayer) | (1u << kObjectLayer) | (1u << kFragmentLayer);
  level.masks.layerMaskDamage = (1u << kObjectLayer) | (1u << kFragmentLayer);
  bombs.SetLayerMasks(level.masks);
}

// Three towers stand at -16, 0 and 16, two at -8 and 8, a single one at 0.
float TowerCoordinate(int index, int towersPerSide) {
  const float offset = (towersPerSide - 1) * kTowerSpacing / 2.0f;
  return index * kTowerSpacing - offset;
}

std::vector<glm::vec3> BuildTowerBlock(Scene& scene, Node& structure, const TowerBlock& block) {
  auto material = std::make_shared<Material>();
  std::vector<glm::vec3> targets;
  for (int tx = 0; tx < block.towersPerSide; ++tx) {
    for (int tz = 0; tz < block.towersPerSide; ++tz) {
      const glm::vec3 base(TowerCoordinate(tx, block.towersPerSide), 0.0f, TowerCoordinate(tz, block.towersPerSide));
      for (int k = 0; k < block.storeys; ++k) {
        // A storey is 9 high, column plus slab: storey 1 starts at 9, with column centres at 13
        // and the slab's at 17.5.
        const float y = k * (kStorey + 1.0f);
        PieceSpec column;
        column.shape.halfExtents = {1.0f, kStorey / 2.0f, 1.0f};
        column.layer = kObjectLayer;
        column.cellLayer = kFragmentLayer;
        column.health = block.health;
        if (block.columnMass > 0.0f) column.mass = block.columnMass;
        for (float x : {-4.0f, 4.0f}) {
          for (float z : {-4.0f, 4.0f}) {
            column.position = base + glm::vec3(x, y + kStorey / 2.0f, z);
            PieceFactory::CreatePiece(scene, &structure, column, material);
            // Only the two columns at z -4 give a target, one half depth from the centre. Two
            // towers a side with three storeys give 24.
            if (z < 0.0f) targets.push_back(column.position + glm::vec3(0.0f, 0.0f, -1.0f));
          }
        }
        PieceSpec slab;
        slab.shape.halfExtents = {5.5f, 0.5f, 5.5f};
        slab.position = base + glm::vec3(0.0f, y + kStorey + 0.5f, 0.0f);
        slab.layer = kObjectLayer;
        slab.cellLayer = kFragmentLayer;
        slab.health = block.health;
        if (block.slabMass > 0.0f) slab.mass = block.slabMass;
        PieceFactory::CreatePiece(scene, &structure, slab, material);
      }
    }
  }
  return targets;
}

}  // namespace td::bench
