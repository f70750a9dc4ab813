// ChestBuilder: the reward chest from its recipe (content/chest.json): a planked wooden box,
// open at the top with a dark inside, an arched lid of alternating boards that turns back about
// its hinge, two metal bands round body and lid, a rim, corner caps, a lock plate with its
// keyhole and a hasp. Body and lid each hold the wood first and the metal after it, in light
// and dark shades of white that each chest type's wood and trim colours tint; every piece gets
// a little seeded brightness noise. The recipe also gives the lid's animation and the five
// chest types' looks.
#pragma once

#include "platform/resources/ResourceData.h"

namespace td {

class RecipeDocument;

class ChestBuilder {
 public:
  /// The chest types' names, in the order the recipe lists them.
  static constexpr const char* kTypeNames[kChestLookCount] = {"common", "rare", "golden", "epic", "fantastic"};

  /// Builds the chest of DOC; throws RecipeError naming the file and line of a bad value, the
  /// types out of order, or bands that leave the box or run into each other.
  static ChestData Build(const RecipeDocument& doc);
};

}  // namespace td
