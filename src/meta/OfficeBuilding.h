// OfficeBuilding: puts the office building's content into the scene under a parent: the block
// and its grounds (one mesh, the windows another), and per room an OfficeRoom with its label,
// its roof, its pick box on the menu-item layer and an OfficeUpgrade for each piece of
// furniture; and, apart, the looping ambient effects (fountains, chimney smoke).
#pragma once

#include <vector>

#include "platform/resources/ResourceData.h"

namespace td {

class Node;
class Scene;

class OfficeBuilding {
 public:
  /// World units of a room label's line.
  static constexpr float kLabelSize = 3.6f;
  static constexpr float kLabelWidth = 44.0f;

  /// Builds OFFICE under PARENT and returns the building's root node ("Building").
  static Node& Build(Scene& scene, Node& parent, const OfficeData& office);
  /// The ambient EFFECTS under BUILDING ("Effects"). Particle systems take their seeds from the
  /// scene's generator as they wake, so the office builds them only when it is first shown: a
  /// game that never opens it draws the same random numbers as one without it.
  static Node& BuildEffects(Scene& scene, Node& building, const std::vector<OfficeEffectData>& effects);
};

}  // namespace td
