// PieceFactory: makes the scene nodes of breakable pieces, their fragment cells and kill zones
// from plain shape descriptions (boxes or flat-shaded convex triangle lists), with renderers,
// bodies and colliders. Level content and tests build structures through it.
#pragma once

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>
#include <memory>
#include <vector>

#include "core/GameTypes.h"
#include "platform/render/Image.h"

namespace td {

class Material;
class Mesh;
class Node;
class ObjectBreak;
class Scene;

struct ShapeSpec {
  glm::vec3 halfExtents{0.5f};       ///< a box around the owner's origin, when triangles is empty
  std::vector<glm::vec3> triangles;  ///< else a convex shape: three corners a triangle, owner-local
};

struct CellSpec {
  glm::vec3 position{0.0f};  ///< in the piece's coordinates
  ShapeSpec shape;
  Color32 color{255, 255, 255, 255};
  float health = 50.0f;
  float mass = 1.0f;
};

struct PieceSpec {
  const char* name = "piece";
  glm::vec3 position{0.0f};  ///< in the parent's coordinates
  glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
  ShapeSpec shape;
  bool meshCollider = false;  ///< collide with the convex mesh (and try slope rays); else a box
  BreakSndType sndType = BreakSndType::generic;
  Color32 color{255, 255, 255, 255};
  float health = 100.0f;
  float mass = 1.0f;
  int layer = 0;
  int cellLayer = -1;           ///< layer of the cells; -1: the piece's
  std::vector<CellSpec> cells;  ///< when empty, the piece is split into a 2 x 2 x 2 grid of boxes
};

class PieceFactory {
 public:
  /// A piece under PARENT, drawn with MATERIAL (shared), woken with its cells in one go.
  static ObjectBreak& CreatePiece(Scene& scene, Node* parent, const PieceSpec& spec,
                                  const std::shared_ptr<Material>& material);
  /// A kill zone: a trigger box of HALFEXTENTS at CENTER (parent coordinates) with a BreakZone.
  static Node& CreateKillZone(Scene& scene, Node* parent, const glm::vec3& center, const glm::vec3& halfExtents,
                              int layer);
  /// A static box on LAYER (ground, props): collider only.
  static Node& CreateStaticBox(Scene& scene, Node* parent, const glm::vec3& center, const glm::vec3& halfExtents,
                               int layer, const glm::quat& rotation = glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
  /// The flat-shaded mesh of SHAPE in one colour.
  static std::shared_ptr<Mesh> MakeMesh(const ShapeSpec& shape, Color32 color);
};

}  // namespace td
