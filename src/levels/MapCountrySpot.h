// MapCountrySpot: one country's spot on the world map board. Touch input picks it by ray on
// the menu-item layer; its continent decides whether it is available.
#pragma once

#include "control/TapTarget.h"
#include "platform/scene/Component.h"

namespace td {

class MapCountrySpot : public Component, public TapTarget {
 public:
  static constexpr int kInputMode = 1;
  /// Country id: the spot's index among the board's spots.
  int id = 0;
  /// Coins the country costs (set in the scene).
  int price = 0;
  /// Set by its continent: the continent is unlocked.
  bool isAvailable = false;

  bool IsAvailable() const { return isAvailable; }
  int ID() const { return id; }

  // Picked by touch input on the map: an available spot becomes the selected country.
  int TapMode() const override { return kInputMode; }
  void OnTap() override;
};

}  // namespace td
