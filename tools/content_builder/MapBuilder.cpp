#include "content_builder/MapBuilder.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <glm/geometric.hpp>
#include <glm/vec2.hpp>
#include <limits>

#include "content_builder/ConvexPolyhedron.h"
#include "content_builder/MeshBuilder.h"
#include "content_builder/StructureBuilder.h"
#include "platform/system/Random.h"

namespace td {
namespace {

using Poly = ConvexPolyhedron;

// The board's measures (world units). The map view's camera hangs 80 above the spot it centres
// and 32 toward the viewer, looking down at about 70 degrees: a portrait screen sees some 60 by
// 110 units of board, the sliding view's bounds add 215 by 150.
constexpr std::array<float, 4> kRings{0.3f, 0.56f, 0.8f, 1.0f};  // the land's rings, shore last
constexpr std::array<int, 4> kRingPoints{7, 14, 24, 36};         // and their corners
constexpr float kShoreHeight = 0.7f;                             // the land's edge above the sea
constexpr float kBeachOut = 1.07f;                               // the beach reaches this far out
constexpr float kBeachHeight = 0.25f;
constexpr float kCliffFoot = -1.4f;  // the shore's walls reach under the waves
constexpr float kSeaSwell = 0.15f;   // the sea's facets rise and fall this much
constexpr float kSeaTile = 24.0f;
constexpr float kPlazaRadius = 8.0f;  // a spot's town stands on a round plaza
constexpr float kPinClear = 8.0f;     // no scenery this near a pin
// A spot's label stands on the side toward the camera, where the town leaves room, so that it
// reads under the pin and never over it.
constexpr glm::vec3 kLabelOffset{0.0f, 1.5f, -9.5f};
constexpr float kPickHalf = 6.5f;  // a tap within this of the pin picks it
constexpr float kPickRise = 5.0f;
constexpr float kContinentLabelRise = 7.0f;
constexpr float kMaxSpotReach = 0.72f;  // spots stand at most this share of the way to the shore
constexpr int kIslets = 14;             // small rocky islands in the open sea
constexpr int kPicturePad = 6;
constexpr int kPictureSamples = 3;  // per pixel side: edges come out smooth

struct Look {
  std::vector<uint32_t> ground;
  uint32_t shore = 0, cliff = 0, plaza = 0;
  float density = 0.3f;  // share of land facets that carry a decoration
};

struct SpotRecipe {
  int country = 0;
  int price = 0;
  glm::vec2 at{0.0f};
  int look = 0;
};

struct Island {
  glm::vec2 centre{0.0f};
  glm::vec2 radius{1.0f};
  std::array<float, 3> phase{};
  std::array<float, 3> amount{};

