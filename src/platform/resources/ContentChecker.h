// ContentChecker: the rules a decoded level, level mesh, world and layer table must keep
// beyond what the decoder checks: cells fill their piece, masks agree with the layers, bomb
// lists are usable, the camera path goes round the building and stays clear of the scenery.
// Used by `tumbledown --check-content`, the content builder and the tests.
#pragma once

#include <string>
#include <vector>

#include "platform/resources/ResourceData.h"

namespace td {

struct ContentRules {
  int minPieces = 1;  ///< the full tree asks 60 to 600; the small test set has fewer
  int maxPieces = 600;
  int minCellsPerPiece = 4;
  int maxCellsPerPiece = 16;
  int maxBombStacks = 3;  ///< the round uses at most three stacks
};

class ContentChecker {
 public:
  explicit ContentChecker(ContentRules rules = {}) : rules_(rules) {}

  /// Each Check appends one line a problem to PROBLEMS, prefixed with WHERE; true when none.
  bool CheckLayers(const LayerTable& layers, const std::string& where, std::vector<std::string>& problems) const;
  bool CheckWorld(const WorldData& world, const LayerTable& layers, const std::string& where,
                  std::vector<std::string>& problems) const;
  /// WORLD may be null (no scenery to keep clear of).
  bool CheckLevel(const LevelData& level, const WorldData* world, const std::string& where,
                  std::vector<std::string>& problems) const;
  bool CheckLevelMesh(const LevelMeshData& mesh, const LevelData* level, const LayerTable& layers,
                      const std::string& where, std::vector<std::string>& problems) const;

  /// Volume enclosed by a closed triangle mesh (outward winding).
  static double HullVolume(const glm::vec3* points, const uint16_t* indices, uint32_t indexCount);
  /// Volume of a piece's or cell's shape.
  static double ShapeVolume(const LevelData& level, const ShapeData& shape);

 private:
  ContentRules rules_;
};

}  // namespace td
