#include "content_builder/LevelPlanner.h"

#include <algorithm>
#include <cmath>
#include <glm/geometric.hpp>
#include <memory>

#include "content_builder/MeshBuilder.h"

namespace td {
namespace {

constexpr float G = Archetypes::kGroundLevel;
constexpr float kPlinthMargin = 10.0f;  // pavement around the building's bounds
constexpr int kScaleSteps = 64;         // scales tried when sizing a building
constexpr int kPathPoints = 16;
constexpr float kPathHeight = 4.0f;  // the rig rides this high; the round lifts it further
constexpr float kLiquidRadius = 1.2f;

std::unique_ptr<StructureBuilder> BuildAt(const LevelRecipe& recipe, const MaterialTable& materials, float scale,
                                          ArchetypeSpots& spots, bool countOnly = false) {
  auto builder = std::make_unique<StructureBuilder>(materials, recipe.seed, countOnly);
  spots = {};
  Archetypes::Build(recipe.archetype, scale, recipe.style, *builder, spots);
  return builder;
}

glm::vec3 PieceReach(const PieceData& piece) { return piece.shape.halfExtents; }

bool OverlapsPieces(const LevelData& level, const glm::vec3& lo, const glm::vec3& hi) {
  for (const PieceData& piece : level.pieces) {
    const glm::vec3 plo = piece.position - PieceReach(piece), phi = piece.position + PieceReach(piece);
    if (hi.x > plo.x && lo.x < phi.x && hi.y > plo.y && lo.y < phi.y && hi.z > plo.z && lo.z < phi.z) return true;
  }
  return false;
}

// Spots round the building at OFFSET outside its bounds, apart from the ones taken.
class Ring {
 public:
  Ring(const LevelData& level, Random& random) : level_(level), random_(random) {}

  bool Take(float offset, float spread, float clearance, glm::vec3& out) {
    const glm::vec3 lo = level_.boundsMin, hi = level_.boundsMax;
    for (int attempt = 0; attempt < 24; ++attempt) {
      const float d = offset + random_.Range(0.0f, spread);
      const float w = hi.x - lo.x + 2 * d, h = hi.z - lo.z + 2 * d;
      float t = random_.Range(0.0f, 2 * (w + h));
      glm::vec3 p(0, G, 0);
      if (t < w) {
        p.x = lo.x - d + t, p.z = lo.z - d;
      } else if ((t -= w) < h) {
        p.x = hi.x + d, p.z = lo.z - d + t;
      } else if ((t -= h) < w) {
        p.x = hi.x + d - t, p.z = hi.z + d;
      } else {
        t -= w;
        p.x = lo.x - d, p.z = hi.z + d - t;
      }
      const bool free = std::none_of(taken_.begin(), taken_.end(), [&](const glm::vec4& q) {
        return glm::distance(glm::vec2(p.x, p.z), glm::vec2(q.x, q.z)) < clearance + q.w;
      });
      if (!free) continue;
      taken_.emplace_back(p, clearance);
      out = p;
      return true;
    }
    return false;
  }

