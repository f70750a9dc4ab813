#include "platform/resources/LevelInstantiator.h"

#include <string>

#include "platform/scene/Scene.h"

namespace td {
namespace {

int LayerOf(const LayerTable& layers, const char* name) {
  const int layer = layers.Find(name);
  return layer < 0 ? 0 : layer;
}

Node& Child(Scene& scene, Node& parent, const std::string& name, int layer, const glm::vec3& position,
            const glm::quat& rotation = glm::quat(1, 0, 0, 0)) {
  Node& node = scene.CreateNode(name, &parent);
  node.SetLayer(layer);
  node.SetLocalPose(position, rotation);
  return node;
}

}  // namespace

LevelNodes LevelInstantiator::InstantiateLevel(Scene& scene, const LevelData& level, const LayerTable& layers,
                                               Node* parent) {
  LevelNodes out;
  out.root = &scene.CreateNode("lvl" + std::to_string(level.level), parent);
  out.building = &scene.CreateNode("Building", out.root);
  const int objects = LayerOf(layers, "objects"), fragments = LayerOf(layers, "fragments");
  out.pieces.reserve(level.pieces.size());
  out.cellGroups.reserve(level.pieces.size());
  out.cells.reserve(level.cells.size());
  for (size_t i = 0; i < level.pieces.size(); ++i) {
    const PieceData& piece = level.pieces[i];
    Node& node = Child(scene, *out.building, "piece" + std::to_string(i), objects, piece.position, piece.rotation);
    Node& group = scene.CreateNode("Cells", &node);
    for (uint32_t c = piece.firstCell; c < piece.firstCell + piece.cellCount; ++c) {
      out.cells.push_back(&Child(scene, group, "cell" + std::to_string(c), fragments, level.cells[c].position));
    }
    group.SetActive(false);  // a whole piece hides its cells
    out.pieces.push_back(&node);
    out.cellGroups.push_back(&group);
  }
  Node& props = scene.CreateNode("Props", out.root);
  for (size_t i = 0; i < level.props.size(); ++i) {
    out.props.push_back(&Child(scene, props, "prop" + std::to_string(i), LayerOf(layers, "props"),
                               level.props[i].position, level.props[i].rotation));
  }
  Node& barrels = scene.CreateNode("Barrels", out.root);
  for (size_t i = 0; i < level.barrels.size(); ++i) {
    out.barrels.push_back(
        &Child(scene, barrels, "barrel" + std::to_string(i), LayerOf(layers, "barrels"), level.barrels[i].position));
  }
  Node& liquids = scene.CreateNode("Liquids", out.root);
  for (size_t i = 0; i < level.liquids.size(); ++i) {
    out.liquids.push_back(
        &Child(scene, liquids, "liquid" + std::to_string(i), LayerOf(layers, "props"), level.liquids[i].position));
  }
  Node& figures = scene.CreateNode("Figures", out.root);
  for (size_t i = 0; i < level.figures.size(); ++i) {
    const FigureSpotData& spot = level.figures[i];
    out.figures.push_back(&Child(scene, figures, "figure" + std::to_string(i), LayerOf(layers, "figures"),
                                 spot.position, glm::angleAxis(glm::radians(spot.heading), glm::vec3(0, 1, 0))));
  }
  for (size_t i = 0; i < level.killZones.size(); ++i) {
    out.killZones.push_back(
        &Child(scene, *out.root, "KillZone" + std::to_string(i), LayerOf(layers, "zones"), level.killZones[i].center));
  }
  out.cameraPath = &scene.CreateNode("CameraPath", out.root);
  for (size_t i = 0; i < level.cameraPath.size(); ++i) {
    Child(scene, *out.cameraPath, "point" + std::to_string(i), 0, level.cameraPath[i]);
  }
  return out;
}

Node& LevelInstantiator::InstantiateLevelMesh(Scene& scene, const LevelMeshData& mesh, const LayerTable& layers,
                                              Node* parent) {
  Node& root = scene.CreateNode("StaticMesh", parent);
  for (size_t i = 0; i < mesh.colliders.size(); ++i) {
    const StaticBoxData& box = mesh.colliders[i];
    Child(scene, root, "collider" + std::to_string(i), box.layer, box.center, box.rotation);
  }
  (void)layers;
  return root;
}

Node& LevelInstantiator::InstantiateWorld(Scene& scene, const WorldData& world, const LayerTable& layers, Node* parent) {
  Node& root = scene.CreateNode("world" + std::string(world.country < 10 ? "0" : "") + std::to_string(world.country), parent);
  for (size_t i = 0; i < world.colliders.size(); ++i) {
    const StaticBoxData& box = world.colliders[i];
    Child(scene, root, "ground" + std::to_string(i), box.layer, box.center, box.rotation);
  }
  (void)layers;
  return root;
}

}  // namespace td
