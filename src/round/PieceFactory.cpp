/*
 * Builds the scene nodes for breakable pieces, kill zones and static boxes from plain
 * descriptions. CreatePiece does most of the work: it makes the piece's mesh, body and collider,
 * then a child node holding one cell node per fragment, and adds the ObjectBreak last. Shapes
 * reach MakeMesh as a flat list of triangle corners, either authored or generated from box half
 * extents. The order in which components are added matters, because they look up their neighbours
 * as they wake.
 */
#include "round/PieceFactory.h"

#include <array>
#include <glm/geometric.hpp>

#include "platform/physics/BoxCollider.h"
#include "platform/physics/MeshCollider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"
#include "platform/render/MeshRenderer.h"
#include "platform/resources/ContentScene.h"
#include "platform/scene/Scene.h"
#include "round/BreakZone.h"
#include "round/ObjectBreak.h"
#include "round/ObjectBreakCells.h"

namespace td {
namespace {

constexpr int kGridCells = 2;  // default fragment grid per axis

// Returns 36 corners: six faces, each split into two triangles along the diagonal from its first
// to its third corner. Corners are repeated rather than shared, which lets MakeMesh give every
// face its own normal.
std::vector<glm::vec3> BoxTriangles(const glm::vec3& h) {
  const std::array<glm::vec3, 8> c = {
      glm::vec3{-h.x, -h.y, -h.z}, glm::vec3{h.x, -h.y, -h.z}, glm::vec3{h.x, h.y, -h.z}, glm::vec3{-h.x, h.y, -h.z},
      glm::vec3{-h.x, -h.y, h.z},  glm::vec3{h.x, -h.y, h.z},  glm::vec3{h.x, h.y, h.z},  glm::vec3{-h.x, h.y, h.z}};
  // Faces wound counter-clockwise seen from outside.
  constexpr std::array<std::array<int, 4>, 6> faces = {
      {{0, 3, 2, 1}, {4, 5, 6, 7}, {0, 4, 7, 3}, {1, 2, 6, 5}, {0, 1, 5, 4}, {3, 7, 6, 2}}};
  std::vector<glm::vec3> out;
  out.reserve(36);
  for (const auto& f : faces) {
    const int order[6] = {f[0], f[1], f[2], f[0], f[2], f[3]};
    for (int i : order) out.push_back(c[static_cast<size_t>(i)]);
  }
  return out;
}

// Authored triangles win over the half extents. The result refers either to the shape or to the
// caller's scratch vector, so both must outlive its use.
const std::vector<glm::vec3>& Corners(const ShapeSpec& shape, std::vector<glm::vec3>& scratch) {
  if (!shape.triangles.empty()) return shape.triangles;
  scratch = BoxTriangles(shape.halfExtents);
  return scratch;
}

std::vector<CellSpec> GridCells(const PieceSpec& spec) {
  // Boxes only: a convex piece without authored cells keeps one cell, its own shape.
  std::vector<CellSpec> cells;
  if (!spec.shape.triangles.empty()) {
    cells.push_back({glm::vec3(0.0f), spec.shape, spec.color, 50.0f, spec.mass});
    return cells;
  }
  const glm::vec3 half = spec.shape.halfExtents / static_cast<float>(kGridCells);
  const float cellMass = spec.mass / static_cast<float>(kGridCells * kGridCells * kGridCells);
  for (int x = 0; x < kGridCells; ++x) {
    for (int y = 0; y < kGridCells; ++y) {
      for (int z = 0; z < kGridCells; ++z) {
        // Centres the cells so that they tile the box exactly. For a half extent of 2, half is 1
        // and the centres fall at -2 + 1 * 1 = -1 and -2 + 1 * 3 = 1, each cell reaching 1 to
        // either side. A mass of 8 gives each of the eight cells 1, so the total is kept.
        const glm::vec3 at = -spec.shape.halfExtents + half * (2.0f * glm::vec3(x, y, z) + 1.0f);
        cells.push_back({at, ShapeSpec{half, {}}, spec.color, 50.0f, cellMass});
      }
    }
  }
  return cells;
}

}  // namespace

// Gives each triangle one flat normal, taken from the cross product of its edges, so the winding
// of the corners decides which way it faces. The colour is written into every vertex, which lets
// pieces of different colours share one material.
std::shared_ptr<Mesh> PieceFactory::MakeMesh(const ShapeSpec& shape, Color32 color) {
  std::vector<glm::vec3> scratch;
  const std::vector<glm::vec3>& corners = Corners(shape, scratch);
  auto mesh = std::make_shared<Mesh>();
  std::vector<glm::vec3> normals(corners.size());
  std::vector<uint32_t> indices(corners.size());
  for (size_t t = 0; t + 2 < corners.size(); t += 3) {
    const glm::vec3 n = glm::cross(corners[t + 1] - corners[t], corners[t + 2] - corners[t]);
    const float length = glm::length(n);
    // A triangle with no area has no direction; it gets an upward normal instead of a division by
    // zero.
    const glm::vec3 unit = length > 0.0f ? n / length : glm::vec3(0.0f, 1.0f, 0.0f);
    for (size_t k = 0; k < 3; ++k) {
      normals[t + k] = unit;
      indices[t + k] = static_cast<uint32_t>(t + k);
    }
  }
  mesh->SetVertices(corners);
  mesh->SetNormals(std::move(normals));
  mesh->SetColors(std::vector<Color32>(corners.size(), color));
  mesh->SetIndices(std::move(indices));
  return mesh;
}

ObjectBreak& PieceFactory::CreatePiece(Scene& scene, Node* parent, const PieceSpec& spec,
                                       const std::shared_ptr<Material>& material) {
  // Components wake as they are added, in this order: the cells are awake (their bodies in the
  // world) before the piece's own logic hides them, so nothing is created when they show.
  Node& piece = scene.CreateNode(spec.name, parent);
  piece.SetLocalPose(spec.position, spec.rotation);
  piece.SetLayer(spec.layer);
  std::shared_ptr<Mesh> mesh = MakeMesh(spec.shape, spec.color);
  piece.AddComponent<MeshRenderer>(mesh, material);
  Rigidbody& body = piece.AddComponent<Rigidbody>();
  body.SetKinematic(true);
  body.SetMass(spec.mass);
  if (spec.meshCollider) {
    piece.AddComponent<MeshCollider>(std::span<const glm::vec3>(mesh->vertices()));
  } else {
    // The box is fitted to the mesh bounds, centre included, so a shape that is not centred on its
    // node is still covered.
    const glm::vec3 size = mesh->bounds().size();
    piece.AddComponent<BoxCollider>(size, mesh->bounds().center);
  }

  Node& set = scene.CreateNode("cells", &piece);
  // Authored cells replace the default split entirely; the grid is used only when the list is
  // empty.
  const std::vector<CellSpec> cells = spec.cells.empty() ? GridCells(spec) : spec.cells;
  for (const CellSpec& cellSpec : cells) {
    Node& cell = scene.CreateNode("cell", &set);
    cell.SetLocalPosition(cellSpec.position);
    // A negative cellLayer means the cells take the piece's own layer.
    cell.SetLayer(spec.cellLayer >= 0 ? spec.cellLayer : spec.layer);
    std::shared_ptr<Mesh> cellMesh = MakeMesh(cellSpec.shape, cellSpec.color);
    cell.AddComponent<MeshRenderer>(cellMesh, material);
    Rigidbody& cellBody = cell.AddComponent<Rigidbody>();
    cellBody.SetKinematic(true);
    cellBody.SetMass(cellSpec.mass);
    cell.AddComponent<MeshCollider>(std::span<const glm::vec3>(cellMesh->vertices()));
    // Must come after the pose, renderer, body and collider: on waking, the cell stores its local
    // pose as the place to return to, keeps pointers to those components, and then hides itself.
    // Added earlier, it would keep null pointers or the wrong pose. This piece's ObjectBreak does
    // not exist yet at that moment, so the cell's link to it has to be looked up again through
    // FindParentBreak.
    cell.AddComponent<ObjectBreakCells>(cellSpec.health);
  }

  // The content fields go in with the component: it reads them as it wakes.
  return piece.AddComponent<ObjectBreak>(spec.health, spec.sndType, &set);
}

Node& PieceFactory::CreateKillZone(Scene& scene, Node* parent, const glm::vec3& center, const glm::vec3& halfExtents,
                                   int layer) {
  Node& zone = scene.CreateNode("killzone", parent);
  zone.SetLocalPosition(center);
  zone.SetLayer(layer);
  // The collider takes a full size, so half extents of (5, 1, 5) become a box of (10, 2, 10).
  BoxCollider& box = zone.AddComponent<BoxCollider>(halfExtents * 2.0f);
  box.SetTrigger(true);
  zone.AddComponent<BreakZone>();
  return zone;
}

Node& PieceFactory::CreateStaticBox(Scene& scene, Node* parent, const glm::vec3& center, const glm::vec3& halfExtents,
                                    int layer, const glm::quat& rotation) {
  return ContentScene::CreateStaticBox(scene, parent, center, halfExtents, layer, rotation);
}

}  // namespace td
