/*
 * Builds the node trees for a level, its static mesh and a country's scenery, and writes the
 * country's look and collision matrix into the engine settings. A level becomes a root with one
 * branch for each kind of object; pieces carry their renderer, body and collider, with their cells
 * in an inactive group below them. Shapes are turned into boxes or flat-shaded hull meshes, while
 * their colliders are chosen separately. The materials are made first and passed in, so that nodes
 * share them. The returned LevelNodes holds plain pointers to nodes created in the scene, so they
 * are of use only while those nodes exist.
 */
#include "platform/resources/LevelInstantiator.h"

#include <cmath>
#include <cstdio>
#include <string>

#include "platform/physics/BoxCollider.h"
#include "platform/physics/MeshCollider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/CubeMap.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/Primitives.h"
#include "platform/render/RenderSettings.h"
#include "platform/scene/Scene.h"

namespace td {
namespace {

constexpr float kGlassAlpha = 0.6f;
constexpr float kGlassEdgeGlow = 0.2f;
// Compared with the full diagonal of the cell's box, not with its longest side.
constexpr float kSmallCell = 16.0f;  // cells whose bounds are smaller than this cast no shadow
constexpr int kBarrelSides = 8;

glm::vec4 ToColor(uint32_t c) {
  return {static_cast<float>(c & 0xffu) / 255.0f, static_cast<float>((c >> 8) & 0xffu) / 255.0f,
          static_cast<float>((c >> 16) & 0xffu) / 255.0f, static_cast<float>((c >> 24) & 0xffu) / 255.0f};
}

Color32 ToColor32(uint32_t c, bool opaque) {
  return Color32(c & 0xffu, (c >> 8) & 0xffu, (c >> 16) & 0xffu, opaque ? 0xffu : (c >> 24) & 0xffu);
}

// A name the table doesn't have falls back to layer 0, so a misspelt layer shows up as wrong
// collisions and not as an error.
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

// A flat-shaded mesh of triangles given as corner triples (three vertices a triangle).
std::shared_ptr<Mesh> TriangleMesh(const std::vector<glm::vec3>& corners, Color32 color) {
  std::vector<glm::vec3> vertices, normals;
  std::vector<uint32_t> indices;
  vertices.reserve(corners.size());
  normals.reserve(corners.size());
  // Corners are not shared between triangles, as each face needs its own normal for the flat look.
  // One or two corners left over at the end are dropped.
  for (size_t t = 0; t + 2 < corners.size(); t += 3) {
    // The order of the corners decides which way the normal points: seen from the side it faces,
    // they run counter-clockwise.
    const glm::vec3 n = glm::cross(corners[t + 1] - corners[t], corners[t + 2] - corners[t]);
    const float length = glm::length(n);
    // A triangle with no area has no direction; it gets an upward normal so that the division
    // can't produce NaN.
    const glm::vec3 unit = length > 1e-12f ? n / length : glm::vec3(0, 1, 0);
    for (int k = 0; k < 3; ++k) {
      indices.push_back(static_cast<uint32_t>(vertices.size()));
      vertices.push_back(corners[t + static_cast<size_t>(k)]);
      normals.push_back(unit);
    }
  }
  auto mesh = std::make_shared<Mesh>();
  // Taken before the move below, after which the size of the vector can't be relied on.
  const size_t count = vertices.size();
  mesh->SetVertices(std::move(vertices));
  mesh->SetNormals(std::move(normals));
  mesh->SetColors(std::vector<Color32>(count, color));
  mesh->SetIndices(std::move(indices));
  mesh->RecalculateBounds();
  return mesh;
}

// Expands an indexed hull to corner triples for TriangleMesh. Indices count from the hull's own
// first point: with firstPoint 20, an index of 3 reads hullPoints[23].
std::vector<glm::vec3> HullCorners(const LevelData& level, const ShapeData& shape) {
  const HullData& hull = level.hulls[shape.hull];
  std::vector<glm::vec3> corners;
  corners.reserve(hull.indexCount);
  for (uint32_t i = 0; i < hull.indexCount; ++i) {
    corners.push_back(level.hullPoints[hull.firstPoint + level.hullIndices[hull.firstIndex + i]]);
  }
  return corners;
}

std::shared_ptr<Mesh> ShapeMesh(const LevelData& level, const ShapeData& shape, uint32_t color, bool glass) {
  if (shape.kind == ShapeKind::box) {
    glm::vec4 c = ToColor(color);
    if (glass) c.a = 1.0f;  // the glass material carries the transparency
    return primitives::Box(shape.halfExtents * 2.0f, c);
  }
  // A hull is coloured opaque whatever its material, so only a box that isn't glass keeps the
  // alpha of its content colour.
  return TriangleMesh(HullCorners(level, shape), ToColor32(color, true));
}

// The collider a piece or cell gets: an exact box, or the convex hull of its points.
void AddShapeCollider(Node& node, const LevelData& level, const ShapeData& shape, bool meshCollider) {
  // The flag matters for hull shapes alone. A hull without it gets the box of its half extents,
  // which is cheaper to collide but fills the corners the hull leaves empty.
  if (shape.kind == ShapeKind::box || !meshCollider) {
    node.AddComponent<BoxCollider>(shape.halfExtents * 2.0f);
    return;
  }
  const HullData& hull = level.hulls[shape.hull];
  node.AddComponent<MeshCollider>(
      std::span<const glm::vec3>(level.hullPoints.data() + hull.firstPoint, hull.pointCount));
}

// Builds an upright prism centred on the node, from -halfHeight to +halfHeight. Each of the 8
// sides adds two side triangles, one top and one bottom, so a barrel has 32 triangles and 96
// vertices.
std::shared_ptr<Mesh> CylinderMesh(float radius, float halfHeight, uint32_t color) {
  std::vector<glm::vec3> corners;
  for (int i = 0; i < kBarrelSides; ++i) {
    // Side 0 spans 0 to 45 degrees. The last side ends at a full turn, which closes the ring.
    const float a0 = 6.2831853f * i / kBarrelSides, a1 = 6.2831853f * (i + 1) / kBarrelSides;
    const glm::vec3 p0(radius * std::cos(a0), 0, radius * std::sin(a0)), p1(radius * std::cos(a1), 0, radius * std::sin(a1));
    const glm::vec3 up(0, halfHeight, 0);
    corners.insert(corners.end(), {p0 - up, p1 + up, p1 - up, p0 - up, p0 + up, p1 + up});  // side
    corners.insert(corners.end(), {up, p1 + up, p0 + up});                                  // top
    corners.insert(corners.end(), {-up, p0 - up, p1 - up});                                 // bottom
  }
  return TriangleMesh(corners, ToColor32(color, true));
}

// A low-poly ball: an octahedron cut once more (eight faces split in four).
std::shared_ptr<Mesh> BlobMesh(float radius, uint32_t color) {
  const glm::vec3 axes[6] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {-1, 0, 0}, {0, -1, 0}, {0, 0, -1}};
  const int faces[8][3] = {{0, 1, 2}, {2, 1, 3}, {3, 1, 5}, {5, 1, 0}, {2, 4, 0}, {3, 4, 2}, {5, 4, 3}, {0, 4, 5}};
  std::vector<glm::vec3> corners;
  for (const auto& f : faces) {
    const glm::vec3 a = axes[f[0]], b = axes[f[2]], c = axes[f[1]];  // outward winding
    // The edge midpoints are pushed out to unit length, which rounds the octahedron; left on the
    // edges, they would only divide its flat faces. Four triangles for each of 8 faces give 32 in
    // all.
    const glm::vec3 ab = glm::normalize(a + b), bc = glm::normalize(b + c), ca = glm::normalize(c + a);
    for (const glm::vec3& p : {a, ab, ca, ab, b, bc, ca, bc, c, ab, bc, ca}) corners.push_back(p * radius);
  }
  return TriangleMesh(corners, ToColor32(color, true));
}

std::shared_ptr<Mesh> FromMeshData(const MeshData& data) {
  auto mesh = std::make_shared<Mesh>();
  std::vector<Color32> colors;
  colors.reserve(data.colors.size());
  // The alpha of the content colour is replaced by 255, so static meshes and scenery can't be made
  // see-through by their vertex colours.
  for (uint32_t c : data.colors) colors.push_back(ToColor32(c, true));
  mesh->SetVertices(data.positions);
  mesh->SetNormals(data.normals);
  mesh->SetColors(std::move(colors));
  mesh->SetIndices(data.indices);
  mesh->RecalculateBounds();
  return mesh;
}

// The layer comes as a number from the content here, not looked up by name. Boxes get no body, and
// their poses are local to the root, so they follow it when it moves.
void AddStaticBoxes(Scene& scene, Node& root, const std::vector<StaticBoxData>& boxes, const char* name) {
  for (size_t i = 0; i < boxes.size(); ++i) {
    const StaticBoxData& box = boxes[i];
    Node& node = Child(scene, root, name + std::to_string(i), box.layer, box.center, box.rotation);
    node.AddComponent<BoxCollider>(box.halfExtents * 2.0f);
  }
}

}  // namespace

