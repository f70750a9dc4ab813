// MapManager: the world map board. It holds the spots (country id = index among its children)
// and the spot being looked at; the board's screen, buying and unlocking grow here with the map.
#pragma once

#include <glm/vec3.hpp>
#include <vector>

#include "platform/scene/Component.h"

namespace td {

class MapCountrySpot;

class MapManager : public Component {
 public:
  /// The live map of the game scene, or nullptr. Main thread only.
  static MapManager* Instance;

  void Awake() override;
  void OnDestroy() override;

  /// A tap on an available spot: it becomes the one looked at and the camera glides to it.
  void SelectCountrySpot(int id);
  /// World position of the spot looked at (the origin without spots).
  glm::vec3 SpotPosition() const;

  /// Spots among the children in hierarchy order; not owned.
  std::vector<MapCountrySpot*> spots;
  int TempCountry = 0;  ///< the spot looked at
};

}  // namespace td