  /// The shore's distance from the centre in the direction THETA, as a share of the ellipse's.
  float Shape(float theta) const {
    return 1.0f + amount[0] * std::sin(2.0f * theta + phase[0]) + amount[1] * std::sin(3.0f * theta + phase[1]) +
           amount[2] * std::sin(5.0f * theta + phase[2]);
  }
  glm::vec2 Point(float theta, float share) const {
    const float s = Shape(theta) * share;
    return centre + glm::vec2(radius.x * std::cos(theta), radius.y * std::sin(theta)) * s;
  }
  /// How far out POINT lies: 0 at the centre, 1 on the shore.
  float Reach(glm::vec2 point) const {
    const glm::vec2 d = (point - centre) / radius;
    const float theta = std::atan2(d.y, d.x);
    return glm::length(d) / Shape(theta);
  }
};

/// A "#rrggbb" written as 0xrrggbb, as a content colour (0xAABBGGRR).
constexpr uint32_t Rgb(uint32_t hex) {
  return 0xff000000u | ((hex >> 16) & 0xffu) | (hex & 0xff00u) | ((hex & 0xffu) << 16);
}

glm::vec3 At(glm::vec2 p, float y) { return {p.x, y, p.y}; }

/// A point of the board from above: [x, z].
glm::vec2 ReadXZ(const RecipeValue& value) {
  if (value.size() != 2) value.Fail("needs [x, z]");
  return {static_cast<float>(value[0].Number(-5000, 5000)), static_cast<float>(value[1].Number(-5000, 5000))};
}

/// The triangle with its face up, whatever order the corners come in.
void Up(MeshBuilder& m, const glm::vec3& a, const glm::vec3& b, const glm::vec3& c, uint32_t color) {
  if (glm::cross(b - a, c - a).y >= 0.0f) {
    m.Triangle(a, b, c, color);
  } else {
    m.Triangle(a, c, b, color);
  }
}

/// A wall quad from the top edge A-B down to FOOT, facing away from CENTRE.
void Wall(MeshBuilder& m, const glm::vec3& a, const glm::vec3& b, float foot, glm::vec2 centre, uint32_t color) {
  const glm::vec3 a0(a.x, foot, a.z), b0(b.x, foot, b.z);
  const glm::vec3 mid = 0.5f * (a + b);
  const glm::vec3 outward(mid.x - centre.x, 0.0f, mid.z - centre.y);
  const bool keep = glm::dot(glm::cross(b - a, a0 - a), outward) >= 0.0f;
  if (keep) {
    m.Triangle(a, b, a0, color);
    m.Triangle(b, b0, a0, color);
  } else {
    m.Triangle(a, a0, b, color);
    m.Triangle(b, a0, b0, color);
  }
}

Poly Cylinder(float x, float z, float r, float y0, float y1, int sides = 8) {
  return Poly::Prism(Poly::RegularOutline(sides, r, x, z, M_PI / sides), 1, y0, y1);
}

Poly Cone(float x, float z, float r, float y0, float height, int sides = 7) {
  std::vector<glm::dvec3> base;
  for (const glm::dvec2& p : Poly::RegularOutline(sides, r, x, z, 0.4)) base.emplace_back(p.y, y0, p.x);
  return Poly::Pyramid(base, {x, y0 + height, z});
}

// ---- Scenery, built around a point of the land (x, z) standing at height y ----------------

constexpr uint32_t kTrunk = Rgb(0x7a5236), kLeaf = Rgb(0x3f8f3a), kRoof = Rgb(0xc8442f), kWall = Rgb(0xf1e6d0),
                   kSandstone = Rgb(0xd9b779), kPalm = Rgb(0x4f9a3a), kPine = Rgb(0x2f6b45), kSnow = Rgb(0xf4f7fb),
                   kShed = Rgb(0x9c6b43), kGlass = Rgb(0x8fc9e8), kConcrete = Rgb(0xa9b0b8), kSteel = Rgb(0x5d6670),
                   kCrane = Rgb(0xf2c230), kRock = Rgb(0x8d8a84);

void Tree(MeshBuilder& m, float x, float z, float y, Random& r) {
  const float h = r.Range(2.2f, 3.6f);
  m.Box({x - 0.3f, y - 0.3f, z - 0.3f}, {x + 0.3f, y + 1.0f, z + 0.3f}, kTrunk);
  m.Solid(Cone(x, z, h * 0.45f, y + 0.8f, h), StructureBuilder::Vary(kLeaf, 0.1f, r));
}

void House(MeshBuilder& m, float x, float z, float y, Random& r) {
  const float w = r.Range(1.4f, 2.0f), d = r.Range(1.2f, 1.7f), h = r.Range(1.6f, 2.4f);
  m.Box({x - w, y - 0.3f, z - d}, {x + w, y + h, z + d}, StructureBuilder::Vary(kWall, 0.05f, r));
  // A gable along x.
  const std::vector<glm::dvec2> gable{{y + h, z - d - 0.3}, {y + h, z + d + 0.3}, {y + h + 1.4, z}};
  m.Solid(Poly::Prism(gable, 0, x - w - 0.2, x + w + 0.2), StructureBuilder::Vary(kRoof, 0.08f, r));
}

void Palm(MeshBuilder& m, float x, float z, float y, Random& r) {
  const float h = r.Range(2.6f, 3.6f);
  m.Box({x - 0.2f, y - 0.3f, z - 0.2f}, {x + 0.2f, y + h, z + 0.2f}, kTrunk);
  m.Solid(Cylinder(x, z, 1.4f, y + h - 0.2f, y + h + 0.4f, 5), StructureBuilder::Vary(kPalm, 0.1f, r));
}

void FlatHouse(MeshBuilder& m, float x, float z, float y, Random& r) {
  const float w = r.Range(1.2f, 2.0f), d = r.Range(1.2f, 2.0f), h = r.Range(1.4f, 2.8f);
  const uint32_t wall = StructureBuilder::Vary(kSandstone, 0.06f, r);
  m.Box({x - w, y - 0.3f, z - d}, {x + w, y + h, z + d}, wall);
  m.Box({x - w - 0.15f, y + h, z - d - 0.15f}, {x + w + 0.15f, y + h + 0.3f, z + d + 0.15f},
        StructureBuilder::Mix(wall, kWall, 0.4f));
}

void WaterTower(MeshBuilder& m, float x, float z, float y, Random&) {
  for (const float sx : {-0.8f, 0.8f}) {
    for (const float sz : {-0.8f, 0.8f})
      m.Box({x + sx - 0.15f, y - 0.3f, z + sz - 0.15f}, {x + sx + 0.15f, y + 3.5f, z + sz + 0.15f}, kSteel);
  }
  m.Solid(Cylinder(x, z, 1.4f, y + 3.5f, y + 5.3f), Rgb(0xb8c2c9));
  m.Solid(Cone(x, z, 1.5f, y + 5.3f, 0.8f, 8), kSteel);
}

void Dune(MeshBuilder& m, float x, float z, float y, Random& r) {
  const float s = r.Range(1.6f, 3.0f);
  m.Solid(Cone(x, z, s * 1.6f, y - 0.4f, s * 0.6f, 5), StructureBuilder::Vary(Rgb(0xe7c982), 0.05f, r));
}

void Pine(MeshBuilder& m, float x, float z, float y, Random& r) {
  const float h = r.Range(2.6f, 4.0f);
  m.Box({x - 0.25f, y - 0.3f, z - 0.25f}, {x + 0.25f, y + 0.8f, z + 0.25f}, kTrunk);
  const uint32_t needles = StructureBuilder::Vary(kPine, 0.08f, r);
  m.Solid(Cone(x, z, h * 0.4f, y + 0.6f, h * 0.7f, 6), needles);
  m.Solid(Cone(x, z, h * 0.26f, y + 0.6f + h * 0.45f, h * 0.55f, 6), StructureBuilder::Mix(needles, kSnow, 0.55f));
}

void Mountain(MeshBuilder& m, float x, float z, float y, Random& r) {
  const float s = r.Range(3.5f, 6.0f);
  m.Solid(Cone(x, z, s, y - 0.4f, s * 1.1f, 5), StructureBuilder::Vary(Rgb(0x9aa3ad), 0.05f, r));
  m.Solid(Cone(x, z, s * 0.42f, y - 0.4f + s * 0.64f, s * 0.46f, 5), kSnow);
}

void Shed(MeshBuilder& m, float x, float z, float y, Random& r) {
  const float w = r.Range(1.3f, 2.0f), d = r.Range(1.1f, 1.5f), h = r.Range(1.3f, 1.9f);
  m.Box({x - w, y - 0.3f, z - d}, {x + w, y + h, z + d}, StructureBuilder::Vary(kShed, 0.08f, r));
  const std::vector<glm::dvec2> roof{{y + h, z - d - 0.2}, {y + h, z + d + 0.2}, {y + h + 1.0, z}};
  m.Solid(Poly::Prism(roof, 0, x - w - 0.2, x + w + 0.2), kSnow);
}

void Container(MeshBuilder& m, float x, float z, float y, Random& r) {
  static constexpr uint32_t kColors[] = {Rgb(0xd1495b), Rgb(0x2e86ab), Rgb(0xedae49), Rgb(0x3f9e4d)};
  m.Box({x - 1.6f, y - 0.3f, z - 0.7f}, {x + 1.6f, y + 1.3f, z + 0.7f}, kColors[r.Range(0, 4)]);
}

void Crane(MeshBuilder& m, float x, float z, float y, Random&) {
  m.Box({x - 0.3f, y - 0.3f, z - 0.3f}, {x + 0.3f, y + 7.0f, z + 0.3f}, kCrane);
  m.Box({x - 1.2f, y + 6.6f, z - 0.25f}, {x + 4.5f, y + 7.2f, z + 0.25f}, kCrane);
  m.Box({x + 3.9f, y + 3.6f, z - 0.08f}, {x + 4.1f, y + 6.6f, z + 0.08f}, kSteel);
}

void Tower(MeshBuilder& m, float x, float z, float y, Random& r) {
  const float w = r.Range(1.1f, 1.8f), h = r.Range(4.0f, 10.0f);
  const uint32_t face =
      r.Value() < 0.5f ? StructureBuilder::Vary(kGlass, 0.08f, r) : StructureBuilder::Vary(kConcrete, 0.06f, r);
  m.Box({x - w, y - 0.3f, z - w}, {x + w, y + h, z + w}, face);
  m.Box({x - w * 0.6f, y + h, z - w * 0.6f}, {x + w * 0.6f, y + h + 0.6f, z + w * 0.6f}, kSteel);
}

void Block(MeshBuilder& m, float x, float z, float y, Random& r) {
  const float w = r.Range(1.4f, 2.2f), d = r.Range(1.2f, 2.0f), h = r.Range(2.0f, 3.6f);
  m.Box({x - w, y - 0.3f, z - d}, {x + w, y + h, z + d}, StructureBuilder::Vary(kConcrete, 0.08f, r));
}

using Decoration = void (*)(MeshBuilder&, float, float, float, Random&);

struct LookScenery {
  std::vector<Decoration> land;  // scattered over the land
  std::vector<Decoration> town;  // around a spot's pin
};

// By look: meadow, desert, snow, city.
const LookScenery& Scenery(int look) {
  static const std::array<LookScenery, 4> kScenery{{
      {{Tree, Tree, Tree, House}, {House, House, Tree, House}},
      {{Dune, Dune, Palm, FlatHouse}, {FlatHouse, FlatHouse, Palm, WaterTower}},
      {{Pine, Pine, Mountain, Pine}, {Shed, Container, Crane, Shed}},
      {{Block, Tree, Tower, Block}, {Tower, Tower, Block, Tower}},
  }};
  return kScenery[static_cast<size_t>(std::clamp(look, 0, 3))];
}

// ---- The land -------------------------------------------------------------------------

struct LandFacet {
  glm::vec3 a, b, c;
  int look = 0;
};

/// Where a point of the land stands: the height of the facet under it (the lowest land height
/// when none is).
float HeightAt(const std::vector<LandFacet>& facets, glm::vec2 p) {
  for (const LandFacet& f : facets) {
    const glm::vec2 a(f.a.x, f.a.z), b(f.b.x, f.b.z), c(f.c.x, f.c.z);
    const float den = (b.y - c.y) * (a.x - c.x) + (c.x - b.x) * (a.y - c.y);
    if (std::abs(den) < 1e-9f) continue;
    const float u = ((b.y - c.y) * (p.x - c.x) + (c.x - b.x) * (p.y - c.y)) / den;
    const float v = ((c.y - a.y) * (p.x - c.x) + (a.x - c.x) * (p.y - c.y)) / den;
    const float w = 1.0f - u - v;
    if (u >= -1e-4f && v >= -1e-4f && w >= -1e-4f) return u * f.a.y + v * f.b.y + w * f.c.y;
  }
  return kShoreHeight;
}

/// The look of the land at P: that of the nearest spot, with a wavering border; the
/// continent's own without spots.
int LookAt(glm::vec2 p, const std::vector<SpotRecipe>& spots, int fallback, float wobble) {
  int best = fallback;
  float bestDistance = std::numeric_limits<float>::max();
  for (const SpotRecipe& spot : spots) {
    const glm::vec2 d = p - spot.at;
    const float distance = glm::length(d) + 5.0f * std::sin(0.15f * p.x + wobble) * std::cos(0.13f * p.y - wobble);
    if (distance < bestDistance) {
      bestDistance = distance;
      best = spot.look;
    }
  }
  return best;
}

float NearestSpot(glm::vec2 p, const std::vector<SpotRecipe>& spots) {
  float best = std::numeric_limits<float>::max();
  for (const SpotRecipe& spot : spots) best = std::min(best, glm::length(p - spot.at));
  return best;
}

/// One ring of the land: its corners by rising angle in [0, 2 pi), and those angles.
struct Ring {
  std::vector<glm::vec3> points;
  std::vector<float> angles;
};

/// The facets between an inner and an outer ring of different corner counts, walked round by
/// angle so that no facet is a sliver.
template <class Facet>
void Zip(const Ring& inner, const Ring& outer, Facet&& facet) {
  const size_t a = inner.points.size(), b = outer.points.size();
  auto angle = [](const Ring& ring, size_t k) {
    const size_t n = ring.points.size();
    return ring.angles[k % n] + (k >= n ? static_cast<float>(2.0 * M_PI) : 0.0f);
  };
  size_t i = 0, j = 0;
  while (i < a || j < b) {
    if (j >= b || (i < a && angle(inner, i + 1) <= angle(outer, j + 1))) {
      facet(inner.points[i % a], outer.points[j % b], inner.points[(i + 1) % a]);
      ++i;
    } else {
      facet(inner.points[i % a], outer.points[j % b], outer.points[(j + 1) % b]);
      ++j;
    }
  }
}

/// The island's land, shore and beach into M (board coordinates, sea level 0); its land facets
/// into FACETS; the shore outline and the beach's outer edge into RIM and BEACH.
void BuildLand(MeshBuilder& m, const Island& island, const std::vector<SpotRecipe>& spots, int fallbackLook,
               const std::vector<Look>& looks, Random& random, std::vector<LandFacet>& facets,
               std::vector<glm::vec2>& rim, std::vector<glm::vec2>& beach) {
  // Rings of corners from the middle out, more of them farther out; the corners waver a little
  // so the facets are uneven.
  std::vector<Ring> rings;
  for (size_t k = 0; k < kRings.size(); ++k) {
    const bool shore = k + 1 == kRings.size();
    const int n = kRingPoints[k];
    Ring ring;
    for (int i = 0; i < n; ++i) {
      const float theta = static_cast<float>(2.0 * M_PI * (i + random.Range(0.0f, shore ? 0.3f : 0.6f)) / n);
      const float share = kRings[k] + (shore ? 0.0f : random.Range(-0.05f, 0.05f));
      const glm::vec2 p = island.Point(theta, share);
      // Hills rise toward the middle; the shore is level; the ground round a spot is kept below
      // its plaza.
      float y = shore ? kShoreHeight : kShoreHeight + (1.0f - kRings[k]) * 2.6f + random.Range(-0.5f, 0.7f);
      for (const SpotRecipe& spot : spots) {
        if (glm::length(p - spot.at) < kPlazaRadius + 12.0f) y = std::min(y, kShoreHeight + 0.8f);
      }
      ring.points.push_back(At(p, y));
      ring.angles.push_back(theta);
    }
    rings.push_back(std::move(ring));
  }
  const glm::vec3 middle = At(island.centre, kShoreHeight + 2.9f);
  const float wobble = random.Range(0.0f, 6.0f);
  auto facet = [&](const glm::vec3& a, const glm::vec3& b, const glm::vec3& c) {
    const glm::vec3 centroid = (a + b + c) / 3.0f;
    const int look = LookAt({centroid.x, centroid.z}, spots, fallbackLook, wobble);
    const std::vector<uint32_t>& ground = looks[static_cast<size_t>(look)].ground;
    const uint32_t color = ground[static_cast<size_t>(random.Range(0, static_cast<int>(ground.size())))];
    Up(m, a, b, c, StructureBuilder::Vary(color, 0.04f, random));
    facets.push_back({a, b, c, look});
  };
  const Ring& first = rings.front();
  for (size_t i = 0; i < first.points.size(); ++i) {
    facet(middle, first.points[i], first.points[(i + 1) % first.points.size()]);
  }
  for (size_t k = 0; k + 1 < rings.size(); ++k) Zip(rings[k], rings[k + 1], facet);
  // The beach: a strip of sand from the shore down to the waves, then a wall under them.
  const Ring& shore = rings.back();
  const size_t n = shore.points.size();
  std::vector<glm::vec3> sand;
  for (size_t i = 0; i < n; ++i) sand.push_back(At(island.Point(shore.angles[i], kBeachOut), kBeachHeight));
  for (size_t i = 0; i < n; ++i) {
    const size_t j = (i + 1) % n;
    const glm::vec3 mid = 0.5f * (shore.points[i] + shore.points[j]);
    const int look = LookAt({mid.x, mid.z}, spots, fallbackLook, wobble);
    const Look& l = looks[static_cast<size_t>(look)];
    const uint32_t color = StructureBuilder::Vary(l.shore, 0.04f, random);
    Up(m, shore.points[i], sand[i], sand[j], color);
    Up(m, shore.points[i], sand[j], shore.points[j], color);
    Wall(m, sand[i], sand[j], kCliffFoot, island.centre, StructureBuilder::Vary(l.cliff, 0.05f, random));
    rim.emplace_back(shore.points[i].x, shore.points[i].z);
    beach.emplace_back(sand[i].x, sand[i].z);
  }
}

// ---- Pictures -------------------------------------------------------------------------

bool Inside(const std::vector<glm::vec2>& polygon, glm::vec2 p) {
  bool inside = false;
  for (size_t i = 0, j = polygon.size() - 1; i < polygon.size(); j = i++) {
    const glm::vec2 a = polygon[i], b = polygon[j];
    if ((a.y > p.y) != (b.y > p.y) && p.x < (b.x - a.x) * (p.y - a.y) / (b.y - a.y) + a.x) inside = !inside;
  }
  return inside;
}

float EdgeDistance(const std::vector<glm::vec2>& polygon, glm::vec2 p) {
  float best = std::numeric_limits<float>::max();
  for (size_t i = 0, j = polygon.size() - 1; i < polygon.size(); j = i++) {
    const glm::vec2 a = polygon[j], ab = polygon[i] - a;
    const float t = std::clamp(glm::dot(p - a, ab) / std::max(glm::dot(ab, ab), 1e-9f), 0.0f, 1.0f);
    best = std::min(best, glm::length(p - (a + ab * t)));
  }
  return best;
}

glm::vec4 Unpack(uint32_t c) {
  return glm::vec4(static_cast<float>(c & 0xffu), static_cast<float>((c >> 8) & 0xffu),
                   static_cast<float>((c >> 16) & 0xffu), static_cast<float>((c >> 24) & 0xffu)) /
         255.0f;
}

uint32_t Pack(glm::vec4 c) {
  auto byte = [](float v) { return static_cast<uint32_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); };
  return byte(c.r) | (byte(c.g) << 8) | (byte(c.b) << 16) | (byte(c.a) << 24);
}

/// A top view of the island: the land in its looks, the beach, a dark outline and a pin for
/// each spot, on a transparent ground; the far side (+z) at the top.
std::vector<uint32_t> Picture(const std::vector<glm::vec2>& rim, const std::vector<glm::vec2>& beach,
                              const std::vector<SpotRecipe>& spots, int fallbackLook, const std::vector<Look>& looks) {
  glm::vec2 lo(std::numeric_limits<float>::max()), hi(-std::numeric_limits<float>::max());
  for (const glm::vec2& p : beach) {
    lo = glm::min(lo, p);
    hi = glm::max(hi, p);
  }
  const float span = std::max(hi.x - lo.x, hi.y - lo.y);
  const float scale = span / static_cast<float>(MapBuilder::kPictureSize - 2 * kPicturePad);  // units a pixel
  const glm::vec2 centre = 0.5f * (lo + hi);
  constexpr uint32_t kOutline = Rgb(0x1d2b53), kPinHead = Rgb(0xffffff);
  const float outline = 1.6f * scale, pinRadius = 5.0f * scale;
  std::vector<uint32_t> pixels(static_cast<size_t>(MapBuilder::kPictureSize * MapBuilder::kPictureSize));
  for (int y = 0; y < MapBuilder::kPictureSize; ++y) {
    for (int x = 0; x < MapBuilder::kPictureSize; ++x) {
      glm::vec4 sum(0.0f);
      for (int sy = 0; sy < kPictureSamples; ++sy) {
        for (int sx = 0; sx < kPictureSamples; ++sx) {
          const glm::vec2 pixel(static_cast<float>(x) + (static_cast<float>(sx) + 0.5f) / kPictureSamples,
                                static_cast<float>(y) + (static_cast<float>(sy) + 0.5f) / kPictureSamples);
          const glm::vec2 p = centre + (pixel - 0.5f * static_cast<float>(MapBuilder::kPictureSize)) * scale;
          glm::vec4 c(0.0f);
          if (Inside(beach, p)) {
            const int look = LookAt(p, spots, fallbackLook, 0.0f);
            const Look& l = looks[static_cast<size_t>(look)];
            c = Unpack(Inside(rim, p) ? l.ground.front() : l.shore);
            if (EdgeDistance(beach, p) < outline) c = Unpack(kOutline);
            for (const SpotRecipe& spot : spots) {
              const float d = glm::length(p - spot.at);
              if (d < pinRadius) c = Unpack(d < pinRadius * 0.62f ? kPinHead : kOutline);
            }
          }
          sum += glm::vec4(glm::vec3(c) * c.a, c.a);
        }
      }
      sum /= static_cast<float>(kPictureSamples * kPictureSamples);
      const glm::vec4 color = sum.a > 0.0f ? glm::vec4(glm::vec3(sum) / sum.a, sum.a) : glm::vec4(0.0f);
      pixels[static_cast<size_t>(y * MapBuilder::kPictureSize + x)] = Pack(color);
    }
  }
  return pixels;
}

/// A spot's pin around its foot: a round base and a pin head in light colours, which the spot's
/// material tints by its state.
MeshData Pin() {
  MeshData pin;
  MeshBuilder m(pin);
  m.Solid(Cylinder(0, 0, 2.4f, 0.0f, 0.6f, 10), Rgb(0xa6acb4));
  m.Solid(Cylinder(0, 0, 0.35f, 0.6f, 3.4f, 6), Rgb(0xe8e8e8));
  // An upside-down cone with a dome: the head of a map pin.
  std::vector<glm::dvec3> rim;
  for (const glm::dvec2& p : Poly::RegularOutline(10, 2.1, 0, 0, 0.0)) rim.emplace_back(p.y, 6.2, p.x);
  m.Solid(Poly::Pyramid(rim, {0.0, 2.4, 0.0}), Rgb(0xffffff));
  m.Solid(Cylinder(0, 0, 2.1f, 6.2f, 7.0f, 10), Rgb(0xffffff));
  m.Solid(Cone(0, 0, 2.1f, 7.0f, 1.3f, 10), Rgb(0xffffff));
  return pin;
}

}  // namespace

