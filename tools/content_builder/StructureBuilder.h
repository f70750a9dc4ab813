// StructureBuilder: collects a building's breakable pieces, gives each its look, health and
// mass from the material table, and cuts each into 4 to 16 fragment cells that fill it
// exactly (boxes cut on a jittered grid stay boxes; other solids are cut by planes).
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "content_builder/ConvexPolyhedron.h"
#include "platform/resources/ResourceData.h"
#include "platform/system/Random.h"

namespace td {

/// How one material looks and holds up.
struct MaterialLook {
  std::vector<uint32_t> palette;  ///< RGBA8 colours a piece of this material may take
  uint32_t cellTint = 0;          ///< cells lean toward this colour (mortar for brick); 0: none
  float health = 12.0f;           ///< of a piece 30 units long; smaller pieces get less
  float cellHealth = 24.0f;
  float density = 1.0f;           ///< mass per cubic unit
};

struct MaterialTable {
  std::array<MaterialLook, kMaterialCount> looks;
  const MaterialLook& operator[](MaterialKind kind) const { return looks[static_cast<size_t>(kind)]; }
};

class StructureBuilder {
 public:
  /// COUNTONLY skips cells and hulls: for sizing a building by its piece count, cheaply.
  StructureBuilder(const MaterialTable& materials, uint64_t seed, bool countOnly = false);

  /// An axis-aligned box piece from LO to HI (building coordinates, y up, ground at 0).
  void Box(const glm::vec3& lo, const glm::vec3& hi, MaterialKind material, uint32_t color);
  /// A convex piece; SLOPE marks a sloped surface (roofs), which collides with its mesh.
  void Solid(const ConvexPolyhedron& solid, MaterialKind material, uint32_t color, bool slope);

  /// A colour of the material's palette, chosen by the builder's generator.
  uint32_t Pick(MaterialKind material);
  Random& random() { return random_; }
  LevelData& level() { return level_; }
  int pieceCount() const { return static_cast<int>(level_.pieces.size()); }
  /// Bounds of the pieces so far (building coordinates).
  glm::vec3 boundsMin() const { return min_; }
  glm::vec3 boundsMax() const { return max_; }

  /// +-4 % brightness, so walls of one colour do not look flat.
  static uint32_t Vary(uint32_t color, float amount, Random& random);
  static uint32_t Mix(uint32_t a, uint32_t b, float t);

 private:
  void AddPiece(const ConvexPolyhedron& solid, MaterialKind material, uint32_t color, uint8_t flags);
  void AddCells(const ConvexPolyhedron& solid, const glm::dvec3& centre, PieceData& piece, const MaterialLook& look,
                uint32_t color);
  ShapeData MakeShape(const ConvexPolyhedron& solid, const glm::dvec3& centre);

  const MaterialTable& materials_;
  Random random_;      ///< the archetype's choices and piece colours
  Random cellRandom_;  ///< cuts and cell colours, apart so that counting draws the same choices
  bool countOnly_;
  LevelData level_;
  glm::vec3 min_{1e9f}, max_{-1e9f};
};

}  // namespace td
