// MapCountrySpot: one country's spot on the world map board. Touch input picks it by ray on
// the menu-item layer; its continent decides whether it is available.
#pragma once

#include "platform/scene/Component.h"

namespace td {

class MapCountrySpot : public Component {
 public:
  /// Country id: the spot's index among the board's spots.
  int id = 0;
  /// Coins the country costs (set in the scene).
  int price = 0;
  /// Set by its continent: the continent is unlocked.
  bool isAvailable = false;

  bool IsAvailable() const { return isAvailable; }
  int ID() const { return id; }
};

}  // namespace td
