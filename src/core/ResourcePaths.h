// ResourcePaths: the paths of the game's resources, as the content builder writes them and the
// game asks for them: "Worlds/world" + two-digit country, "Levels/cntr" + two-digit country +
// "/lvl" + level id, the same + "_mesh", "Config/layers", the office building "Office/office",
// "Skins/catalogue" and the reward chest "Chests/chest". One place for the game, the content builder, the preview tool,
// the checks and the benchmarks.
#pragma once

#include <cstdio>
#include <string>

namespace td::paths {

constexpr const char* kLayers = "Config/layers";
/// Every skin of the bomb kinds and the hands: their looks, model changes and prices.
constexpr const char* kSkinCatalogue = "Skins/catalogue";
constexpr const char* kMeshSuffix = "_mesh";
constexpr const char* kOffice = "Office/office";
/// The world map board: its continents, their spots and pictures.
constexpr const char* kMap = "Map/board";
/// The reward chest: its model, its lid's animation and the chest types' looks.
constexpr const char* kChest = "Chests/chest";

/// "Worlds/worldNN".
inline std::string Country(int country) {
  char text[32];
  std::snprintf(text, sizeof text, "Worlds/world%02d", country);
  return text;
}

/// "Levels/cntrNN".
inline std::string CountryLevels(int country) {
  char text[32];
  std::snprintf(text, sizeof text, "Levels/cntr%02d", country);
  return text;
}

/// "Levels/cntrNN/lvlK".
inline std::string Level(int country, int level) {
  char text[48];
  std::snprintf(text, sizeof text, "Levels/cntr%02d/lvl%d", country, level);
  return text;
}

/// "Levels/cntrNN/lvlK_mesh".
inline std::string LevelMesh(int country, int level) { return Level(country, level) + kMeshSuffix; }

}  // namespace td::paths
