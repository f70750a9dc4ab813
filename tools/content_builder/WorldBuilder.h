// WorldBuilder: a country's scenery: the ground on the terrain layer, roads, and a ring of
// surroundings (trees, houses, dunes, cranes, towers...) beyond the clear radius, so that it
// frames every level's view and never stands on a camera path.
#pragma once

#include <string>
#include <vector>

#include "platform/resources/ResourceData.h"

namespace td {

struct SceneryRecipe {
  std::string kind;  ///< one of WorldBuilder::Kinds()
  int count = 0;
  std::vector<uint32_t> colors;
};

struct WorldRecipe {
  int country = 0;
  std::string name;
  uint64_t seed = 1;
  uint32_t groundColor = 0xff40a040u, groundColor2 = 0xff50b050u, roadColor = 0xff505050u;
  uint32_t seaColor = 0;  ///< 0: no sea
  uint32_t skyColor = 0, equatorColor = 0, ambientGroundColor = 0, fogColor = 0, sunColor = 0xffffffffu;
  float fogDensity = 0.002f;
  glm::vec3 sunDirection{-0.4f, -1.0f, -0.3f};
  float clearRadius = 240.0f;
  std::vector<SceneryRecipe> scenery;
};

class WorldBuilder {
 public:
  static const std::vector<std::string>& Kinds();
  static WorldData Build(const WorldRecipe& recipe, int terrainLayer);
};

}  // namespace td
