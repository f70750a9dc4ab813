// LevelInstantiator: builds scene nodes from decoded content: a level's root with the building
// (one node a piece, its cells under an inactive "Cells" child), props, barrels, liquid blobs,
// figure spots, kill zones and camera path; a level's static mesh; a country's scenery.
// Nodes carry their poses and physics layers; the game's components go on them afterwards.
#pragma once

#include <vector>

#include "platform/resources/ResourceData.h"

namespace td {

class Node;
class Scene;

/// The nodes of one instantiated level, for the code that adds the game's components.
struct LevelNodes {
  Node* root = nullptr;      ///< named after the level ("lvl17")
  Node* building = nullptr;  ///< the part that is moved and scaled when the level is shown
  std::vector<Node*> pieces;      ///< in LevelData::pieces order
  std::vector<Node*> cellGroups;  ///< per piece: the inactive group holding its cells
  std::vector<Node*> cells;       ///< in LevelData::cells order
  std::vector<Node*> props, barrels, liquids, figures, killZones;
  Node* cameraPath = nullptr;  ///< its children are the path's control points, in order
};

class LevelInstantiator {
 public:
  /// Builds LEVEL under PARENT (a root when null). LAYERS names the layers nodes go on.
  static LevelNodes InstantiateLevel(Scene& scene, const LevelData& level, const LayerTable& layers, Node* parent);
  static Node& InstantiateLevelMesh(Scene& scene, const LevelMeshData& mesh, const LayerTable& layers, Node* parent);
  static Node& InstantiateWorld(Scene& scene, const WorldData& world, const LayerTable& layers, Node* parent);
};

}  // namespace td
