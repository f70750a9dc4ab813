// A round scene with real physics and the bomb pools, a throw anchor at a fixed pose and the
// level manager's masks set as the content sets them, plus small test doubles of surfaces and
// damageable things.
#pragma once

#include <vector>

#include "platform/physics/BoxCollider.h"
#include "platform/scene/Node.h"
#include "round/IDamageable.h"
#include "round/IPlaceble.h"
#include "round/StructureFixture.h"
#include "round/bombs/Bomb.h"

namespace td::test {

/// A sticky surface with a chosen speed that may refuse bombs.
class FakeSurface : public Component, public IPlaceble {
 public:
  float Velocity() override { return speed; }
  bool AddBomb(IBomb* bomb) override {
    ++offers;
    if (!accept) return false;
    bombs.push_back(bomb);
    return true;
  }
  void ClearBombs() override {
    for (IBomb* bomb : bombs) bomb->DropBomb();
    bombs.clear();
  }
  float speed = 0.0f;
  bool accept = true;
  int offers = 0;
  std::vector<IBomb*> bombs;
};

/// Records every hit it takes.
class FakeTarget : public Component, public IDamageable {
 public:
  void Damage(float value) override { hits.push_back(value); }
  std::vector<float> hits;
};

class BombScene : public StructureScene {
 public:
  /// The throw anchor: 40 units in front of the origin, at storey height, facing +z.
  static constexpr glm::vec3 kAnchor{0.0f, 6.0f, -40.0f};

  explicit BombScene(std::vector<BombManager::BombInfo> stacks = {{BombManager::BombType::gen, 3, 0}},
                     uint64_t seed = 1)
      : StructureScene(seed) {
    level->masks.layerMaskPutBomb = (1u << kTerrainLayer) | (1u << kObjectLayer);
    level->masks.layerMaskDamage = 1u << kObjectLayer;
    bombManager->SetLayerMasks(level->masks);  // bombs set off without a round too
    anchor = &scene.CreateNode("BombAnchor");
    anchor->SetPosition(kAnchor);
    for (Node*& slot : hands->bombThrowTransforms) slot = anchor;
    level->LevelBombs = std::move(stacks);
  }

  /// Starts the round on the level as the game does, and lets the structure go live.
  void BeginRound() {
    level->PrepareLevelObject();
    level->scale_tar = 1.0f;  // shown, as the level manager leaves it
    bombManager->ResetBombs();
    ingame->BeginIngame();
    Simulate(1.3f);  // live after 1 s, supports found 0.15 s later
  }

  /// Throws the current stack's next bomb at the world point AT.
  void ThrowAt(const glm::vec3& at) { bombManager->SetBomb(at - bombManager->BombThrowStartPos()); }

  template <class T>
  T& PoolBomb(BombManager::BombType kind, int slot) {
    T* bomb = dynamic_cast<T*>(bombManager->PoolBomb(static_cast<int>(kind), slot));
    EXPECT_NE(bomb, nullptr);
    return *bomb;
  }

  /// A static box on the object layer carrying COMPONENT, centred at CENTER.
  template <class T>
  T& Fixture(const glm::vec3& center, const glm::vec3& half) {
    Node& node = scene.CreateNode("fixture");
    node.SetLayer(kObjectLayer);
    node.SetPosition(center);
    node.AddComponent<BoxCollider>(half * 2.0f);
    return node.AddComponent<T>();
  }

  /// A wall of box pieces three across and STOREYS high, 4 x 4 x 2 each, across the throw
  /// line; a few health points each (the bottom row's is tripled as the round starts), so one
  /// bomb of any kind breaks some.
  void BuildWall(int storeys) {
    // On a plinth: a fixed box on the object layer, as a building stands on its pavement. (Pieces
    // standing right on the terrain currently let a body rolling along the ground pass through.)
    PieceFactory::CreateStaticBox(scene, nullptr, {0.0f, 0.5f, 0.0f}, {8.0f, 0.5f, 3.0f}, kObjectLayer);
    for (int storey = 0; storey < storeys; ++storey) {
      for (float x : {-4.0f, 0.0f, 4.0f}) {
        PieceSpec spec;
        spec.position = {x, 3.0f + 4.0f * static_cast<float>(storey), 0.0f};
        spec.shape.halfExtents = {2.0f, 2.0f, 1.0f};
        spec.health = 6.0f;
        spec.mass = 40.0f;  // heavy as masonry: a bomb rolling against it does not shove it aside
        spec.layer = kObjectLayer;
        PieceFactory::CreatePiece(scene, structure, spec, material);
      }
    }
  }

  Node* anchor = nullptr;
};

}  // namespace td::test
