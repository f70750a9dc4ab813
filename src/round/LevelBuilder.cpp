/*
 * Turns the plain data of one level into scene nodes. Build makes the root with its LevelInfo,
 * then a Structure node holding the breakable pieces, barrels, liquids and figures; the camera
 * path, props and kill zones hang on the root beside it, so moving the structure leaves them where
 * they are. ToShape resolves the shapes of pieces and cells from the level's shared hull tables.
 * Layers and materials are settled once in the constructor and reused by each build. Data that
 * fails a range check is logged, then skipped or replaced by something simpler.
 */
#include "round/LevelBuilder.h"

#include <cstdio>

#include "media/NightGlow.h"
#include "media/WindowGlow.h"
#include "platform/physics/BoxCollider.h"
#include "platform/render/Material.h"
#include "platform/render/MeshRenderer.h"
#include "platform/scene/Scene.h"
#include "platform/system/Log.h"
#include "round/HazardFactory.h"
#include "round/LevelInfo.h"
#include "round/LevelObject.h"
#include "round/ObjectBreak.h"
#include "round/ObjectPlaceble.h"
#include "round/PieceFactory.h"
#include "round/SplinePath.h"

namespace td {

// The content's numbering of bomb kinds and materials is the game's.
static_assert(kBombKindCount == kBombTypeCount && kMaterialCount == kBreakSndTypeCount);
// Build casts a piece's material number straight to BreakSndType, so the two enums have to agree
// value by value and not only in count. Reordering one of them stops the compile here.
static_assert(static_cast<int>(MaterialKind::brick) == static_cast<int>(BreakSndType::brick) &&
              static_cast<int>(MaterialKind::concrete) == static_cast<int>(BreakSndType::concrete) &&
              static_cast<int>(MaterialKind::generic) == static_cast<int>(BreakSndType::generic) &&
              static_cast<int>(MaterialKind::glass) == static_cast<int>(BreakSndType::glass) &&
              static_cast<int>(MaterialKind::metal) == static_cast<int>(BreakSndType::metal) &&
              static_cast<int>(MaterialKind::wood) == static_cast<int>(BreakSndType::wood));
static_assert(kUnlockableBombKindCount == kUpgradableBombTypes);

namespace {

// Layers used when the content's table lacks a name (the numbers of the game's own table).
constexpr int kObjectLayer = 9;
constexpr int kFragmentLayer = 10;
constexpr int kPropLayer = 11;
constexpr int kBarrelLayer = 12;
constexpr int kFigureLayer = 13;
constexpr int kZoneLayer = 17;

// A negative index means the name is missing; 0 is a layer like the others and is accepted.
int LayerOr(const LayerTable& table, const char* name, int fallback) {
  const int index = table.Find(name);
  if (index >= 0) return index;
  Log::Warning("LevelBuilder: layer table has no '%s'; using layer %d", name, fallback);
  return fallback;
}

// The half extents are set before anything can fail, so each early return leaves a usable box,
// with an empty triangle list. A hull's indices are expanded into a flat list of three points per
// triangle: with firstPoint 100, a stored index of 7 reads hullPoints[107].
ShapeSpec ToShape(const LevelData& level, const ShapeData& shape, const char* owner) {
  ShapeSpec spec;
  spec.halfExtents = shape.halfExtents;
  if (shape.kind != ShapeKind::hull) return spec;
  if (shape.hull >= level.hulls.size()) {
    Log::Warning("LevelBuilder: level %d/%d: %s names hull %u of %zu; a box stands in", level.country, level.level,
                 owner, shape.hull, level.hulls.size());
    return spec;
  }
  const HullData& hull = level.hulls[shape.hull];
  spec.triangles.reserve(hull.indexCount);
  for (uint32_t i = 0; i < hull.indexCount; ++i) {
    const size_t index = static_cast<size_t>(hull.firstIndex) + i;
    // SIZE_MAX marks an index outside hullIndices, so the one comparison below catches a bad index
    // and a bad point alike.
    const size_t point = index < level.hullIndices.size() ? hull.firstPoint + level.hullIndices[index] : SIZE_MAX;
    if (point >= level.hullPoints.size()) {
      Log::Warning("LevelBuilder: level %d/%d: %s hull %u points outside the level's points; a box stands in",
                   level.country, level.level, owner, shape.hull);
      spec.triangles.clear();
      return spec;
    }
    spec.triangles.push_back(level.hullPoints[point]);
  }
  // Four triangles, or 12 points, are the fewest that close a solid. 36 points pass; 9 are too few
  // and 35 leave a triangle incomplete, so both fall back to the box.
  if (spec.triangles.size() < 12 || spec.triangles.size() % 3 != 0) spec.triangles.clear();
  return spec;
}

}  // namespace

LevelBuilder::LevelBuilder(const LayerTable& layers)
    : objectLayer_(LayerOr(layers, "objects", kObjectLayer)),
      fragmentLayer_(LayerOr(layers, "fragments", kFragmentLayer)),
      zoneLayer_(LayerOr(layers, "zones", kZoneLayer)),
      propLayer_(LayerOr(layers, "props", kPropLayer)),
      barrelLayer_(LayerOr(layers, "barrels", kBarrelLayer)),
      figureLayer_(LayerOr(layers, "figures", kFigureLayer)),
      masks_{layers.layerMaskPutBomb, layers.layerMaskObject, layers.layerMaskTerrain,
             layers.layerMaskDamage,  layers.layerMenuItem,   layers.layerDetonator},
      materials_(ContentScene::MakeMaterials()) {
  // Both are white and shared: the first by the props and BuildStatic, the second by barrels and
  // liquids. A prop's own colour goes into its mesh, so a change to the material shows on
  // everything that uses it.
  sceneryMaterial_ = std::make_shared<Material>(glm::vec4(1.0f), "scenery");
  hazardMaterial_ = std::make_shared<Material>(glm::vec4(1.0f), "hazard");
}

LevelInfo& LevelBuilder::Build(Scene& scene, const LevelData& level, Node* parent) {
  char name[32];
  std::snprintf(name, sizeof(name), "lvl%d", level.level);
  Node& root = scene.CreateNode(name, parent);
  LevelInfo& info = root.AddComponent<LevelInfo>();
  info.masks = masks_;
  for (const BombStackData& stack : level.bombs) {
    // The number is cast to BombType below, so one outside the enum is dropped here while the
    // other stacks are kept.
    if (stack.bombType < 0 || stack.bombType >= kBombTypeCount) {
      Log::Warning("LevelBuilder: level %d/%d: bomb kind %d skipped", level.country, level.level, stack.bombType);
      continue;
    }
    info.LevelBombs.push_back({static_cast<BombType>(stack.bombType), stack.bombCount, stack.bombCount});
  }
  Node& path = scene.CreateNode("CameraPath", &root);
  path.AddComponent<SplinePath>().points = level.cameraPath;

  Node& structure = scene.CreateNode("Structure", &root);
  structure.AddComponent<LevelObject>();
  std::vector<MeshRenderer*> windows;  // the glass panes, lit from within at night
  for (size_t p = 0; p < level.pieces.size(); ++p) {
    const PieceData& piece = level.pieces[p];
    PieceSpec spec;
    spec.name = "piece";
    spec.position = piece.position;
    spec.rotation = piece.rotation;
    spec.shape = ToShape(level, piece.shape, "a piece");
    // The flags alone are not enough: a hull that fell back to a box has no triangles, so its
    // piece gets no mesh collider.
    spec.meshCollider = !spec.shape.triangles.empty() && (piece.flags & (kPieceMeshCollider | kPieceSlope)) != 0;
    spec.sndType = static_cast<BreakSndType>(piece.material);
    spec.color = ContentScene::ToColor32(piece.color);
    spec.health = piece.health;
    spec.mass = piece.mass;
    spec.layer = objectLayer_;
    spec.cellLayer = fragmentLayer_;
    // Added in 64 bits because a 32-bit sum could wrap: 4294967290 + 10 would become 4 and pass
    // the check below.
    const uint64_t end = static_cast<uint64_t>(piece.firstCell) + piece.cellCount;
    if (end > level.cells.size()) {
      Log::Warning("LevelBuilder: level %d/%d: piece %zu names cells past the level's %zu; it gets its own grid",
                   level.country, level.level, p, level.cells.size());
    } else {
      spec.cells.reserve(piece.cellCount);
      for (uint32_t c = piece.firstCell; c < end; ++c) {
        const CellData& cell = level.cells[c];
        spec.cells.push_back({cell.position, ToShape(level, cell.shape, "a cell"), ContentScene::ToColor32(cell.color),
                              cell.health, cell.mass});
      }
    }
    ObjectBreak& made = PieceFactory::CreatePiece(scene, &structure, spec,
                                                  materials_[static_cast<size_t>(piece.material) % kMaterialCount]);
    // Panes are only collected here; WindowGlow gets them all in one call after the loop, once
    // every piece exists.
    if (spec.sndType == BreakSndType::glass) windows.push_back(made.node().GetComponent<MeshRenderer>());
  }
  WindowGlow::Build(scene, structure, windows);
  for (const PropData& prop : level.props) {
    Node& node =
        PieceFactory::CreateStaticBox(scene, &root, prop.position, prop.halfExtents, propLayer_, prop.rotation);
    node.AddComponent<MeshRenderer>(
        PieceFactory::MakeMesh(ShapeSpec{prop.halfExtents, {}}, ContentScene::ToColor32(prop.color)), sceneryMaterial_);
    node.AddComponent<ObjectPlaceble>();
  }
  // Hazards and figures stand in the moved structure, so they slide in and out with it.
  for (const BarrelData& barrel : level.barrels) {
    BarrelSpec spec;
    spec.position = barrel.position;
    spec.radius = barrel.radius;
    spec.halfHeight = barrel.halfHeight;
    spec.health = barrel.health;
    spec.blastRadius = barrel.blastRadius;
    spec.blastDamage = barrel.blastDamage;
    spec.blastForce = barrel.blastForce;
    spec.color = ContentScene::ToColor(barrel.color);
    spec.layer = barrelLayer_;
    HazardFactory::CreateBarrel(scene, &structure, spec, hazardMaterial_);
  }
  for (const LiquidData& liquid : level.liquids) {
    LiquidSpec spec;
    spec.position = liquid.position;
    spec.radius = liquid.radius;
    spec.color = ContentScene::ToColor(liquid.color);
    spec.layer = propLayer_;
    HazardFactory::CreateLiquid(scene, &structure, spec, hazardMaterial_);
  }
  for (const FigureSpotData& spot : level.figures) {
    // The spot's heading is only a first look: every preparation turns the figure at random.
    FigureSpec spec;
    spec.position = spot.position;
    spec.layer = figureLayer_;
    HazardFactory::CreateFigure(scene, &structure, spec);
  }
  for (const KillZoneData& zone : level.killZones) {
    PieceFactory::CreateKillZone(scene, &root, zone.center, zone.halfExtents, zoneLayer_);
  }
  // Kept last, so that the pieces, hazards and zones are already in place when it runs. A node
  // added to the level belongs above this call.
  info.PrepareLevelObject();
  return info;
}

// Independent of Build: it needs no LevelInfo and adds none here. The halos attach to the node
// just built and read the same mesh, so the geometry has to come first.
Node& LevelBuilder::BuildStatic(Scene& scene, const MeshData& mesh, const std::vector<StaticBoxData>& colliders,
                                Node* parent, const char* name) {
  Node& built = ContentScene::BuildStatic(scene, mesh, colliders, sceneryMaterial_, parent, name);
  NightGlow::Build(scene, built, mesh);  // the lamps' halos, lit in the night weathers
  return built;
}

}  // namespace td
