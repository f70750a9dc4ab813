/*
 * Turns a country's recipe into one mesh, with the sky, fog and sun values copied alongside and a
 * single box collider for the ground. Build lays a square of coloured tiles and two roads, then
 * scatters scenery around the origin, and Place models each item from simple solids chosen by its
 * kind string. One generator, seeded from the recipe, feeds tile colours, positions and item
 * shapes in turn, so adding, removing or reordering a draw changes what comes after it. Scenery
 * gets no collider.
 */
#include "content_builder/WorldBuilder.h"

#include <algorithm>
#include <cmath>

#include <glm/geometric.hpp>

#include "content_builder/ConvexPolyhedron.h"
#include "content_builder/MeshBuilder.h"
#include "content_builder/StructureBuilder.h"
#include "platform/system/Random.h"

namespace td {
namespace {

using Poly = ConvexPolyhedron;

constexpr float kWorldHalf = 900.0f;  // half size of the ground
constexpr int kGroundTiles = 36;
constexpr float kRingDepth = 320.0f;  // scenery stands from the clear radius out to this much beyond

Poly Octagon(float x, float z, float r, float y0, float y1) {
  return Poly::Prism(Poly::RegularOutline(8, r, x, z, M_PI / 8), 1, y0, y1);
}

// HEIGHT is measured from the base at Y0, not from the ground: the tip stands at Y0 + HEIGHT.
Poly Cone(float x, float z, float r, float y0, float height, int sides = 8) {
  std::vector<glm::dvec3> base;
  for (const glm::dvec2& p : Poly::RegularOutline(sides, r, x, z, 0.3)) base.emplace_back(p.y, y0, p.x);
  return Poly::Pyramid(base, {x, y0 + height, z});
}

// An empty colour list returns FALLBACK unvaried and draws nothing from the generator, so giving
// an item its first colour also shifts the items placed after it.
uint32_t PickColor(const SceneryRecipe& item, Random& random, uint32_t fallback) {
  if (item.colors.empty()) return fallback;
  return StructureBuilder::Vary(item.colors[static_cast<size_t>(random.Range(0, static_cast<int>(item.colors.size())))],
                                0.06f, random);
}

// One scenery item standing at (X, Z); S scales it.
void Place(MeshBuilder& mesh, const SceneryRecipe& item, float x, float z, float s, Random& random) {
  // Drawn before the kind is looked at; a kind that matches no branch below uses up this draw and
  // adds no geometry.
  const uint32_t c = PickColor(item, random, 0xff808080u);
  const std::string& k = item.kind;
  if (k == "tree") {
    mesh.Box({x - 0.6f * s, 0, z - 0.6f * s}, {x + 0.6f * s, 4 * s, z + 0.6f * s}, 0xff204060u);
    mesh.Solid(Octagon(x, z, 3.2f * s, 3.5f * s, 8.5f * s), c);
    mesh.Solid(Cone(x, z, 3.2f * s, 8.5f * s, 3.0f * s), c);
  } else if (k == "pine") {
    mesh.Box({x - 0.5f * s, 0, z - 0.5f * s}, {x + 0.5f * s, 3 * s, z + 0.5f * s}, 0xff203050u);
    mesh.Solid(Cone(x, z, 3.5f * s, 2.5f * s, 7 * s), c);
    // Starts inside the lower cone, which reaches 9.5 at scale 1, so no gap shows between the
    // tiers; the tip is at 13.
    mesh.Solid(Cone(x, z, 2.5f * s, 7 * s, 6 * s), c);
  } else if (k == "palm") {
    mesh.Box({x - 0.4f * s, 0, z - 0.4f * s}, {x + 0.4f * s, 9 * s, z + 0.4f * s}, 0xff406080u);
    mesh.Solid(Cone(x, z, 4.5f * s, 8.5f * s, 1.5f * s, 6), c);
  } else if (k == "cactus") {
    mesh.Box({x - 0.7f * s, 0, z - 0.7f * s}, {x + 0.7f * s, 6 * s, z + 0.7f * s}, c);
    mesh.Box({x + 0.7f * s, 2.5f * s, z - 0.5f * s}, {x + 2.2f * s, 3.5f * s, z + 0.5f * s}, c);
    mesh.Box({x + 1.4f * s, 3.5f * s, z - 0.5f * s}, {x + 2.2f * s, 5 * s, z + 0.5f * s}, c);
  } else if (k == "house") {
    const float w = 10 * s, d = 8 * s, h = 6 * s;
    mesh.Box({x - w / 2, 0, z - d / 2}, {x + w / 2, h, z + d / 2}, c);
    // With axis 0 the outline is given as (y, z) and extruded along x, so the ridge runs along x.
    // The overhangs of 0.6 and 0.5 do not grow with S.
    mesh.Solid(Poly::Prism({{h, z - d / 2 - 0.6}, {h, z + d / 2 + 0.6}, {h + 3.5 * s, z}}, 0, x - w / 2 - 0.5, x + w / 2 + 0.5),
               0xff2838a8u);
  } else if (k == "flathouse") {
    const float w = 10 * s, d = 9 * s, h = (5 + random.Range(0.0f, 6.0f)) * s;
    mesh.Box({x - w / 2, 0, z - d / 2}, {x + w / 2, h, z + d / 2}, c);
    mesh.Box({x - w / 2, h, z - d / 2}, {x + w / 2, h + 0.8f, z - d / 2 + 0.6f}, c);
  } else if (k == "tower") {
    const float w = (12 + random.Range(0.0f, 10.0f)) * s, h = (40 + random.Range(0.0f, 80.0f)) * s;
    mesh.Box({x - w / 2, 0, z - w / 2}, {x + w / 2, h, z + w / 2}, c);
    // The band at 30 % of the height stands out 0.3 from the walls, so its faces do not coincide
    // with theirs.
    mesh.Box({x - w / 2 - 0.3f, h * 0.3f, z - w / 2 - 0.3f}, {x + w / 2 + 0.3f, h * 0.3f + 1, z + w / 2 + 0.3f}, 0xffd0c0a0u);
    mesh.Box({x - w / 4, h, z - w / 4}, {x + w / 4, h + 4 * s, z + w / 4}, 0xff606060u);
  } else if (k == "dune") {
    mesh.Solid(Cone(x, z, 22 * s, 0, 6 * s, 7), c);
  } else if (k == "hill") {
    mesh.Solid(Cone(x, z, 30 * s, 0, 18 * s, 9), c);
    // The cap continues the hill's slope: at 10.8 of 18 the cone's radius is 30 * 0.4 = 12, and
    // 10.8 + 7.2 ends at the same tip. Change these numbers together.
    mesh.Solid(Cone(x, z, 12 * s, 10.8f * s, 7.2f * s, 9), 0xfffafafau);
  } else if (k == "rock") {
    mesh.Solid(Cone(x, z, 4 * s, 0, 3.5f * s, 5), c);
  } else if (k == "container") {
    const bool along = random.Value() < 0.5f;
    const float a = 6 * s, b = 2.5f * s;
    // The upper end is exclusive, as in PickColor's index, so a stack has 1 to 3 containers.
    const int stack = random.Range(1, 4);
    for (int i = 0; i < stack; ++i) {
      const uint32_t tone = PickColor(item, random, c);
      // Each container picks its own colour. At scale 1 they fill 0 to 5, 5.2 to 10.2 and so on,
      // leaving a gap of 0.2.
      mesh.Box({x - (along ? a : b), 5.2f * s * i, z - (along ? b : a)}, {x + (along ? a : b), 5.2f * s * (i + 1) - 0.2f, z + (along ? b : a)},
               tone);
    }
  } else if (k == "crane") {
    const float h = 30 * s;
    mesh.Box({x - 1.5f * s, 0, z - 1.5f * s}, {x + 1.5f * s, h, z + 1.5f * s}, c);
    mesh.Box({x - 8 * s, h, z - 1 * s}, {x + 22 * s, h + 2 * s, z + 1 * s}, c);
    mesh.Box({x - 8 * s, h - 4 * s, z - 2 * s}, {x - 4 * s, h, z + 2 * s}, 0xff707070u);
  } else if (k == "shed") {
    const float w = 14 * s, d = 10 * s, h = 5 * s;
    mesh.Box({x - w / 2, 0, z - d / 2}, {x + w / 2, h, z + d / 2}, c);
    mesh.Solid(Poly::Prism({{h, z - d / 2 - 0.5}, {h, z + d / 2 + 0.5}, {h + 2.5 * s, z}}, 0, x - w / 2, x + w / 2), 0xfff0f0f0u);
  }
}

}  // namespace

const std::vector<std::string>& WorldBuilder::Kinds() {
  // Keep in step with the branches in Place; a kind wider than 18 units at scale 1 also needs its
  // own margin in Build.
  static const std::vector<std::string> kinds{"tree", "pine",  "palm", "cactus", "house",     "flathouse",
                                              "tower", "dune", "hill", "rock",   "container", "crane", "shed"};
  return kinds;
}

WorldData WorldBuilder::Build(const WorldRecipe& recipe, int terrainLayer) {
  WorldData world;
  world.country = recipe.country;
  world.name = recipe.name;
  world.skyColor = recipe.skyColor;
  world.equatorColor = recipe.equatorColor;
  world.groundColor = recipe.ambientGroundColor;
  world.fogColor = recipe.fogColor;
  world.fogDensity = recipe.fogDensity;
  // The recipe's direction must not be zero, since normalizing divides by its length.
  world.sunDirection = glm::normalize(recipe.sunDirection);
  world.sunColor = recipe.sunColor;
  world.clearRadius = recipe.clearRadius;
  // Centred at -5 with half height 5, so its top lies at y = 0, level with the tiles.
  world.colliders.push_back({{0, -5, 0}, glm::quat(1, 0, 0, 0), {kWorldHalf, 5, kWorldHalf}, terrainLayer});

  Random random(recipe.seed);
  MeshBuilder mesh(world.mesh);
  const float tile = 2 * kWorldHalf / kGroundTiles;
  for (int i = 0; i < kGroundTiles; ++i) {
    for (int j = 0; j < kGroundTiles; ++j) {
      const float x0 = -kWorldHalf + tile * i, z0 = -kWorldHalf + tile * j;
      // Drawn for sea tiles too, and Vary then draws once more for those, so switching the sea on
      // also moves the scenery.
      const uint32_t base = StructureBuilder::Mix(recipe.groundColor, recipe.groundColor2, random.Value());
      // Whole tiles turn to sea by their near edge: with a clear radius of 240 the limit is 168,
      // and with tiles of 50 the first sea row starts at z = 200.
      const bool sea = recipe.seaColor != 0 && z0 >= recipe.clearRadius * 0.7f;
      mesh.Ground(x0, z0, x0 + tile, z0 + tile, 0.0f, sea ? StructureBuilder::Vary(recipe.seaColor, 0.03f, random) : base);
    }
  }
  // Two roads crossing under the level, lying just above the ground.
  mesh.Ground(-kWorldHalf, -7, kWorldHalf, 7, 0.03f, recipe.roadColor);
  mesh.Ground(-7, -kWorldHalf, 7, recipe.seaColor != 0 ? recipe.clearRadius * 0.7f : kWorldHalf, 0.03f, recipe.roadColor);

  for (const SceneryRecipe& item : recipe.scenery) {
    for (int n = 0; n < item.count; ++n) {
      // Items keep clear of the radius by their own size, and of the roads.
      const float s = random.Range(0.8f, 1.4f);
      // Covers the item's reach from its centre, such as 30 for a hill or 22 for a crane's arm, so
      // even at the nearest distance it stays outside the clear radius.
      const float margin = (item.kind == "hill" ? 32.0f : item.kind == "crane" ? 26.0f : item.kind == "dune" ? 24.0f : 18.0f) * s;
      const float r = recipe.clearRadius + margin + random.Range(0.0f, kRingDepth);
      const float a = random.Range(0.0f, 6.2832f);
      const float x = r * std::cos(a), z = r * std::sin(a);
      // A rejected position is not tried again, so the recipe's count is an upper limit. The
      // road's half width is 7, which leaves at least 5 units between its edge and an item.
      if (std::abs(x) < 12 + margin || std::abs(z) < 12 + margin) continue;
      if (recipe.seaColor != 0 && z > recipe.clearRadius * 0.7f - margin) continue;
      Place(mesh, item, x, z, s, random);
    }
  }
  return world;
}

}  // namespace td
