/*
 * Checks layer tables, scenery, levels and level meshes against the rules the game needs, mostly
 * by geometry. Each Check method appends readable messages to the caller's list and returns true
 * when that call added none, so one list can collect the results of many checks. Pieces are turned
 * into convex solids in level coordinates, and the same separating-axis test then finds both
 * pieces that cut into each other and pieces that touch. Layers are looked up by name, so the
 * table should pass CheckLayers before it is used for worlds and meshes.
 */
#include "platform/resources/ContentChecker.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <glm/geometric.hpp>
#include <glm/gtc/quaternion.hpp>
#include <glm/mat3x3.hpp>
#include <set>

namespace td {
namespace {

constexpr float kInsideTolerance = 0.02f;   // units a cell corner may stand out of its piece (float noise)
constexpr double kVolumeTolerance = 0.01;   // cells must fill their piece to 1 %
constexpr float kOverlapTolerance = 0.05f;  // units two pieces may share (float noise at shared faces)
constexpr float kTouchGap = 0.1f;    // pieces this close count as touching (the support rays start 0.1 below a base)
constexpr float kPathMargin = 4.0f;  // the path passes at least this far outside the building
constexpr float kFollowDistance = 50.0f;  // the round's follow offset puts the camera this far behind the path
constexpr float kGroundTop = 0.0f;        // the ground's surface is y = 0 in every country

// Layers every level relies on, by name.
constexpr const char* kRequiredLayers[] = {"terrain", "objects", "fragments", "props", "barrels",
                                           "figures", "bombs",   "detonator", "menu"};

// The Check methods get their verdict by comparing the list's length before and after, so a
// failure has to be recorded here to count.
void Problem(std::vector<std::string>& problems, const std::string& where, const std::string& text) {
  problems.push_back(where + ": " + text);
}

// Points are in the shape's own frame, without the piece's position or rotation. Hull points keep
// their stored order, which SolidOf relies on when it applies the hull's indices to them.
std::vector<glm::vec3> ShapePoints(const LevelData& level, const ShapeData& shape) {
  std::vector<glm::vec3> points;
  if (shape.kind == ShapeKind::box) {
    // The three bits of i pick the signs of x, y and z: i = 5 (binary 101) gives +x, -y, +z.
    for (int i = 0; i < 8; ++i) {
      points.emplace_back((i & 1) ? shape.halfExtents.x : -shape.halfExtents.x,
                          (i & 2) ? shape.halfExtents.y : -shape.halfExtents.y,
                          (i & 4) ? shape.halfExtents.z : -shape.halfExtents.z);
    }
  } else {
    const HullData& hull = level.hulls[shape.hull];
    points.assign(level.hullPoints.begin() + hull.firstPoint,
                  level.hullPoints.begin() + hull.firstPoint + hull.pointCount);
  }
  return points;
}

// P must be in the shape's own frame. A hull must be convex with its triangles wound
// counter-clockwise seen from outside; the point is then inside when it lies behind every face,
// give or take the tolerance.
bool Inside(const LevelData& level, const ShapeData& shape, const glm::vec3& p) {
  if (shape.kind == ShapeKind::box) {
    return std::abs(p.x) <= shape.halfExtents.x + kInsideTolerance &&
           std::abs(p.y) <= shape.halfExtents.y + kInsideTolerance &&
           std::abs(p.z) <= shape.halfExtents.z + kInsideTolerance;
  }
  const HullData& hull = level.hulls[shape.hull];
  // Hull indices count from the hull's own first point, not from the start of hullPoints.
  const glm::vec3* points = level.hullPoints.data() + hull.firstPoint;
  // Writing t + 2 < count skips an incomplete last triangle and, unlike count - 2, cannot wrap
  // below zero when the hull has no indices.
  for (uint32_t t = 0; t + 2 < hull.indexCount; t += 3) {
    const glm::vec3 a = points[level.hullIndices[hull.firstIndex + t]];
    const glm::vec3 b = points[level.hullIndices[hull.firstIndex + t + 1]];
    const glm::vec3 c = points[level.hullIndices[hull.firstIndex + t + 2]];
    const glm::vec3 n = glm::cross(b - a, c - a);
    const float length = glm::length(n);
    if (length < 1e-6f) continue;  // a sliver triangle has no plane worth testing
    // With n pointing outwards this is the distance in front of the face. One face with the point
    // in front of it is enough to put it outside.
    if (glm::dot(n / length, p - a) > kInsideTolerance) return false;
  }
  return true;
}

// A piece as a convex solid in level coordinates: its corners, its face normals and its edges.
struct PieceSolid {
  // In the same order as ShapePoints gives them, so a hull's indices fit here too.
  std::vector<glm::vec3> points;
  std::vector<glm::vec3> normals;
  std::vector<glm::vec3> edges;
  // Starts inside out, so the first point sets both ends.
  glm::vec3 lo{1e30f}, hi{-1e30f};
};

// Moves a piece's corners into level coordinates and collects the directions SolidsOverlap has to
// try. Normals and edges are unit length or left out.
PieceSolid SolidOf(const LevelData& level, const PieceData& piece) {
  PieceSolid solid;
  const glm::mat3 r = glm::mat3_cast(piece.rotation);
  for (const glm::vec3& p : ShapePoints(level, piece.shape)) {
    solid.points.push_back(piece.position + r * p);
    solid.lo = glm::min(solid.lo, solid.points.back());
    solid.hi = glm::max(solid.hi, solid.points.back());
  }
  if (piece.shape.kind == ShapeKind::box) {
    // Opposite faces of a box are parallel, and so are its edges in groups of four. The three
    // columns of the rotation therefore serve as both normals and edges.
    for (int k = 0; k < 3; ++k) {
      solid.normals.push_back(r[k]);
      solid.edges.push_back(r[k]);
    }
    return solid;
  }
  const HullData& hull = level.hulls[piece.shape.hull];
  // Neighbouring triangles share edges, so directions repeat. That costs time in SolidsOverlap but
  // does not change its answer.
  for (uint32_t t = 0; t + 2 < hull.indexCount; t += 3) {
    const glm::vec3 a = solid.points[level.hullIndices[hull.firstIndex + t]];
    const glm::vec3 b = solid.points[level.hullIndices[hull.firstIndex + t + 1]];
    const glm::vec3 c = solid.points[level.hullIndices[hull.firstIndex + t + 2]];
    const glm::vec3 n = glm::cross(b - a, c - a);
    if (glm::length(n) > 1e-6f) solid.normals.push_back(glm::normalize(n));
    for (const glm::vec3& e : {b - a, c - b, a - c}) {
      if (glm::length(e) > 1e-6f) solid.edges.push_back(glm::normalize(e));
    }
  }
  return solid;
}

// Separating axes of two convex solids: the face normals of each and the cross products of
// their edges. They overlap when every axis shows them sharing more than the tolerance.
bool SolidsOverlap(const PieceSolid& a, const PieceSolid& b, float tolerance = kOverlapTolerance) {
  // Projects both solids on the axis and compares the stretch they share with the tolerance. At
  // 0.05, spans 0..2 and 1.97..4 share 0.03 and count as separated. A negative tolerance allows a
  // gap instead: at -0.1, spans 0..2 and 2.05..4 share -0.05, which is more than -0.1, so they are
  // not separated.
  auto separated = [&](const glm::vec3& axis) {
    const float length = glm::length(axis);
    // Parallel edges have a zero cross product, which is no direction at all. Answering false
    // leaves the decision to the other axes.
    if (length < 1e-6f) return false;
    const glm::vec3 unit = axis / length;
    float amin = 1e30f, amax = -1e30f, bmin = 1e30f, bmax = -1e30f;
    for (const glm::vec3& p : a.points) {
      const float d = glm::dot(unit, p);
      amin = std::min(amin, d), amax = std::max(amax, d);
    }
    for (const glm::vec3& p : b.points) {
      const float d = glm::dot(unit, p);
      bmin = std::min(bmin, d), bmax = std::max(bmax, d);
    }
    return amax - bmin <= tolerance || bmax - amin <= tolerance;
  };
  for (const glm::vec3& n : a.normals) {
    if (separated(n)) return false;
  }
  for (const glm::vec3& n : b.normals) {
    if (separated(n)) return false;
  }
  // Two solids can pass each other edge to edge with no face normal between them, so the edge
  // pairs are needed as well. Two boxes take at most 3 + 3 + 9 = 15 axes; the normals go first
  // because there are fewer of them.
  for (const glm::vec3& ea : a.edges) {
    for (const glm::vec3& eb : b.edges) {
      if (separated(glm::cross(ea, eb))) return false;
    }
  }
  return true;
}

// Even-odd test of the point against the path's outline in the ground plane.
bool InsidePath(const std::vector<glm::vec3>& path, float x, float z) {
  bool inside = false;
  // j trails i by one and starts at the last point, which closes the outline.
  for (size_t i = 0, j = path.size() - 1; i < path.size(); j = i++) {
    const glm::vec3& a = path[i];
    const glm::vec3& b = path[j];
    // Counts the edges crossed on the way from the point towards +x. The first condition holds
    // only when the ends have different z, so the division is never by zero. For a square of x and
    // z from -4 to 4 and the point (0, 0), the side at x = 4 counts and the one at x = -4 does
    // not: one crossing, inside.
    if ((a.z > z) != (b.z > z) && x < (b.x - a.x) * (z - a.z) / (b.z - a.z) + a.x) inside = !inside;
  }
  return inside;
}

}  // namespace

// Adds up the signed volumes of the tetrahedra between the origin and each triangle. For a closed
// surface the parts outside it cancel, so the origin may lie anywhere. Outward winding gives a
// positive result and inward winding a negative one. For corners at the origin and one unit along
// each axis, only the slanted face contributes: 1/6.
double ContentChecker::HullVolume(const glm::vec3* points, const uint16_t* indices, uint32_t indexCount) {
  double volume = 0.0;
  for (uint32_t t = 0; t + 2 < indexCount; t += 3) {
    const glm::dvec3 a(points[indices[t]]), b(points[indices[t + 1]]), c(points[indices[t + 2]]);
    volume += glm::dot(a, glm::cross(b, c)) / 6.0;
  }
  return volume;
}

double ContentChecker::ShapeVolume(const LevelData& level, const ShapeData& shape) {
  if (shape.kind == ShapeKind::box) {
    // Each side is twice its half extent, hence 2 x 2 x 2: half extents 1, 2, 3 give 48.
    return 8.0 * shape.halfExtents.x * shape.halfExtents.y * shape.halfExtents.z;
  }
  const HullData& hull = level.hulls[shape.hull];
  return HullVolume(level.hullPoints.data() + hull.firstPoint, level.hullIndices.data() + hull.firstIndex,
                    hull.indexCount);
}

// Works in two stages: first the names, then the masks and collision pairs that are built from
// those names.
bool ContentChecker::CheckLayers(const LayerTable& layers, const std::string& where,
                                 std::vector<std::string>& problems) const {
  const size_t before = problems.size();
  // Bit i is set when layer i has a name. Masks are later held against it to find bits that point
  // at nameless layers.
  uint32_t named = 0;
  for (int i = 0; i < kLayerCount; ++i) {
    if (!layers.names[static_cast<size_t>(i)].empty()) named |= 1u << i;
  }
  for (const char* name : kRequiredLayers) {
    if (layers.Find(name) < 0) Problem(problems, where, std::string("no layer '") + name + "'");
  }
  // Everything below shifts by the result of Find, which is negative for a missing layer, so it
  // must not run until all names are there.
  if (problems.size() != before) return false;
  auto bit = [&](const char* name) { return 1u << layers.Find(name); };
  struct MaskRule {
    const char* mask;
    uint32_t value;
    uint32_t mustHave;
  };
  const MaskRule rules[] = {
      {"layerMaskTerrain", layers.layerMaskTerrain, bit("terrain")},
      {"layerMaskObject", layers.layerMaskObject, bit("objects")},
      {"layerMaskDamage", layers.layerMaskDamage, bit("objects") | bit("fragments") | bit("barrels") | bit("figures")},
      {"layerMaskPutBomb", layers.layerMaskPutBomb, bit("terrain") | bit("objects")},
      {"layerMenuItem", layers.layerMenuItem, bit("menu")},
      {"layerDetonator", layers.layerDetonator, bit("detonator")},
  };
  for (const MaskRule& rule : rules) {
    // Every needed bit has to be set, while extra ones are allowed. A need of binary 0110 against
    // a value of 0100 leaves 0100 and fails.
    if ((rule.value & rule.mustHave) != rule.mustHave) {
      Problem(problems, where, std::string(rule.mask) + " lacks a layer it needs");
    }
    if ((rule.value & ~named) != 0) Problem(problems, where, std::string(rule.mask) + " names an unused layer");
  }
  // Rays for supports and damage must never pick the interface's own layers.
  if ((layers.layerMaskObject | layers.layerMaskDamage | layers.layerMaskTerrain) & (bit("menu") | bit("detonator"))) {
    Problem(problems, where, "a game mask includes the menu or detonator layer");
  }
  auto collide = [&](const char* a, const char* b) {
    // Row a of the table holds one bit per layer; bit b says whether the two collide.
    return ((layers.collides[static_cast<size_t>(layers.Find(a))] >> layers.Find(b)) & 1u) != 0;
  };
  const std::pair<const char*, const char*> mustCollide[] = {
      {"fragments", "terrain"}, {"fragments", "objects"}, {"objects", "terrain"}, {"bombs", "objects"},
      {"bombs", "terrain"},     {"barrels", "terrain"},   {"figures", "terrain"}, {"props", "terrain"}};
  for (const auto& [a, b] : mustCollide) {
    if (!collide(a, b)) Problem(problems, where, std::string(a) + " do not collide with " + b);
  }
  if (collide("menu", "objects") || collide("detonator", "objects")) {
    Problem(problems, where, "interface layers collide with the level");
  }
  return problems.size() == before;
}

// Looks for a floor at the origin, a scenery mesh, and an empty ring around the origin for the
// camera to move in.
bool ContentChecker::CheckWorld(const WorldData& world, const LayerTable& layers, const std::string& where,
                                std::vector<std::string>& problems) const {
  const size_t before = problems.size();
  const int terrain = layers.Find("terrain");
  bool ground = false;
  for (const StaticBoxData& box : world.colliders) {
    // The box's top face must be within 0.01 of the ground height and its footprint must contain
    // the origin, edges excluded.
    if (box.layer == terrain && std::abs(box.center.y + box.halfExtents.y - kGroundTop) < 0.01f &&
        std::abs(box.center.x) < box.halfExtents.x && std::abs(box.center.z) < box.halfExtents.z) {
      ground = true;
    }
  }
  if (!ground) Problem(problems, where, "no ground on the terrain layer under the origin");
  if (world.mesh.indices.empty()) Problem(problems, where, "no scenery mesh");
  // Written as a negation so that a NaN radius is reported too.
  if (!(world.clearRadius > 0)) Problem(problems, where, "clear radius is not positive");
  for (size_t i = 0; i < world.mesh.positions.size(); ++i) {
    const glm::vec3& p = world.mesh.positions[i];
    // Ground and pavement lie flat; anything standing up inside the clear radius could block the camera.
    if (p.y > 0.5f && std::hypot(p.x, p.z) < world.clearRadius) {
      Problem(problems, where, "scenery stands inside the clear radius at vertex " + std::to_string(i));
      // One vertex is enough to show the problem; a misplaced model would otherwise fill the list
      // with thousands of lines.
      break;
    }
  }
  return problems.size() == before;
}

// Later steps use what earlier ones built: the cell loop fills owner, and the solids and their
// order serve both the overlap and the floating test. WORLD may be nullptr, which skips only the
// comparison of the camera path with the scenery. Ranges of cells and hull data are used as given
// and must lie inside the level's arrays.
bool ContentChecker::CheckLevel(const LevelData& level, const WorldData* world, const std::string& where,
                                std::vector<std::string>& problems) const {
  const size_t before = problems.size();
  const int pieceCount = static_cast<int>(level.pieces.size());
  if (pieceCount < rules_.minPieces || pieceCount > rules_.maxPieces) {
    Problem(problems, where,
            std::to_string(pieceCount) + " pieces, outside " + std::to_string(rules_.minPieces) + ".." +
                std::to_string(rules_.maxPieces));
  }
  // Bomb lists: usable kinds, no kind twice, no more stacks than the round shows.
  if (static_cast<int>(level.bombs.size()) > rules_.maxBombStacks) {
    Problem(problems, where, std::to_string(level.bombs.size()) + " bomb stacks");
  }
  std::set<int> kinds;
  for (const BombStackData& stack : level.bombs) {
    // An unusable stack is reported once and kept out of the set, so it cannot be called a
    // duplicate as well.
    if (stack.bombType < 0 || stack.bombType >= kBombKindCount || stack.bombCount < 1) {
      Problem(problems, where, "bad bomb stack kind " + std::to_string(stack.bombType));
    } else if (!kinds.insert(stack.bombType).second) {
      Problem(problems, where, "bomb kind " + std::to_string(stack.bombType) + " listed twice");
    }
  }
  // Cells: each piece owns a run of 4..16 cells, the runs cover the cell list once, and the
  // cells lie inside their piece and fill it.
  std::vector<int> owner(level.cells.size(), -1);
  // Sets owner[c] to the piece that claims cell c. What is still -1 after the loop belongs to
  // nobody and is reported further down.
  for (int i = 0; i < pieceCount; ++i) {
    const PieceData& piece = level.pieces[static_cast<size_t>(i)];
    const std::string who = "piece " + std::to_string(i);
    if (static_cast<int>(piece.cellCount) < rules_.minCellsPerPiece ||
        static_cast<int>(piece.cellCount) > rules_.maxCellsPerPiece) {
      Problem(problems, where, who + " has " + std::to_string(piece.cellCount) + " cells");
    }
    double cellVolume = 0.0;
    for (uint32_t c = piece.firstCell; c < piece.firstCell + piece.cellCount; ++c) {
      if (owner[c] >= 0) {
        Problem(problems, where,
                "cell " + std::to_string(c) + " belongs to pieces " + std::to_string(owner[c]) + " and " +
                    std::to_string(i));
        // The cell stays with the piece that claimed it first. Its volume is not added here, so
        // this piece may be reported for its volume as well.
        continue;
      }
      owner[c] = i;
      const CellData& cell = level.cells[c];
      cellVolume += ShapeVolume(level, cell.shape);
      for (const glm::vec3& corner : ShapePoints(level, cell.shape)) {
        // Cell positions are relative to the piece and in its frame, so no rotation is needed.
        // Since the piece is convex, a cell whose corners are all inside is inside as a whole.
        if (!Inside(level, piece.shape, cell.position + corner)) {
          Problem(problems, where, "cell " + std::to_string(c) + " stands out of " + who);
          break;
        }
      }
    }
    const double pieceVolume = ShapeVolume(level, piece.shape);
    // A piece of volume 8 accepts cells adding up to 7.92..8.08. The first condition catches flat
    // pieces, hulls wound inwards and NaN.
    if (!(pieceVolume > 0) || std::abs(cellVolume - pieceVolume) > kVolumeTolerance * pieceVolume) {
      Problem(problems, where,
              who + " volume " + std::to_string(pieceVolume) + " but its cells fill " + std::to_string(cellVolume));
    }
    if (piece.position.y - piece.shape.halfExtents.y < kGroundTop - kInsideTolerance) {
      Problem(problems, where, who + " reaches below the ground");
    }
  }
  // Pieces must not cut into one another: overlapping bodies fly apart the moment they fall.
  std::vector<PieceSolid> solids;
  solids.reserve(level.pieces.size());
  for (const PieceData& piece : level.pieces) solids.push_back(SolidOf(level, piece));
  // Sorting indices instead of the solids keeps the piece numbers for the messages. With low x
  // ascending, each piece need only be compared with those that start before it ends, not with all
  // the others.
  std::vector<size_t> order(solids.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::sort(order.begin(), order.end(), [&](size_t a, size_t b) { return solids[a].lo.x < solids[b].lo.x; });
  bool overlapFound = false;
  for (size_t m = 0; m < order.size() && !overlapFound; ++m) {
    const PieceSolid& a = solids[order[m]];
    for (size_t n = m + 1; n < order.size(); ++n) {
      const PieceSolid& b = solids[order[n]];
      if (b.lo.x >= a.hi.x - kOverlapTolerance) break;  // sorted by low x: no later piece reaches into A
      // A cheap test of the bounds on y and z, with the same tolerance as the exact test, spares
      // most pairs the many axes of SolidsOverlap.
      if (b.lo.y >= a.hi.y - kOverlapTolerance || a.lo.y >= b.hi.y - kOverlapTolerance ||
          b.lo.z >= a.hi.z - kOverlapTolerance || a.lo.z >= b.hi.z - kOverlapTolerance) {
        continue;
      }
      if (SolidsOverlap(a, b)) {
        auto box = [](const PieceSolid& p) {
          char text[128];
          std::snprintf(text, sizeof text, "(%.1f %.1f %.1f .. %.1f %.1f %.1f)", p.lo.x, p.lo.y, p.lo.z, p.hi.x, p.hi.y,
                        p.hi.z);
          return std::string(text);
        };
        Problem(problems, where,
                "pieces " + std::to_string(order[m]) + " " + box(a) + " and " + std::to_string(order[n]) + " " +
                    box(b) + " overlap");
        // Ends the outer loop too, so only the first overlapping pair is reported.
        overlapFound = true;
        break;
      }
    }
  }
  // Every piece connects to the building's base through pieces that touch: nothing floats.
  std::vector<std::vector<size_t>> touching(solids.size());
  // A second sweep over the same order, now with the bounds widened by the touch gap. Pairs that
  // merely sit close together were passed over by the first one.
  for (size_t m = 0; m < order.size(); ++m) {
    const PieceSolid& a = solids[order[m]];
    for (size_t n = m + 1; n < order.size(); ++n) {
      const PieceSolid& b = solids[order[n]];
      if (b.lo.x > a.hi.x + kTouchGap) break;
      if (b.lo.y > a.hi.y + kTouchGap || a.lo.y > b.hi.y + kTouchGap || b.lo.z > a.hi.z + kTouchGap ||
          a.lo.z > b.hi.z + kTouchGap) {
        continue;
      }
      // The negated gap makes the test accept solids up to 0.1 apart as well as those in contact.
      if (SolidsOverlap(a, b, -kTouchGap)) {
        // Stored for both pieces and by piece number, not by sorted place, because the search
        // below may arrive from either side.
        touching[order[m]].push_back(order[n]);
        touching[order[n]].push_back(order[m]);
      }
    }
  }
  // A flood fill from the base: whatever it reaches through touching pieces is held up, and the
  // rest floats.
  std::vector<bool> grounded(solids.size(), false);
  std::vector<size_t> frontier;
  for (size_t i = 0; i < solids.size(); ++i) {
    // The base is the lowest level of the building's own bounds, not y = 0, so a building on a
    // raised plinth works too.
    if (solids[i].lo.y <= level.boundsMin.y + kInsideTolerance) {
      grounded[i] = true;
      frontier.push_back(i);
    }
  }
  while (!frontier.empty()) {
    const size_t i = frontier.back();
    frontier.pop_back();
    for (size_t j : touching[i]) {
      if (!grounded[j]) {
        // Marking a piece before it is pushed lets it enter the list only once, so the search ends
        // even when pieces touch in a ring.
        grounded[j] = true;
        frontier.push_back(j);
      }
    }
  }
  for (size_t i = 0; i < grounded.size(); ++i) {
    if (!grounded[i]) {
      Problem(problems, where, "piece " + std::to_string(i) + " floats: nothing joins it to the ground");
      break;
    }
  }
  for (size_t c = 0; c < owner.size(); ++c) {
    if (owner[c] < 0) {
      Problem(problems, where, "cell " + std::to_string(c) + " belongs to no piece");
      break;
    }
  }
  // The camera path goes round the whole building and stays inside the scenery's clear ring.
  if (level.cameraPath.size() >= 3) {
    // The building's footprint widened by the margin: bounds of -10..10 put the corners at -14 and
    // 14.
    const float corners[4][2] = {{level.boundsMin.x - kPathMargin, level.boundsMin.z - kPathMargin},
                                 {level.boundsMax.x + kPathMargin, level.boundsMin.z - kPathMargin},
                                 {level.boundsMin.x - kPathMargin, level.boundsMax.z + kPathMargin},
                                 {level.boundsMax.x + kPathMargin, level.boundsMax.z + kPathMargin}};
    for (const auto& corner : corners) {
      if (!InsidePath(level.cameraPath, corner[0], corner[1])) {
        Problem(problems, where, "camera path does not enclose the building");
        break;
      }
    }
    if (world != nullptr) {
      for (const glm::vec3& p : level.cameraPath) {
        // The camera swings out behind the path, so that distance is added to the point's own. A
        // path point at x 30, z 40 lies 50 from the origin and needs a clear radius of at least
        // 100.
        if (std::hypot(p.x, p.z) + kFollowDistance > world->clearRadius) {
          Problem(problems, where,
                  "camera path runs into the scenery (clear radius " + std::to_string(world->clearRadius) + ")");
          break;
        }
      }
    }
  }
  for (const KillZoneData& zone : level.killZones) {
    // The top of the zone may touch the ground but not pass it: a centre at -5 with half height 5
    // is accepted.
    if (zone.center.y + zone.halfExtents.y > kGroundTop) Problem(problems, where, "kill zone reaches above the ground");
  }
  if (level.killZones.empty()) Problem(problems, where, "no kill zone");
  if (!(level.boundsMax.y > level.boundsMin.y)) Problem(problems, where, "empty building bounds");
  return problems.size() == before;
}

// LEVEL may be nullptr; then only the mesh and its plinth are checked, not how the fixtures fit
// the building.
bool ContentChecker::CheckLevelMesh(const LevelMeshData& mesh, const LevelData* level, const LayerTable& layers,
                                    const std::string& where, std::vector<std::string>& problems) const {
  const size_t before = problems.size();
  const int terrain = layers.Find("terrain");
  const bool hasGround = std::any_of(mesh.colliders.begin(), mesh.colliders.end(),
                                     [&](const StaticBoxData& b) { return b.layer == terrain; });
  if (!hasGround) Problem(problems, where, "no plinth on the terrain layer");
  if (mesh.mesh.indices.empty()) Problem(problems, where, "empty mesh");
  if (level != nullptr) {
    // Fixtures must not cut into the building: a piece inside a static collider could never fall.
    for (size_t b = 0; b < mesh.colliders.size(); ++b) {
      const StaticBoxData& box = mesh.colliders[b];
      const glm::mat3 axes = glm::mat3_cast(box.rotation);
      glm::vec3 reach(0.0f);
      // Adding the absolute size of each turned axis gives the half size of the upright box around
      // a rotated one. Half extents (3, 1, 1) turned 90 degrees about y give (1, 1, 3).
      for (int k = 0; k < 3; ++k) reach += glm::abs(axes[k] * box.halfExtents[k]);
      const glm::vec3 lo = box.center - reach, hi = box.center + reach;
      for (size_t i = 0; i < level->pieces.size(); ++i) {
        const PieceData& piece = level->pieces[i];
        const glm::mat3 pieceAxes = glm::mat3_cast(piece.rotation);
        glm::vec3 pieceReach(0.0f);
        for (int k = 0; k < 3; ++k) pieceReach += glm::abs(pieceAxes[k] * piece.shape.halfExtents[k]);
        // The piece's bounds are drawn in by 0.02 on every side, so a piece that just rests
        // against a fixture is not reported.
        const glm::vec3 plo = piece.position - pieceReach + kInsideTolerance;
        const glm::vec3 phi = piece.position + pieceReach - kInsideTolerance;
        if (hi.x > plo.x && lo.x < phi.x && hi.y > plo.y && lo.y < phi.y && hi.z > plo.z && lo.z < phi.z) {
          Problem(problems, where, "static collider " + std::to_string(b) + " cuts into piece " + std::to_string(i));
          // Makes the outer loop's condition fail, so only the first cut is reported. It must come
          // after the message, which still needs the collider's number.
          b = mesh.colliders.size();
          break;
        }
      }
    }
  }
  return problems.size() == before;
}

}  // namespace td
