// A round scene with real physics, the figure catalogue and helpers that place barrels, blobs
// and figures in the level's structure and bring them live as a round would.
#pragma once

#include "round/Barrel.h"
#include "round/HazardFactory.h"
#include "round/Humanoid.h"
#include "round/HumanoidSkins.h"
#include "round/Liquid.h"
#include "round/StructureFixture.h"

namespace td::test {

class HazardScene : public StructureScene {
 public:
  explicit HazardScene(uint64_t seed = 1) : StructureScene(seed) {
    skins = HumanoidSkins::Instance;  // the game scene's own figure catalogue
    level->masks.layerMaskDamage = ~(1u << kTerrainLayer);
  }

  Barrel& AddBarrel(const glm::vec3& at, float health = 10.0f) {
    BarrelSpec spec;
    spec.position = at;
    spec.health = health;
    spec.layer = kBarrelLayer;
    return HazardFactory::CreateBarrel(scene, structure, spec, material);
  }
  Liquid& AddLiquid(const glm::vec3& at) {
    LiquidSpec spec;
    spec.position = at;
    spec.layer = kBarrelLayer;
    return HazardFactory::CreateLiquid(scene, structure, spec, material);
  }
  Humanoid& AddFigure(const glm::vec3& at, float health = 50.0f) {
    FigureSpec spec;
    spec.position = at;
    spec.health = health;
    spec.layer = kFigureLayer;
    return HazardFactory::CreateFigure(scene, structure, spec);
  }

  /// Gathers the level's objects, shows it at full size and lets them go live.
  void Live() {
    level->PrepareLevelObject();
    level->scale_tar = 1.0f;
    level->Begin();
    level->BeginGo();
  }

  static constexpr int kBarrelLayer = 12;
  static constexpr int kFigureLayer = 13;
  HumanoidSkins* skins;
};

}  // namespace td::test
