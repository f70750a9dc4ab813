// Archetypes: the kinds of building a level can stand, each built from the same kit of
// storeys (walls, windows, floor slabs, columns), roofs with slopes, round towers and beams.
// SCALE grows a building (storeys, widths, spans); the level planner picks the scale that
// gives the piece count a level asks for.
#pragma once

#include <string>
#include <vector>

#include "content_builder/StructureBuilder.h"

namespace td {

/// Materials and colours of one building; chosen per level from its recipe and the palettes.
struct ArchetypeStyle {
  MaterialKind walls = MaterialKind::brick;
  MaterialKind frame = MaterialKind::concrete;  ///< slabs, columns, piers
  MaterialKind roof = MaterialKind::brick;
  MaterialKind accent = MaterialKind::wood;     ///< doors, sheds, crates, tanks
  uint32_t wallColor = 0xff4060c0u;
  uint32_t frameColor = 0xff909090u;
  uint32_t roofColor = 0xff2030a0u;
  uint32_t accentColor = 0xff305070u;
  uint32_t glassColor = 0x99f0d0a0u;
  bool flatRoofs = false;  ///< desert and city houses end in a parapet instead of a gable
  float windowShare = 0.8f;  ///< share of window slots that get a pane
};

/// Spots the archetype leaves for hazards: tops where a liquid blob or barrel may stand.
struct ArchetypeSpots {
  std::vector<glm::vec3> liquidSpots;  ///< on the building, where a blob is released
};

class Archetypes {
 public:
  /// The archetype names a level recipe may use.
  static const std::vector<std::string>& Names();
  static bool Known(const std::string& name);
  /// Builds NAME at SCALE (0 small .. 1 large, up to 4) into BUILDER, centred on the origin,
  /// standing on the plinth top (kGroundLevel).
  static void Build(const std::string& name, float scale, const ArchetypeStyle& style, StructureBuilder& builder,
                    ArchetypeSpots& spots);

  static constexpr float kGroundLevel = 0.6f;  ///< top of the pavement plinth a building stands on
  static constexpr float kMaxScale = 4.0f;
};

}  // namespace td
