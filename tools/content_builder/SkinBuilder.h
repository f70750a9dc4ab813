// SkinBuilder: the skin catalogue from its recipe (content/skins.json): per skin type (the five
// bomb kinds, then the hands) its classic look, then looks taken from the shared list (a
// pattern in two colours, sometimes glowing), every other one with a small change to the model
// placed on the type's anchors, and the prices and free skins by position. The patterns and the
// model changes are drawn here; the same recipe gives the same catalogue.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/resources/ResourceData.h"

namespace td {

class RecipeDocument;

class SkinBuilder {
 public:
  /// Builds the catalogue; throws RecipeError naming the file and line of a bad value, a type
  /// with more skins than the save can hold, or two skins of a type that look the same.
  static SkinCatalogueData Build(const RecipeDocument& doc);

  /// The pattern NAME in colours A and B (RGBA8), SIZE x SIZE pixels that tile seamlessly;
  /// empty for an unknown name.
  static std::vector<uint32_t> Pattern(const std::string& name, uint32_t a, uint32_t b, int size);
  /// The names Pattern draws.
  static const std::vector<std::string>& PatternNames();
};

}  // namespace td
