// MapBuilder: the world map board from its recipe (content/map.json): a low-poly sea with its
// continents, far above the levels' world. Each continent is an island of faceted land with a
// sandy shore, coloured and dotted with small towns, trees, dunes or mountains by the look of
// the country whose spot is nearest; each spot is a pin on a little plateau with a label spot
// and a pick box. Each continent also gets a top-view picture for its unlock announcement.
//
// The board is economy as much as art: each spot's price and each continent's star threshold
// are checked against the content (a spot needs a country with levels, thresholds rise with the
// board's order and a first pass through the levels reaches them) and written down in rounds
// of a typical player's earnings.
#pragma once

#include <string>
#include <vector>

#include "content_builder/RecipeDocument.h"
#include "platform/resources/ResourceData.h"

namespace td {

/// What a typical player earns on a first pass through the countries' levels, level by level
/// (a win at the typical share of the break total, from the content builder's estimates).
struct FirstPass {
  /// Per country with content, per level in id order: coins and stars a typical win pays.
  std::vector<std::vector<int>> coins;
  std::vector<std::vector<int>> stars;
};

/// The board's prices and thresholds in a player's terms.
struct MapEconomy {
  struct Price {
    int country = 0;
    int coins = 0;
    double coinsPerRound = 0.0;  ///< a typical round's coins where the player is when it is offered
    double rounds = 0.0;         ///< coins / coinsPerRound
  };
  struct Threshold {
    int continent = 0;
    int stars = 0;
    int country = -1;   ///< the first pass reaches it while playing this country's levels
    int level = -1;     ///< after this level (the level id, counted from 0)
    int passLevel = 0;  ///< levels of the first pass played by then, of passLevels
  };
  std::vector<Price> prices;
  std::vector<Threshold> thresholds;
  int passLevels = 0;  ///< levels in the whole first pass
  int passStars = 0;   ///< stars it earns
};

class MapBuilder {
 public:
  static constexpr int kPictureSize = 160;  ///< side of a continent's picture, pixels

  /// The looks a spot's surroundings may take ("meadow", "desert", "snow", "city").
  static const std::vector<std::string>& Looks();

  /// Builds the board of DOC; the spots' pick boxes go on MENULAYER. PASS holds the countries
  /// that have content (a spot may name only those) and what their levels pay; ECONOMY receives
  /// the prices and thresholds in rounds and levels. The TESTSET's tiny levels earn too little
  /// for its thresholds to be checked against them. Throws RecipeError on a bad recipe
  /// (file:line and what is wrong).
  static MapData Build(const RecipeDocument& doc, int menuLayer, const FirstPass& pass, bool testSet,
                       MapEconomy& economy);
};

}  // namespace td
