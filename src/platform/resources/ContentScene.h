// ContentScene: the engine-level parts of putting decoded content into a scene, shared by every
// scene that shows a level: the materials a break sound kind draws with, content colours and
// meshes as render types, static scenery (a mesh with its box colliders), a country's look in
// the render settings and the content's collision matrix in the physics world.
// The breakable level itself (pieces, cells, hazards) is built by the round's LevelBuilder.
#pragma once

#include <array>
#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>
#include <memory>
#include <vector>

#include "platform/render/Image.h"
#include "platform/resources/ResourceData.h"

namespace td {

class Material;
class Mesh;
class Node;
class PhysicsWorld;
class RenderSettings;
class Scene;

/// One material a break sound kind (glass is see-through); vertex colours carry the look.
using ContentMaterials = std::array<std::shared_ptr<Material>, kMaterialCount>;

class CubeMap;

/// A country's look, made once when the country loads and put into the render settings as
/// often as wanted (its sky is drawn once, here).
struct WorldLook {
  glm::vec4 ambientSky{1.0f};
  glm::vec4 ambientEquator{1.0f};
  glm::vec4 ambientGround{1.0f};
  std::shared_ptr<CubeMap> sky;
  float fogStart = 0.0f;
  float fogEnd = 0.0f;
  glm::vec4 fogColor{1.0f};
};

class ContentScene {
 public:
  static ContentMaterials MakeMaterials();

  /// A content colour (0xAABBGGRR: red in the low byte) as bytes and as 0..1 floats.
  static Color32 ToColor32(uint32_t rgba);
  static glm::vec4 ToColor(uint32_t rgba);
  /// A renderable mesh of content MESH.
  static std::shared_ptr<Mesh> ToMesh(const MeshData& mesh);

  /// Static scenery NAME under PARENT: MESH drawn with MATERIAL (shared) at the origin when it
  /// has vertices, and one static box child a collider.
  static Node& BuildStatic(Scene& scene, const MeshData& mesh, const std::vector<StaticBoxData>& colliders,
                           const std::shared_ptr<Material>& material, Node* parent, const char* name);
  /// A static box on LAYER (ground, props): collider only, HALFEXTENTS about CENTER.
  static Node& CreateStaticBox(Scene& scene, Node* parent, const glm::vec3& center, const glm::vec3& halfExtents,
                               int layer, const glm::quat& rotation = glm::quat(1.0f, 0.0f, 0.0f, 0.0f));

  /// The country's sky, ambient colours and fog into SETTINGS.
  static void ApplyWorldLook(const WorldData& world, RenderSettings& settings);
  static WorldLook MakeWorldLook(const WorldData& world);
  static void ApplyWorldLook(const WorldLook& look, RenderSettings& settings);
  /// The content's collision matrix into the physics world.
  static void ApplyLayers(const LayerTable& layers, PhysicsWorld& world);
};

}  // namespace td
