// LevelBuilder: turns a level's content (LevelData) into its scene: the level root with its
// bomb list and camera path, the moved structure node with every breakable piece and its
// cells, the props bombs can stick to, the gas barrels, liquid blobs and bystander figures,
// and the kill zones. Also builds the static scenery of a level mesh or a country. It is the one
// path from content to a level's nodes: the game, the round and the level scenes all build
// through it. Everything is made at load; nothing later allocates.
#pragma once

#include <memory>

#include "core/GameTypes.h"
#include "platform/resources/ContentScene.h"
#include "platform/resources/ResourceData.h"

namespace td {

class LevelInfo;
class Material;
class Node;
class Scene;

class LevelBuilder {
 public:
  /// The layers of LAYERS' table by name, with the game's fall-backs when a name is missing.
  explicit LevelBuilder(const LayerTable& layers);

  /// The level's root under PARENT, prepared (invisible until shown). The materials are shared
  /// by all levels this builder makes.
  LevelInfo& Build(Scene& scene, const LevelData& level, Node* parent);
  /// Static scenery: MESH drawn at the origin under PARENT, with its box colliders.
  Node& BuildStatic(Scene& scene, const MeshData& mesh, const std::vector<StaticBoxData>& colliders, Node* parent,
                    const char* name);

  int objectLayer() const { return objectLayer_; }
  int fragmentLayer() const { return fragmentLayer_; }
  int zoneLayer() const { return zoneLayer_; }
  int propLayer() const { return propLayer_; }
  int barrelLayer() const { return barrelLayer_; }
  int figureLayer() const { return figureLayer_; }

 private:
  int objectLayer_;
  int fragmentLayer_;
  int zoneLayer_;
  int propLayer_;
  int barrelLayer_;
  int figureLayer_;
  LayerMasks masks_;
  ContentMaterials materials_;
  std::shared_ptr<Material> sceneryMaterial_;
  std::shared_ptr<Material> hazardMaterial_;  ///< barrels and blobs keep their vertex colours
};

}  // namespace td
