#include "content_builder/StructureBuilder.h"

#include <algorithm>
#include <cmath>

namespace td {
namespace {

constexpr int kMinCells = 4;
constexpr int kMaxCells = 16;
constexpr float kReferenceLength = 30.0f;  // a piece this long gets the material's full health
constexpr float kSplitJitter = 0.18f;      // how far a cut may wander from the even grid, in cells
// A cell this long on its longest side gets the material's cell health; a shard of half that
// gets half, a block twice that long up to kCellHealthMost times: big chunks survive the fall
// that bursts small ones, so a collapse leaves a pile of its larger pieces.
constexpr float kReferenceCell = 6.0f;
constexpr float kCellHealthLeast = 0.5f;
constexpr float kCellHealthMost = 1.75f;

// More cells for bigger pieces, but few: the rubble of a full collapse must stay affordable.
int CellTarget(float longest) {
  if (longest < 8.0f) return 4;
  if (longest < 14.0f) return 6;
  if (longest < 20.0f) return 8;
  if (longest < 26.0f) return 10;
  return 12;
}

// Cuts per axis so that the product reaches the target and cells stay roughly cube-like.
glm::ivec3 GridFor(const glm::dvec3& size, int target) {
  glm::ivec3 n(1);
  while (n.x * n.y * n.z < target) {
    int axis = 0;
    double best = -1.0;
    for (int k = 0; k < 3; ++k) {
      const double share = size[k] / n[k];
      if (share > best && n[(k + 1) % 3] * n[(k + 2) % 3] * (n[k] + 1) <= kMaxCells) {
        best = share;
        axis = k;
      }
    }
    if (best < 0) break;
    ++n[axis];
  }
  return n;
}

std::vector<double> Cuts(double lo, double hi, int count, Random& random) {
  std::vector<double> cuts{lo};
  for (int i = 1; i < count; ++i) {
    const double jitter = random.Range(-kSplitJitter, kSplitJitter);
    cuts.push_back(lo + (hi - lo) * (i + jitter) / count);
  }
  cuts.push_back(hi);
  return cuts;
}

}  // namespace

StructureBuilder::StructureBuilder(const MaterialTable& materials, uint64_t seed, bool countOnly)
    : materials_(materials), random_(seed), cellRandom_(seed ^ 0xce11ull), countOnly_(countOnly) {}

uint32_t StructureBuilder::Vary(uint32_t color, float amount, Random& random) {
  const float f = 1.0f + random.Range(-amount, amount);
  uint32_t out = color & 0xff000000u;
  for (int c = 0; c < 3; ++c) {
    const float v = static_cast<float>((color >> (8 * c)) & 0xffu) * f;
    out |= static_cast<uint32_t>(std::clamp(std::lround(v), 0L, 255L)) << (8 * c);
  }
  return out;
}

uint32_t StructureBuilder::Mix(uint32_t a, uint32_t b, float t) {
  uint32_t out = 0;
  for (int c = 0; c < 4; ++c) {
    const float va = static_cast<float>((a >> (8 * c)) & 0xffu);
    const float vb = static_cast<float>((b >> (8 * c)) & 0xffu);
    out |= static_cast<uint32_t>(std::lround(va + (vb - va) * t)) << (8 * c);
  }
  return out;
}

uint32_t StructureBuilder::Pick(MaterialKind material) {
  const std::vector<uint32_t>& palette = materials_[material].palette;
  return palette[static_cast<size_t>(random_.Range(0, static_cast<int>(palette.size())))];
}

void StructureBuilder::Box(const glm::vec3& lo, const glm::vec3& hi, MaterialKind material, uint32_t color) {
  AddPiece(ConvexPolyhedron::Box(glm::dvec3(lo), glm::dvec3(hi)), material, color, 0);
}

void StructureBuilder::Solid(const ConvexPolyhedron& solid, MaterialKind material, uint32_t color, bool slope) {
  AddPiece(solid, material, color, static_cast<uint8_t>(kPieceMeshCollider | (slope ? kPieceSlope : 0)));
}

ShapeData StructureBuilder::MakeShape(const ConvexPolyhedron& solid, const glm::dvec3& centre) {
  ShapeData shape;
  shape.halfExtents = glm::vec3((solid.Max() - solid.Min()) * 0.5);
  if (solid.IsAxisBox()) {
    shape.kind = ShapeKind::box;
    return shape;
  }
  shape.kind = ShapeKind::hull;
  HullData hull;
  hull.firstPoint = static_cast<uint32_t>(level_.hullPoints.size());
  hull.firstIndex = static_cast<uint32_t>(level_.hullIndices.size());
  std::vector<glm::vec3> points;
  std::vector<uint16_t> indices;
  solid.ToHull(centre, points, indices);
  level_.hullPoints.insert(level_.hullPoints.end(), points.begin(), points.end());
  level_.hullIndices.insert(level_.hullIndices.end(), indices.begin(), indices.end());
  hull.pointCount = static_cast<uint32_t>(points.size());
  hull.indexCount = static_cast<uint32_t>(indices.size());
  shape.hull = static_cast<uint32_t>(level_.hulls.size());
  level_.hulls.push_back(hull);
  return shape;
}

void StructureBuilder::AddPiece(const ConvexPolyhedron& solid, MaterialKind material, uint32_t color, uint8_t flags) {
  const MaterialLook& look = materials_[material];
  const glm::dvec3 lo = solid.Min(), hi = solid.Max();
  if (countOnly_) {
    // Same draws from the generator as a full build, so the sizes match what a full build makes.
    Vary(color, 0.04f, random_);
    level_.pieces.emplace_back();
    min_ = glm::min(min_, glm::vec3(lo));
    max_ = glm::max(max_, glm::vec3(hi));
    return;
  }
  const glm::dvec3 centre = (lo + hi) * 0.5;
  PieceData piece;
  piece.position = glm::vec3(centre);
  piece.material = material;
  piece.color = Vary(color, 0.04f, random_);
  piece.shape = MakeShape(solid, centre);
  // A piece that came out as a box collides as a box, whatever was asked.
  piece.flags = piece.shape.kind == ShapeKind::box ? static_cast<uint8_t>(flags & ~kPieceMeshCollider) : flags;
  const float longest = static_cast<float>(std::max({hi.x - lo.x, hi.y - lo.y, hi.z - lo.z}));
  piece.health = look.health * (0.7f + 0.3f * std::min(longest / kReferenceLength, 1.0f));
  piece.mass = static_cast<float>(solid.Volume()) * look.density;
  AddCells(solid, centre, piece, look, piece.color);
  level_.pieces.push_back(piece);
  min_ = glm::min(min_, glm::vec3(lo));
  max_ = glm::max(max_, glm::vec3(hi));
}

void StructureBuilder::AddCells(const ConvexPolyhedron& solid, const glm::dvec3& centre, PieceData& piece,
                                const MaterialLook& look, uint32_t color) {
  const glm::dvec3 lo = solid.Min(), hi = solid.Max();
  const glm::dvec3 size = hi - lo;
  const float longest = static_cast<float>(std::max({size.x, size.y, size.z}));
  const double volume = solid.Volume();
  piece.firstCell = static_cast<uint32_t>(level_.cells.size());
  std::vector<ConvexPolyhedron> parts;
  // Solids that are not boxes may leave grid cells empty at their slanted faces: ask for more.
  for (int target = CellTarget(longest); target <= kMaxCells; target += 2) {
    const glm::ivec3 n = GridFor(size, target);
    std::vector<double> cuts[3];
    for (int k = 0; k < 3; ++k) cuts[k] = Cuts(lo[k], hi[k], n[k], cellRandom_);
    parts.assign(1, solid);
    for (int k = 0; k < 3; ++k) {
      std::vector<ConvexPolyhedron> next;
      for (const ConvexPolyhedron& part : parts) {
        ConvexPolyhedron rest = part;
        glm::dvec3 axis(0.0);
        axis[k] = 1.0;
        for (int i = 1; i < n[k]; ++i) {
          auto [below, above] = rest.Split(axis, cuts[k][static_cast<size_t>(i)]);
          if (!below.empty() && below.Volume() > volume * 1e-4) next.push_back(std::move(below));
          rest = std::move(above);
          if (rest.empty()) break;
        }
        if (!rest.empty() && rest.Volume() > volume * 1e-4) next.push_back(std::move(rest));
      }
      parts = std::move(next);
    }
    if (static_cast<int>(parts.size()) >= kMinCells) break;
  }
  const float cellVolumeShare = static_cast<float>(1.0 / std::max<size_t>(parts.size(), 1));
  for (const ConvexPolyhedron& part : parts) {
    const glm::dvec3 cellCentre = (part.Min() + part.Max()) * 0.5;
    CellData cell;
    cell.position = glm::vec3(cellCentre - centre);
    cell.shape = MakeShape(part, cellCentre);
    const uint32_t base = look.cellTint != 0 ? Mix(color, look.cellTint, 0.2f) : color;
    cell.color = Vary(base, 0.03f, cellRandom_);
    const glm::dvec3 cellSize = part.Max() - part.Min();
    const float cellLongest = static_cast<float>(std::max({cellSize.x, cellSize.y, cellSize.z}));
    cell.health = look.cellHealth * std::clamp(cellLongest / kReferenceCell, kCellHealthLeast, kCellHealthMost);
    cell.mass = std::max(piece.mass * cellVolumeShare, 0.01f);
    level_.cells.push_back(cell);
  }
  piece.cellCount = static_cast<uint32_t>(parts.size());
}

}  // namespace td
