// LevelPlanner: turns one level recipe into a level and its static mesh: the building at the
// scale that gives the piece count asked for, centred on the origin, on a pavement plinth,
// with its camera path, kill zone, props, barrels, liquid blobs, figure spots and bomb list.
#pragma once

#include <array>
#include <string>

#include "content_builder/Archetypes.h"
#include "platform/resources/ResourceData.h"

namespace td {

struct LevelRecipe {
  int country = 0;
  int level = 0;
  std::string archetype;
  uint64_t seed = 1;
  int targetPieces = 60;
  int minPieces = 1;  ///< the count a level must reach (the full tree asks 60 to 600)
  int maxPieces = 600;
  ArchetypeStyle style;
  int barrels = 0;
  int liquids = 0;
  int figures = 4;
  int props = 3;
  uint32_t pavementColor = 0xff909090u;
  uint32_t propColor = 0xff3070a0u;
};

/// When bomb kinds open (stars), and how a level's bombs are counted.
struct BombRules {
  std::array<int, kUnlockableBombKindCount> unlockStars{0, 120, 700, 1500, 3000};
  float typicalWinShare = 0.74f;  ///< share of the break total a typical win breaks (targets run 65 to 83 %)
  float coinsPerBreak = 0.05f;    ///< coins per break value on a win
  float starsPerCoin = 0.25f;
  int firstMixedLevel = 3;  ///< levels before this use only the generic bomb
  float piecesPerBomb = 28.0f;
  int minBombs = 4;
};

struct PlannedLevel {
  LevelData level;
  LevelMeshData mesh;
};

class LevelPlanner {
 public:
  /// Builds the level; PROBLEM says why the recipe cannot be met (an empty result then).
  static PlannedLevel Plan(const LevelRecipe& recipe, const MaterialTable& materials, int terrainLayer,
                           std::string& problem);
  /// Fills the bomb list for a player holding STARSBEFORE stars when the level can first be offered.
  static void AssignBombs(LevelData& level, int starsBefore, const BombRules& rules, uint64_t seed);
  /// Sum of the pieces' break values (half-diagonals of their bounds).
  static float BreakTotal(const LevelData& level);
  /// Stars a typical win pays for the level.
  static int StarsFor(const LevelData& level, const BombRules& rules);
  /// The coins of that win (before the bonus for bombs left over).
  static int CoinsFor(const LevelData& level, const BombRules& rules);
  /// Radius of the camera path that keeps the building in view.
  static float PathRadius(const LevelData& level);
};

}  // namespace td
