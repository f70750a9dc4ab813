// OfficeBuilding: puts the office building's content into the scene under a parent: the block
// and its grounds (one mesh, the windows another), and per room an OfficeRoom with its label,
// its roof, its pick box on the menu-item layer and an OfficeUpgrade for each piece of
// furniture; and the looping ambient effects (fountains, chimney smoke).
#pragma once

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
};

}  // namespace td
