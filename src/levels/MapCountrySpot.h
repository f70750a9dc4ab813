// MapCountrySpot: one country's spot on the world map board: a pin with a floating label,
// hidden while its continent is closed. Its label names the country and tells either the
// levels won there today (bought) or its price (still to buy); its pin's material says which,
// and whether the coins cover the price. Touch input picks it by ray on the menu-item layer.
#pragma once

#include <string>

#include "control/TapTarget.h"
#include "levels/MapManager.h"
#include "platform/scene/Component.h"

namespace td {

class MapContinent;
class MeshRenderer;
class Node;
class ParticleSystem;
class WorldLabel;

class MapCountrySpot : public Component, public TapTarget {
 public:
  static constexpr int kInputMode = 1;

  /// Coins the country costs (set with the board).
  int price = 0;
  /// The localized name of the country (the term "cntr" + two-digit id).
  std::string country_name;
  WorldLabel* text = nullptr;           ///< its label (a child); not owned
  MeshRenderer* rend = nullptr;         ///< its pin (a child); not owned
  ParticleSystem* prt = nullptr;        ///< the selection's sparkle, made when the map first shows; not owned
  Node* thisTransform = nullptr;        ///< its node
  MapContinent* myContinent = nullptr;  ///< the continent it stands on; not owned
  MapManager::CountryStat stat = MapManager::CountryStat::unavailable;
  /// The pin material shown: 0 too dear, 1 affordable, 2 bought, 3 current.
  int material = 0;
  /// The country has levels in the game (a spot without them is never shown, bought or current).
  bool hasContent = true;

  /// Country id: the spot's index among the board's spots. Setting it names the spot.
  int ID() const { return id_; }
  void SetId(int id);
  /// Finds its label, pin and continent; the map calls it once the board stands.
  void Gather();
  /// Its continent is unlocked and its country has levels: it is shown and may be tapped.
  bool IsAvailable() const;
  /// Shows the spot as the game state has it (state, label, pin material, selection effect).
  void PrepareCountrySpot();

  /// The localized name of country ID.
  static std::string CountryTitle(int id);

  // Picked by touch input on the map: an available spot becomes the selected one.
  int TapMode() const override { return kInputMode; }
  void OnTap() override;

 private:
  int id_ = 0;
};

}  // namespace td