 private:
  const LevelData& level_;
  Random& random_;
  std::vector<glm::vec4> taken_;
};

}  // namespace

float LevelPlanner::BreakTotal(const LevelData& level) {
  float total = 0.0f;
  for (const PieceData& piece : level.pieces) total += glm::length(piece.shape.halfExtents);
  return total;
}

int LevelPlanner::CoinsFor(const LevelData& level, const BombRules& rules) {
  return static_cast<int>(BreakTotal(level) * rules.typicalWinShare * rules.coinsPerBreak);
}

int LevelPlanner::StarsFor(const LevelData& level, const BombRules& rules) {
  return static_cast<int>(static_cast<float>(CoinsFor(level, rules)) * rules.starsPerCoin);
}

float LevelPlanner::PathRadius(const LevelData& level) {
  const glm::vec3 size = level.boundsMax - level.boundsMin;
  // The camera sits the follow distance behind the path and sees a portrait view (60 degrees
  // high, about 36 wide): the footprint must fit the narrow side, the height the tall one.
  constexpr float kFollowDistance = 50.0f;
  constexpr float kWidthReach = 3.1f;   // 1 / tan(18 degrees)
  constexpr float kHeightReach = 1.1f;  // 0.5 / tan(30 degrees), with a margin for a raised eye
  // A round starts with the rig at half the level height (the top plus a 64 margin) above the
  // path and the look target at a quarter of it; the rig looks down by that gap over the radius,
  // and the camera copies that tilt, so the radius must keep the tilt gentle for a side view.
  constexpr float kLevelHeightMargin = 64.0f;
  constexpr float kMaxTilt = 2.475f;  // 1 / tan(22 degrees)
  const float levelHeight = level.boundsMax.y + kLevelHeightMargin;
  const float lookGap = kPathHeight + 0.25f * levelHeight;
  const float halfDiagonal = 0.5f * std::hypot(size.x, size.z);
  return std::max({halfDiagonal + 12.0f, kWidthReach * halfDiagonal - kFollowDistance,
                   kHeightReach * size.y - kFollowDistance, kMaxTilt * lookGap});
}

PlannedLevel LevelPlanner::Plan(const LevelRecipe& recipe, const MaterialTable& materials, int terrainLayer,
                                std::string& problem) {
  PlannedLevel planned;
  // The piece count grows with the scale but in steps and not strictly (seeded windows vary),
  // so try the scales on a fine grid and keep the one closest to the target.
  ArchetypeSpots spots;
  float best = 0.0f;
  int bestMiss = 1 << 30;
  for (int step = 0; step <= kScaleSteps; ++step) {
    const float scale = Archetypes::kMaxScale * step / kScaleSteps;
    ArchetypeSpots scratch;
    const int count = BuildAt(recipe, materials, scale, scratch, true)->pieceCount();
    // Outside the allowed range counts as a miss by far, so a near count inside it wins.
    const bool allowed = count >= recipe.minPieces && count <= recipe.maxPieces;
    const int miss = std::abs(count - recipe.targetPieces) + (allowed ? 0 : 100000);
    if (miss < bestMiss) {
      bestMiss = miss;
      best = scale;
    }
  }
  std::unique_ptr<StructureBuilder> builder = BuildAt(recipe, materials, best, spots);
  LevelData& level = planned.level;
  level = std::move(builder->level());
  if (level.pieces.empty()) {
    problem = "archetype '" + recipe.archetype + "' built nothing";
    return planned;
  }
  level.country = recipe.country;
  level.level = recipe.level;
  level.archetype = recipe.archetype;

  // Centre the building over the origin, where the level manager shows levels.
  const glm::vec3 bmin = builder->boundsMin(), bmax = builder->boundsMax();
  const glm::vec3 shift(-0.5f * (bmin.x + bmax.x), 0.0f, -0.5f * (bmin.z + bmax.z));
  for (PieceData& piece : level.pieces) piece.position += shift;
  for (glm::vec3& spot : spots.liquidSpots) spot += shift;
  level.boundsMin = bmin + shift;
  level.boundsMax = bmax + shift;

  const float radius = PathRadius(level);
  for (int i = 0; i < kPathPoints; ++i) {
    const float a = 2.0f * static_cast<float>(M_PI) * i / kPathPoints;
    level.cameraPath.emplace_back(radius * std::cos(a), kPathHeight, radius * std::sin(a));
  }
  // Whatever leaves the ground (pushed off the edge of the world) ends in the zone below it.
  level.killZones.push_back({{0.0f, -40.0f, 0.0f}, {1000.0f, 20.0f, 1000.0f}});

  Random random(recipe.seed ^ 0x5eedf00dull);
  Ring ring(level, random);
  for (int i = 0; i < recipe.barrels; ++i) {
    glm::vec3 p;
    if (!ring.Take(2.0f, 1.5f, 2.0f, p)) break;
    BarrelData barrel;
    barrel.position = p + glm::vec3(0, barrel.halfHeight, 0);
    level.barrels.push_back(barrel);
  }
  for (int i = 0; i < recipe.props; ++i) {
    glm::vec3 p;
    if (!ring.Take(3.5f, 3.0f, 2.5f, p)) break;
    PropData prop;
    prop.halfExtents = glm::vec3(random.Range(0.9f, 1.4f));
    prop.position = p + glm::vec3(0, prop.halfExtents.y, 0);
    prop.rotation = glm::angleAxis(random.Range(0.0f, 6.283f), glm::vec3(0, 1, 0));
    prop.color = StructureBuilder::Vary(recipe.propColor, 0.08f, random);
    prop.mass = 150.0f;
    level.props.push_back(prop);
  }
  for (int i = 0; i < recipe.figures; ++i) {
    glm::vec3 p;
    if (!ring.Take(6.0f, 3.5f, 1.8f, p)) break;
    level.figures.push_back({p, random.Range(0.0f, 360.0f)});
  }
  for (size_t i = 0; i < spots.liquidSpots.size() && static_cast<int>(level.liquids.size()) < recipe.liquids; ++i) {
    const glm::vec3 c = spots.liquidSpots[i] + glm::vec3(0, kLiquidRadius + 0.05f, 0);
    if (OverlapsPieces(level, c - glm::vec3(kLiquidRadius), c + glm::vec3(kLiquidRadius))) continue;
    LiquidData liquid;
    liquid.position = c;
    liquid.radius = kLiquidRadius;
    level.liquids.push_back(liquid);
  }

  // The static mesh: a paved plinth on the terrain layer and lamp posts at its corners.
  MeshBuilder mesh(planned.mesh.mesh);
  const glm::vec3 plo(level.boundsMin.x - kPlinthMargin, 0.0f, level.boundsMin.z - kPlinthMargin);
  const glm::vec3 phi(level.boundsMax.x + kPlinthMargin, G, level.boundsMax.z + kPlinthMargin);
  planned.mesh.colliders.push_back({(plo + phi) * 0.5f, glm::quat(1, 0, 0, 0), (phi - plo) * 0.5f, terrainLayer});
  constexpr int kTiles = 6;
  for (int i = 0; i < kTiles; ++i) {
    for (int j = 0; j < kTiles; ++j) {
      const glm::vec3 a(plo.x + (phi.x - plo.x) * i / kTiles, 0.0f, plo.z + (phi.z - plo.z) * j / kTiles);
      const glm::vec3 b(plo.x + (phi.x - plo.x) * (i + 1) / kTiles, G, plo.z + (phi.z - plo.z) * (j + 1) / kTiles);
      const uint32_t tone =
          (i + j) % 2 == 0 ? recipe.pavementColor : StructureBuilder::Mix(recipe.pavementColor, 0xff000000u, 0.08f);
      mesh.Box(a, b, tone);
    }
  }
  for (float x : {plo.x + 1.5f, phi.x - 1.5f}) {
    for (float z : {plo.z + 1.5f, phi.z - 1.5f}) {
      const glm::vec3 lo(x - 0.2f, G, z - 0.2f), hi(x + 0.2f, G + 6.5f, z + 0.2f);
      mesh.Box(lo, hi, 0xff404040u);
      // Alpha 0 marks the lamp's head: drawn opaque, it shines at night.
      mesh.Box({x - 0.5f, G + 6.5f, z - 0.5f}, {x + 0.5f, G + 7.1f, z + 0.5f}, 0x0080f0ffu);
      planned.mesh.colliders.push_back({(lo + hi) * 0.5f, glm::quat(1, 0, 0, 0), (hi - lo) * 0.5f, terrainLayer});
    }
  }
  return planned;
}

void LevelPlanner::AssignBombs(LevelData& level, int starsBefore, const BombRules& rules, uint64_t seed) {
  level.bombs.clear();
  const int total = std::max(
      rules.minBombs, static_cast<int>(std::lround(static_cast<float>(level.pieces.size()) / rules.piecesPerBomb)) + 2);
  std::vector<int> open;
  for (int kind = 1; kind < kUnlockableBombKindCount; ++kind) {
    if (rules.unlockStars[static_cast<size_t>(kind)] <= starsBefore) open.push_back(kind);
  }
  if (level.level < rules.firstMixedLevel || open.empty()) {
    level.bombs.push_back({0, total});
    return;
  }
  Random random(seed ^ 0xb0b5ull);
  std::vector<int> extras;
  // The newest kind shows up often right after it opens; older ones come back at random.
  extras.push_back(random.Value() < 0.6f ? open.back()
                                         : open[static_cast<size_t>(random.Range(0, static_cast<int>(open.size())))]);
  if (open.size() >= 2 && random.Value() < 0.5f) {
    int other = extras.front();
    while (other == extras.front()) other = open[static_cast<size_t>(random.Range(0, static_cast<int>(open.size())))];
    extras.push_back(other);
  }
  // The other kinds take their shares; the generic bomb gets the rest, so the stacks add up to
  // the total the building asks for.
  level.bombs.push_back({0, 0});
  int others = 0;
  for (int kind : extras) {
    const float share = kind == 3 ? 0.15f : kind == 4 ? 0.2f : 0.25f;  // ball and rocket hit hardest
    const int count = std::max(1, static_cast<int>(std::lround(total * share)));
    level.bombs.push_back({kind, count});
    others += count;
  }
  level.bombs.front().bombCount = std::max(2, total - others);
}

}  // namespace td
