// The round benchmarks' scene parts: the game's own scene for a round on a hand-built level, the
// level's layer masks, and a square block of towers (four columns and a slab a storey) built as
// pieces into the level's structure.
#pragma once

#include <glm/vec3.hpp>
#include <vector>

namespace td {
class BombManager;
class HandsLogic;
class LevelInfo;
class IngameLogic;
class LevelManager;
class Node;
class RubbleBudget;
class Scene;
}  // namespace td

namespace td::bench {

constexpr int kTerrainLayer = 8;
constexpr int kObjectLayer = 9;
constexpr int kFragmentLayer = 10;
constexpr float kStorey = 8.0f;         ///< column height; a slab of 1 lies on top
constexpr float kTowerSpacing = 16.0f;  ///< between tower centres

struct RoundManagers {
  IngameLogic& ingame;
  RubbleBudget& budget;
  HandsLogic& hands;
  LevelManager& levels;
  BombManager& bombs;
};

/// The game's own scene (the one builder) in SCENE, for a round on a level the benchmark builds:
/// without screens, the player's view or media, as the round tests build it (their colliders and
/// effect seeds would change what the block does), with bare hands, touch input, camera, sound,
/// effect and haptics managers standing in. The game state lives in the storage directory set.
RoundManagers BuildRoundManagers(Scene& scene);

/// Terrain, object and damage masks over the layers above, on LEVEL and the bomb manager.
void SetRoundLayerMasks(LevelInfo& level, BombManager& bombs);

struct TowerBlock {
  int towersPerSide = 1;
  int storeys = 1;
  float health = 100.0f;                     ///< of each column and slab
  float columnMass = 0.0f, slabMass = 0.0f;  ///< 0 keeps the pieces' default mass
};

/// X (or z) of the centre of the INDEX-th tower along a side of a block of TOWERS_PER_SIDE
/// towers a side, centred on the origin.
float TowerCoordinate(int index, int towersPerSide);

/// Builds BLOCK into STRUCTURE. Returns a point just in front (-z) of each front column, in
/// the order they were built: throw targets.
std::vector<glm::vec3> BuildTowerBlock(Scene& scene, Node& structure, const TowerBlock& block);

}  // namespace td::bench
