// A round scene with real physics: a ground on the terrain layer and helpers that build
// small structures of breakable pieces and bring them live as a round would.
#pragma once

#include <memory>

#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/Material.h"
#include "round/ObjectBreak.h"
#include "round/ObjectBreakCells.h"
#include "round/PieceFactory.h"
#include "round/RoundFixture.h"
#include "round/RubbleBudget.h"

namespace td::test {

class StructureScene : public RoundScene {
 public:
  explicit StructureScene(uint64_t seed = 1) : RoundScene(seed, true) {
    world = scene.GetSystem<PhysicsWorld>();
    budget = RubbleBudget::Instance;  // the game scene's own
    material = std::make_shared<Material>();
    MakeLevel();
    // The ground: top face at y = 0.
    PieceFactory::CreateStaticBox(scene, nullptr, glm::vec3(0.0f, -1.0f, 0.0f), glm::vec3(200.0f, 1.0f, 200.0f),
                                  kTerrainLayer);
  }

  /// A box piece of HALF size centred at CENTER, inside the level's structure.
  ObjectBreak& Box(const glm::vec3& center, const glm::vec3& half, float health = 100.0f, bool meshCollider = false) {
    PieceSpec spec;
    spec.position = center;
    spec.shape.halfExtents = half;
    spec.health = health;
    spec.meshCollider = meshCollider;
    spec.layer = kObjectLayer;
    return PieceFactory::CreatePiece(scene, structure, spec, material);
  }

  /// Prepares the level, shows it at full size and lets its objects go live and check supports.
  void GoLive() {
    level->PrepareLevelObject();
    level->scale_tar = 1.0f;
    level->Begin();
    level->BeginGo();
    Simulate(0.2f);  // the support checks run 0.15 s after activation
  }

  PhysicsWorld* world;
  RubbleBudget* budget;
  std::shared_ptr<Material> material;
};

}  // namespace td::test
