// SpriteAssetTable: named sets of inline icons for labels: <sprite=N> shows icon N of the
// label's set. The "default" set is coin 0, gem 1, badge 2, star 3 (the order composed
// strings rely on), then wrench 4 and lock 5; content may add sets or reorder them.
#pragma once

#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

namespace td {

class IconAtlas;

class SpriteAssetTable {
 public:
  static constexpr const char* kDefault = "default";

  /// The default set over ATLAS's built-in icons.
  explicit SpriteAssetTable(const IconAtlas& atlas);

  /// Reads {"set": ["icon", ...], ...}; unknown icons and malformed entries are warnings naming SOURCE.
  void Load(const nlohmann::json& document, const std::string& source);

  /// Icon index (in the atlas) of entry N of SET, or -1 (unknown set: the default set is used).
  int IconOf(std::string_view set, int entry) const;
  bool Has(std::string_view set) const { return sets_.find(set) != sets_.end(); }

 private:
  const IconAtlas& atlas_;
  std::map<std::string, std::vector<int>, std::less<>> sets_;
};

}  // namespace td