ContentMaterials LevelInstantiator::MakeMaterials() {
  // Indexed by the value of MaterialKind, so the order has to match the enum.
  static constexpr const char* kNames[kMaterialCount] = {"brick", "concrete", "generic", "glass", "metal", "wood"};
  ContentMaterials materials;
  for (int i = 0; i < kMaterialCount; ++i) {
    materials[static_cast<size_t>(i)] = std::make_shared<Material>(glm::vec4(1.0f), kNames[i]);
  }
  // Only glass departs from plain white. The change is made on the shared material, so it reaches
  // every node drawn with it.
  Material& glass = *materials[static_cast<size_t>(MaterialKind::glass)];
  glass.color.a = kGlassAlpha;
  glass.SetFloat("_Emission", kGlassEdgeGlow);
  return materials;
}

// Pieces, cells, props and barrels that have a body start kinematic, so nothing falls while the
// level is being put together. The entries of pieces, cellGroups, props, barrels, liquids, figures
// and killZones keep the order of the level's own lists, so the same index finds both the data and
// its node.
LevelNodes LevelInstantiator::InstantiateLevel(Scene& scene, const LevelData& level, const LayerTable& layers,
                                               const ContentMaterials& materials, Node* parent) {
  LevelNodes out;
  out.root = &scene.CreateNode("lvl" + std::to_string(level.level), parent);
  out.building = &scene.CreateNode("Building", out.root);
  const int objects = LayerOf(layers, "objects"), fragments = LayerOf(layers, "fragments");
  const std::shared_ptr<Material>& generic = materials[static_cast<size_t>(MaterialKind::generic)];
  out.pieces.reserve(level.pieces.size());
  out.cellGroups.reserve(level.pieces.size());
  out.cells.reserve(level.cells.size());
  for (size_t i = 0; i < level.pieces.size(); ++i) {
    const PieceData& piece = level.pieces[i];
    const bool glass = piece.material == MaterialKind::glass;
    const std::shared_ptr<Material>& material = materials[static_cast<size_t>(piece.material)];
    const bool meshCollider = (piece.flags & kPieceMeshCollider) != 0;
    Node& node = Child(scene, *out.building, "piece" + std::to_string(i), objects, piece.position, piece.rotation);
    node.AddComponent<MeshRenderer>(ShapeMesh(level, piece.shape, piece.color, glass), material);
    Rigidbody& body = node.AddComponent<Rigidbody>();
    body.SetKinematic(true);  // a structure stands still until something happens to it
    body.SetMass(piece.mass);
    AddShapeCollider(node, level, piece.shape, meshCollider);
    // Cells are built hidden: their group stays inactive while the piece is whole, so none
    // of their components wakes (or costs anything) before the piece cracks.
    Node& group = scene.CreateNode("Cells", &node);
    // Has to come before the loop, so that each cell is added under a group that is already
    // inactive.
    group.SetActive(false);
    // The piece owns the range from firstCell up to, but not including, firstCell + cellCount.
    // With 10 and 4 it takes cells 10 to 13; a count of 0 leaves the group empty.
    for (uint32_t c = piece.firstCell; c < piece.firstCell + piece.cellCount; ++c) {
      const CellData& cell = level.cells[c];
      Node& cellNode = Child(scene, group, "cell" + std::to_string(c), fragments, cell.position);
      MeshRenderer& renderer = cellNode.AddComponent<MeshRenderer>(ShapeMesh(level, cell.shape, cell.color, glass), material);
      // Half extents of 5, 5, 5 give a diagonal of about 17.3 and a shadow; 4, 4, 4 give about
      // 13.9 and none.
      renderer.castShadows = 2.0f * glm::length(cell.shape.halfExtents) >= kSmallCell;
      Rigidbody& cellBody = cellNode.AddComponent<Rigidbody>();
      cellBody.SetKinematic(true);
      cellBody.SetMass(cell.mass);
      // Hull cells get a hull collider regardless of the piece's flag, which governs only the
      // whole piece.
      AddShapeCollider(cellNode, level, cell.shape, cell.shape.kind == ShapeKind::hull);
      // Cells are listed in the order the pieces are walked. An index here equals the one in
      // level.cells only if the pieces' ranges follow one another from 0 without gaps or overlaps;
      // the node's name carries the content index in either case.
      out.cells.push_back(&cellNode);
    }
    out.pieces.push_back(&node);
    out.cellGroups.push_back(&group);
  }
  Node& props = scene.CreateNode("Props", out.root);
  for (size_t i = 0; i < level.props.size(); ++i) {
    const PropData& prop = level.props[i];
    Node& node = Child(scene, props, "prop" + std::to_string(i), LayerOf(layers, "props"), prop.position, prop.rotation);
    node.AddComponent<MeshRenderer>(primitives::Box(prop.halfExtents * 2.0f, ToColor(prop.color)), generic);
    // A prop without mass gets no body and stays a fixed collider; the others can be released
    // later.
    if (prop.mass > 0.0f) {
      Rigidbody& body = node.AddComponent<Rigidbody>();
      body.SetKinematic(true);
      body.SetMass(prop.mass);
    }
    node.AddComponent<BoxCollider>(prop.halfExtents * 2.0f);
    out.props.push_back(&node);
  }
  Node& barrels = scene.CreateNode("Barrels", out.root);
  for (size_t i = 0; i < level.barrels.size(); ++i) {
    const BarrelData& barrel = level.barrels[i];
    Node& node = Child(scene, barrels, "barrel" + std::to_string(i), LayerOf(layers, "barrels"), barrel.position);
    node.AddComponent<MeshRenderer>(CylinderMesh(barrel.radius, barrel.halfHeight, barrel.color), generic);
    Rigidbody& body = node.AddComponent<Rigidbody>();
    body.SetKinematic(true);
    body.SetMass(40.0f);
    // A box stands in for the round shape, a little narrower than the drawn barrel: radius 10
    // gives sides of 18 against a diameter of 20, though the box's corners still reach past the
    // circle.
    node.AddComponent<BoxCollider>(glm::vec3(barrel.radius * 1.8f, barrel.halfHeight * 2.0f, barrel.radius * 1.8f));
    out.barrels.push_back(&node);
  }
  Node& liquids = scene.CreateNode("Liquids", out.root);
  for (size_t i = 0; i < level.liquids.size(); ++i) {
    const LiquidData& liquid = level.liquids[i];
    Node& node = Child(scene, liquids, "liquid" + std::to_string(i), LayerOf(layers, "props"), liquid.position);
    // Liquids are only drawn: they get neither a collider nor a body.
    node.AddComponent<MeshRenderer>(BlobMesh(liquid.radius, liquid.color), generic);
    out.liquids.push_back(&node);
  }
  Node& figures = scene.CreateNode("Figures", out.root);
  for (size_t i = 0; i < level.figures.size(); ++i) {
    const FigureSpotData& spot = level.figures[i];
    // Just a marker with a pose, without mesh or collider. The heading is in degrees about the
    // vertical axis.
    out.figures.push_back(&Child(scene, figures, "figure" + std::to_string(i), LayerOf(layers, "figures"),
                                 spot.position, glm::angleAxis(glm::radians(spot.heading), glm::vec3(0, 1, 0))));
  }
  for (size_t i = 0; i < level.killZones.size(); ++i) {
    const KillZoneData& zone = level.killZones[i];
    Node& node = Child(scene, *out.root, "KillZone" + std::to_string(i), LayerOf(layers, "zones"), zone.center);
    // As a trigger the zone reports overlaps without pushing anything back.
    node.AddComponent<BoxCollider>(zone.halfExtents * 2.0f).SetTrigger(true);
    out.killZones.push_back(&node);
  }
  out.cameraPath = &scene.CreateNode("CameraPath", out.root);
  for (size_t i = 0; i < level.cameraPath.size(); ++i) {
    // The points are children in path order, so adding or sorting children here would change the
    // path for code that walks them.
    Child(scene, *out.cameraPath, "point" + std::to_string(i), 0, level.cameraPath[i]);
  }
  return out;
}

