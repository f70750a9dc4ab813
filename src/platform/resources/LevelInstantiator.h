// LevelInstantiator: builds scene nodes from decoded content. A level: its root, the building
// (one node a piece with its mesh, kinematic body and box or convex collider; its cells under
// an inactive "Cells" child, each with mesh, body and collider), props, barrels, liquid blobs,
// figure spots, kill zones (trigger boxes) and the camera path's points. A level's static mesh
// and a country's scenery become static meshes with static colliders on their layers.
// The round's own components (pieces, cells, hazards) go on these nodes afterwards.
#pragma once

#include <array>
#include <memory>
#include <vector>

#include "platform/resources/ResourceData.h"

namespace td {

class Material;
class Node;
class PhysicsWorld;
class RenderSettings;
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

/// One shared material a break sound kind (glass is see-through); vertex colours carry the look.
using ContentMaterials = std::array<std::shared_ptr<Material>, kMaterialCount>;

class LevelInstantiator {
 public:
  static ContentMaterials MakeMaterials();

  /// Builds LEVEL under PARENT (a root when null). LAYERS names the layers nodes go on.
  static LevelNodes InstantiateLevel(Scene& scene, const LevelData& level, const LayerTable& layers,
                                     const ContentMaterials& materials, Node* parent);
  static Node& InstantiateLevelMesh(Scene& scene, const LevelMeshData& mesh, const ContentMaterials& materials,
                                    Node* parent);
  static Node& InstantiateWorld(Scene& scene, const WorldData& world, const ContentMaterials& materials, Node* parent);

  /// The country's sky, ambient colours and fog into SETTINGS.
  static void ApplyWorldLook(const WorldData& world, RenderSettings& settings);
  /// The content's collision matrix into the physics world.
  static void ApplyLayers(const LayerTable& layers, PhysicsWorld& world);
};

}  // namespace td
