// MapBoard: puts the world map's content into the scene under a parent: the sea, and per
// continent a MapContinent with its land, its label and, standing on it, a MapCountrySpot for
// each country with its pin, its label and its pick box on the menu-item layer; and, apart,
// the sparkle that marks the selected spot.
#pragma once

#include <memory>
#include <vector>

#include "platform/resources/ResourceData.h"

namespace td {

class MapCountrySpot;
class Mesh;
class Node;
class Scene;
class Sprite;

class MapBoard {
 public:
  /// World units of a label's line and the width it wraps at.
  static constexpr float kLabelSize = 3.4f;
  static constexpr float kLabelWidth = 40.0f;
  static constexpr float kContinentLabelSize = 4.2f;

  /// Builds MAP under PARENT and returns the board's root node ("Board").
  static Node& Build(Scene& scene, Node& parent, const MapData& map);
  /// The sparkle round each spot's pin ("Selected"), stopped. Particle systems take their seeds
  /// from the scene's generator as they wake, so the map builds them only when it first shows:
  /// a game that never opens it draws the same random numbers as one without it.
  static void BuildEffects(Scene& scene, const std::vector<MapCountrySpot*>& spots);
  /// The continent's picture for its unlock announcement, or nullptr when it has none.
  static std::shared_ptr<Sprite> Picture(const MapContinentData& continent);
};

}  // namespace td