Node& LevelInstantiator::InstantiateLevelMesh(Scene& scene, const LevelMeshData& mesh, const ContentMaterials& materials,
                                              Node* parent) {
  Node& root = scene.CreateNode("StaticMesh", parent);
  root.AddComponent<MeshRenderer>(FromMeshData(mesh.mesh), materials[static_cast<size_t>(MaterialKind::concrete)]);
  AddStaticBoxes(scene, root, mesh.colliders, "collider");
  return root;
}

// Takes the country's mesh and ground boxes, and names the root after the country's number, padded
// to two digits: 3 gives world03.
Node& LevelInstantiator::InstantiateWorld(Scene& scene, const WorldData& world, const ContentMaterials& materials,
                                          Node* parent) {
  char name[32];
  std::snprintf(name, sizeof name, "world%02d", world.country);
  Node& root = scene.CreateNode(name, parent);
  MeshRenderer& renderer =
      root.AddComponent<MeshRenderer>(FromMeshData(world.mesh), materials[static_cast<size_t>(MaterialKind::generic)]);
  renderer.castShadows = false;  // the scenery is far away; the shadow map is kept for the level
  AddStaticBoxes(scene, root, world.colliders, "ground");
  return root;
}

// Draws a new sky on each call, so it suits a change of country and not a call each frame.
void LevelInstantiator::ApplyWorldLook(const WorldData& world, RenderSettings& settings) {
  // The sky's colours light the scene from around; scaled down so the sun still models the faces.
  constexpr float kSkyLight = 0.6f, kGroundLight = 0.45f;
  settings.ambientSkyColor = glm::vec4(glm::vec3(ToColor(world.skyColor)) * kSkyLight, 1.0f);
  settings.ambientEquatorColor = glm::vec4(glm::vec3(ToColor(world.equatorColor)) * kSkyLight, 1.0f);
  settings.ambientGroundColor = glm::vec4(glm::vec3(ToColor(world.groundColor)) * kGroundLight, 1.0f);
  GradientSky sky;
  sky.zenith = ToColor(world.skyColor);
  sky.horizon = ToColor(world.fogColor);
  sky.nadir = ToColor(world.groundColor);
  // The sign is flipped because the content and the sky describe the sun with opposite directions.
  sky.sunDirection = -world.sunDirection;
  sky.sunColor = ToColor(world.sunColor);
  settings.SetGlobalTexture(shader_globals::kSkybox, CubeMap::Gradient(64, sky));
  // The fog starts past the clear ring and thickens with the country's density.
  const float start = world.clearRadius * 0.8f;
  settings.SetGlobalFloat(shader_globals::kFogStart, start);
  // The distance from start to end is 1.5 divided by the density: 0.01 gives 150 and 0.005 gives
  // 300. The lower limit keeps a density of 0 from dividing by zero.
  settings.SetGlobalFloat(shader_globals::kFogEnd, start + 1.5f / std::max(world.fogDensity, 1e-4f));
  settings.SetGlobalVector(shader_globals::kFogColor, ToColor(world.fogColor));
}

// Starting b at a visits each pair once, including a layer with itself. Only bit b of row a is
// read, so a bit set just in the row of the higher layer has no effect.
void LevelInstantiator::ApplyLayers(const LayerTable& layers, PhysicsWorld& world) {
  for (int a = 0; a < kLayerCount; ++a) {
    for (int b = a; b < kLayerCount; ++b) {
      world.SetLayersCollide(a, b, ((layers.collides[static_cast<size_t>(a)] >> b) & 1u) != 0);
    }
  }
}

}  // namespace td