const std::vector<std::string>& MapBuilder::Looks() {
  static const std::vector<std::string> kLooks{"meadow", "desert", "snow", "city"};
  return kLooks;
}

MapData MapBuilder::Build(const RecipeDocument& doc, int menuLayer, const FirstPass& pass, bool testSet,
                          MapEconomy& economy) {
  const RecipeValue root = doc.root();
  MapData map;
  map.menuLayer = menuLayer;
  Random random(static_cast<uint64_t>(root["seed"].Int(0, 1 << 30)));
  const float altitude = static_cast<float>(root["altitude"].Number(200, 100000));

  const RecipeValue colors = root["colors"];
  map.continentColors = {colors["closed"].Color(), colors["open"].Color()};
  const RecipeValue text = colors["text"];
  if (text.size() != 2) text.Fail("needs the normal and the selected label colour");
  map.textColors = {text[0].Color(), text[1].Color()};
  const RecipeValue spotColors = colors["spots"];
  if (spotColors.size() != 4) spotColors.Fail("needs four pin colours: too dear, affordable, bought, current");
  for (size_t i = 0; i < 4; ++i) map.spotColors[i] = spotColors[i].Color();

  std::vector<Look> looks;
  const RecipeValue lookRecipes = root["looks"];
  for (const std::string& name : Looks()) {
    const RecipeValue l = lookRecipes[name];
    Look look;
    const RecipeValue ground = l["ground"];
    for (size_t i = 0; i < ground.size(); ++i) look.ground.push_back(ground[i].Color());
    if (look.ground.empty()) ground.Fail("needs at least one colour");
    look.shore = l["shore"].Color();
    look.cliff = l["cliff"].Color();
    look.plaza = l["plaza"].Color();
    look.density = static_cast<float>(l.Number("density", 0.3, 0, 1));
    looks.push_back(std::move(look));
  }
  auto readLook = [](const RecipeValue& value) {
    const std::string name = value.String();
    const auto& names = Looks();
    const auto found = std::find(names.begin(), names.end(), name);
    if (found == names.end()) value.Fail("unknown look '" + name + "' (meadow, desert, snow or city)");
    return static_cast<int>(found - names.begin());
  };

  // The sea: a wide sheet of slightly tilted facets.
  MeshBuilder sea(map.mesh);
  const RecipeValue seaRecipe = root["sea"];
  std::vector<uint32_t> seaColors;
  for (size_t i = 0; i < seaRecipe["colors"].size(); ++i) seaColors.push_back(seaRecipe["colors"][i].Color());
  if (seaColors.empty()) seaRecipe["colors"].Fail("needs at least one colour");
  const glm::vec2 half = ReadXZ(seaRecipe["halfSize"]);
  if (half.x < kSeaTile || half.y < kSeaTile) seaRecipe["halfSize"].Fail("the sea needs to be larger than a tile");
  const int tilesX = static_cast<int>(std::ceil(2.0f * half.x / kSeaTile));
  const int tilesZ = static_cast<int>(std::ceil(2.0f * half.y / kSeaTile));
  std::vector<float> swell(static_cast<size_t>((tilesX + 1) * (tilesZ + 1)));
  for (float& s : swell) s = random.Range(-kSeaSwell, kSeaSwell);
  auto seaPoint = [&](int i, int k) {
    return glm::vec3(-half.x + static_cast<float>(i) * kSeaTile,
                     altitude + swell[static_cast<size_t>(k * (tilesX + 1) + i)],
                     -half.y + static_cast<float>(k) * kSeaTile);
  };
  auto seaColor = [&] {
    return StructureBuilder::Vary(seaColors[static_cast<size_t>(random.Range(0, static_cast<int>(seaColors.size())))],
                                  0.03f, random);
  };
  for (int k = 0; k < tilesZ; ++k) {
    for (int i = 0; i < tilesX; ++i) {
      Up(sea, seaPoint(i, k), seaPoint(i + 1, k), seaPoint(i + 1, k + 1), seaColor());
      Up(sea, seaPoint(i, k), seaPoint(i + 1, k + 1), seaPoint(i, k + 1), seaColor());
    }
  }
  map.pin = Pin();

  // The continents, in the order they open.
  const RecipeValue continents = root["continents"];
  if (continents.size() < 1 || continents.size() > 7) continents.Fail("a board needs 1 to 7 continents");
  int nextCountry = 0;
  int previousStars = 0;
  std::vector<Island> islands;
  const int countries = static_cast<int>(pass.coins.size());
  for (size_t ci = 0; ci < continents.size(); ++ci) {
    const RecipeValue c = continents[ci];
    MapContinentData continent;
    continent.unlockScore = c["stars"].Int(0, 1000000);
    if (ci == 0 && continent.unlockScore != 0) c["stars"].Fail("the first continent is open from the start: 0 stars");
    if (continent.unlockScore < previousStars) {
      c["stars"].Fail("continents open in board order: needs at least the " + std::to_string(previousStars) +
                      " stars of the one before");
    }
    previousStars = continent.unlockScore;
    Island island;
    island.centre = ReadXZ(c["center"]);
    island.radius = ReadXZ(c["radius"]);
    if (island.radius.x < 10.0f || island.radius.y < 10.0f) c["radius"].Fail("a continent needs radii of 10 or more");
    for (size_t h = 0; h < 3; ++h) {
      island.phase[h] = random.Range(0.0f, 6.28f);
      island.amount[h] = random.Range(0.04f, 0.11f) / static_cast<float>(h + 1);
    }
    const int fallbackLook = readLook(c["look"]);
    std::vector<SpotRecipe> spots;
    const RecipeValue spotRecipes = c["spots"];
    for (size_t si = 0; si < spotRecipes.size(); ++si) {
      const RecipeValue s = spotRecipes[si];
      SpotRecipe spot;
      spot.country = s["country"].Int(0, 29);
      if (spot.country != nextCountry) {
        s["country"].Fail("spots are numbered in board order: country " + std::to_string(nextCountry) +
                          " comes here (a spot's place is its country id)");
      }
      if (spot.country >= countries) {
        s["country"].Fail("country " + std::to_string(spot.country) +
                          " has no levels in the content; a spot may name only countries 0 to " +
                          std::to_string(countries - 1));
      }
      ++nextCountry;
      spot.price = s["price"].Int(0, 10000000);
      if (spot.country == 0 && spot.price != 0) s["price"].Fail("country 0 is the one the game starts in: price 0");
      if (spot.country > 0 && spot.price == 0) s["price"].Fail("a country to buy needs a price");
      spot.at = ReadXZ(s["at"]);
      if (island.Reach(spot.at) > kMaxSpotReach) s["at"].Fail("the spot stands too near its continent's shore");
      spot.look = readLook(s["look"]);
      spots.push_back(spot);
    }
    if (ci == 0) {
      const bool toBuy = std::any_of(spots.begin(), spots.end(), [](const SpotRecipe& s) { return s.price > 0; });
      if (spots.empty() || spots.front().country != 0 || !toBuy) {
        spotRecipes.Fail(
            "the first continent holds country 0 and a country to buy (the map opens once the coins reach it)");
      }
    }
    for (const Island& other : islands) {
      if (glm::length(other.centre - island.centre) <
          0.8f * (std::max(other.radius.x, other.radius.y) + std::min(island.radius.x, island.radius.y))) {
        c["center"].Fail("the continent overlaps one before it");
      }
    }
    islands.push_back(island);

    MeshBuilder land(continent.mesh);
    std::vector<LandFacet> facets;
    std::vector<glm::vec2> rim, beach;
    BuildLand(land, island, spots, fallbackLook, looks, random, facets, rim, beach);
    // Scattered scenery over the land, clear of the pins.
    for (const LandFacet& f : facets) {
      const glm::vec3 centroid = (f.a + f.b + f.c) / 3.0f;
      const glm::vec2 p(centroid.x, centroid.z);
      if (island.Reach(p) > 0.86f || NearestSpot(p, spots) < kPlazaRadius + kPinClear * 0.5f) continue;
      if (random.Value() > looks[static_cast<size_t>(f.look)].density) continue;
      const std::vector<Decoration>& kinds = Scenery(f.look).land;
      kinds[static_cast<size_t>(random.Range(0, static_cast<int>(kinds.size())))](land, p.x, p.y, centroid.y, random);
    }
    // Each spot: a plaza with its little town, the pin in the middle.
    for (const SpotRecipe& spot : spots) {
      float top = 0.0f, bottom = std::numeric_limits<float>::max();
      for (int i = 0; i <= 12; ++i) {
        const float theta = static_cast<float>(2.0 * M_PI * i / 12);
        const glm::vec2 p = i == 12 ? spot.at : spot.at + kPlazaRadius * glm::vec2(std::cos(theta), std::sin(theta));
        const float h = HeightAt(facets, p);
        top = std::max(top, h);
        bottom = std::min(bottom, h);
      }
      top += 0.2f;
      const Look& look = looks[static_cast<size_t>(spot.look)];
      land.Solid(Cylinder(spot.at.x, spot.at.y, kPlazaRadius, bottom - 0.4f, top, 12),
                 StructureBuilder::Vary(look.plaza, 0.03f, random));
      const std::vector<Decoration>& town = Scenery(spot.look).town;
      const int houses = 4;
      for (int i = 0; i < houses; ++i) {
        // The town leaves the side toward the camera (-z) open, where the pin's label hangs.
        const float theta = static_cast<float>(M_PI * (0.05 + 0.9 * (i + random.Range(0.2f, 0.8f)) / houses));
        const float d = random.Range(5.0f, 6.2f);
        town[static_cast<size_t>(random.Range(0, static_cast<int>(town.size())))](
            land, spot.at.x + d * std::cos(theta), spot.at.y + d * std::sin(theta), top, random);
      }
      MapSpotData data;
      data.country = spot.country;
      data.price = spot.price;
      data.position = {spot.at.x, top, spot.at.y};
      data.labelPosition = data.position + kLabelOffset;
      data.pickHalfExtents = glm::vec3(kPickHalf);
      data.pickRise = kPickRise;
      continent.spots.push_back(data);
    }
    continent.labelPosition = At(island.centre, kShoreHeight + kContinentLabelRise);
    continent.pictureSize = kPictureSize;
    continent.picture = Picture(rim, beach, spots, fallbackLook, looks);
    // The land was built at sea level: lift it all to the board's altitude.
    for (glm::vec3& p : continent.mesh.positions) p.y += altitude;
    continent.labelPosition.y += altitude;
    for (MapSpotData& spot : continent.spots) {
      spot.position.y += altitude;
      spot.labelPosition.y += altitude;
    }
    map.continents.push_back(std::move(continent));
  }
  if (nextCountry == 0) continents.Fail("the board needs at least one spot");

  // A few rocky islets in the open sea, clear of the continents.
  for (int i = 0, tries = 0; i < kIslets && tries < 400; ++tries) {
    const glm::vec2 p(random.Range(-half.x + 20.0f, half.x - 20.0f), random.Range(-half.y + 20.0f, half.y - 20.0f));
    bool clear = true;
    for (const Island& island : islands) clear = clear && island.Reach(p) > 1.35f;
    if (!clear) continue;
    const float r = random.Range(2.0f, 5.0f);
    sea.Solid(Cylinder(p.x, p.y, r, altitude - 1.0f, altitude + 0.6f, 6), StructureBuilder::Vary(kRock, 0.06f, random));
    sea.Solid(Cone(p.x, p.y, r * 0.8f, altitude + 0.6f, r * 0.5f, 6),
              StructureBuilder::Vary(looks[0].ground.front(), 0.05f, random));
    ++i;
  }

  // The economy: each price in a typical round's coins where the player then plays (the
  // country before it), each threshold at the level of the first pass that reaches it.
  std::vector<int> passStars;  // stars after each level of the first pass
  std::vector<std::pair<int, int>> passLevel;
  int stars = 0;
  for (int country = 0; country < countries; ++country) {
    for (size_t k = 0; k < pass.stars[static_cast<size_t>(country)].size(); ++k) {
      stars += pass.stars[static_cast<size_t>(country)][k];
      passStars.push_back(stars);
      passLevel.emplace_back(country, static_cast<int>(k));
    }
  }
  economy = MapEconomy{};
  economy.passLevels = static_cast<int>(passStars.size());
  economy.passStars = stars;
  for (size_t ci = 0; ci < map.continents.size(); ++ci) {
    const MapContinentData& continent = map.continents[ci];
    MapEconomy::Threshold threshold;
    threshold.continent = static_cast<int>(ci);
    threshold.stars = continent.unlockScore;
    for (size_t i = 0; i < passStars.size() && continent.unlockScore > 0; ++i) {
      if (passStars[i] < continent.unlockScore) continue;
      threshold.country = passLevel[i].first;
      threshold.level = passLevel[i].second;
      threshold.passLevel = static_cast<int>(i) + 1;
      break;
    }
    if (!testSet && !continent.spots.empty() && continent.unlockScore > stars) {
      continents[ci]["stars"].Fail("needs " + std::to_string(continent.unlockScore) +
                                   " stars; a first pass through the levels earns about " + std::to_string(stars));
    }
    economy.thresholds.push_back(threshold);
    for (const MapSpotData& spot : continent.spots) {
      if (spot.price == 0) continue;
      MapEconomy::Price price;
      price.country = spot.country;
      price.coins = spot.price;
      const std::vector<int>& before = pass.coins[static_cast<size_t>(std::max(spot.country - 1, 0))];
      double sum = 0.0;
      for (int coins : before) sum += coins;
      price.coinsPerRound = before.empty() ? 0.0 : sum / static_cast<double>(before.size());
      price.rounds = price.coinsPerRound > 0.0 ? spot.price / price.coinsPerRound : 0.0;
      economy.prices.push_back(price);
    }
  }
  return map;
}

}  // namespace td
