// ContentBuilder: reads the recipes under content/ and writes the resource tree: the layer
// table, four countries' scenery, every level with its static mesh, the office, the world map,
// the reward chest and the skin catalogue. The same recipes give
// the same bytes. A bad recipe throws RecipeError naming the file and line; content that
// fails the content checks is reported the same way and nothing is left half written.
#pragma once

#include <string>
#include <vector>

#include "content_builder/MapBuilder.h"

namespace td {

struct BuildOptions {
  std::string recipes;   ///< the content/ folder
  std::string out;       ///< where the tree goes
  bool testSet = false;  ///< the small set under content/test/ (few tiny levels for tests)
};

/// One level as the recipes made it, for recipe authors (`content_builder --levels`).
struct LevelLine {
  int country = 0;
  int level = 0;
  std::string archetype;
  int pieces = 0;
  int bigPieces = 0;        ///< half-diagonal of 15 or more
  float breakTotal = 0.0f;  ///< sum of the break values
  int starsBefore = 0;      ///< a player's estimated stars when the level is first offered
  int stars = 0;            ///< what a typical win of it pays
  std::string bombs;        ///< its stacks, "gen 6, black 2"
};

struct BuildReport {
  int worlds = 0;
  int levels = 0;
  long pieces = 0;
  long cells = 0;
  int largestLevelPieces = 0;
  std::string largestLevel;
  int skins = 0;                                    ///< skins of every type in the catalogue
  int filesWritten = 0;                             ///< files whose bytes changed
  long bigPieces = 0;                               ///< pieces whose half-diagonal is 15 or more (dust and haptics)
  float shortestPiece = 1e9f, longestPiece = 0.0f;  ///< longest sides: the smallest and the largest
  int officeRooms = 0;
  int officeFurniture = 0;  ///< pieces over all the office's rooms
  int mapContinents = 0;
  int mapSpots = 0;
  MapEconomy mapEconomy;         ///< the board's prices and thresholds in a player's rounds and levels
  std::vector<LevelLine> lines;  ///< every level, in play order
};

class ContentBuilder {
 public:
  /// Builds the whole tree; throws RecipeError on a bad recipe or content that fails its checks.
  static BuildReport Build(const BuildOptions& options);
};

}  // namespace td
