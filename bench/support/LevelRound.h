// The content benchmarks' level parts: the largest level of a built content tree with its
// country's ground, its mesh and the layer table, read straight from the files; a generated
// level of several copies of one side by side; and a round scene built on it as the round check
// scene builds its own (the round's managers, the camera rig, drawing on the null back end), with
// the level built by the game's level builder and shown.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/physics/PhysicsSettings.h"
#include "platform/resources/ResourceData.h"

namespace td {
class LevelInfo;
class LevelManager;
class ObjectBreak;
class PhysicsWorld;
class RenderSystem;
class RubbleBudget;
class Scene;
}  // namespace td

namespace td::bench {

struct LevelContent {
  std::string root;  ///< the content tree it was read from (its sounds and effects are the game's)
  int country = -1;
  int level = -1;
  LevelData data;
  WorldData world;     ///< the country's ground (empty when it could not be read)
  LevelMeshData mesh;  ///< the level's plinth and fixtures (empty when it could not be read)
  LayerTable layers;
  /// Centres the mesh's colliders are placed at: one copy per entry (a generated level has several).
  std::vector<glm::vec3> meshCopies{glm::vec3(0.0f)};
};

/// The level with the most pieces under CONTENT, with its ground, mesh and layers; country -1
/// when there is none.
LevelContent LoadLargestLevel(const std::string& content);

/// SOURCE copied COPIESPERSIDE x COPIESPERSIDE times on a square grid, each copy standing clear of
/// its neighbours by GAP units: a level COPIESPERSIDE^2 times as large, with the same pieces,
/// cells and hulls.
LevelContent TiledLevel(const LevelContent& source, int copiesPerSide, float gap);

/// A round scene in SCENE on CONTENT: the null renderer, a physics world with SETTINGS, the
/// round's managers and the camera rig, the ground and mesh, the level built and shown. Steps the
/// scene until the level has slid in; the round is not started.
struct LevelRound {
  PhysicsWorld& world;
  LevelManager& levels;
  LevelInfo& info;
  RubbleBudget& budget;
  RenderSystem& render;
  /// Wall milliseconds of the physics so far (its steps with everything around them, and the
  /// interpolated poses), kept by two systems placed around the physics world.
  const double& physicsMs;
};
LevelRound BuildLevelRound(Scene& scene, const LevelContent& content, const PhysicsSettings& settings);

/// Pieces standing on the ground (their support check found the terrain), once the level is live,
/// into OUT (cleared first; reserve it to allocate nothing).
void GroundPieces(const LevelInfo& info, std::vector<ObjectBreak*>& out);

}  // namespace td::bench
