/*
 * Maps a set name and an entry number to an icon index in the atlas. The constructor fills the
 * default set, and Load adds sets or replaces those of the same name as a whole. The atlas is held
 * by reference and must outlive the table.
 */
#include "platform/ui/SpriteAssetTable.h"

#include "platform/system/Log.h"
#include "platform/ui/IconAtlas.h"

namespace td {

SpriteAssetTable::SpriteAssetTable(const IconAtlas& atlas) : atlas_(atlas) {
  std::vector<int>& icons = sets_[kDefault];
  for (const char* name : {"coin", "gem", "badge", "star", "wrench", "lock"}) icons.push_back(atlas.Find(name));
}

void SpriteAssetTable::Load(const nlohmann::json& document, const std::string& source) {
  if (!document.is_object()) {
    Log::Warning("%s: sprite sets must be an object of name: [icons]", source.c_str());
    return;
  }
  for (const auto& [name, list] : document.items()) {
    if (!list.is_array()) {
      Log::Warning("%s: sprite set '%s' must be a list of icon names", source.c_str(), name.c_str());
      continue;
    }
    std::vector<int> icons;
    for (const auto& entry : list) {
      const int icon = entry.is_string() ? atlas_.Find(entry.get<std::string>()) : -1;
      if (icon < 0)
        Log::Warning("%s: sprite set '%s': unknown icon %s", source.c_str(), name.c_str(), entry.dump().c_str());
      // An unknown icon still takes its place as -1, so the entries after it keep their numbers.
      icons.push_back(icon);
    }
    sets_[name] = std::move(icons);
  }
}

int SpriteAssetTable::IconOf(std::string_view set, int entry) const {
  auto it = sets_.find(set);
  // The constructor created the default set and nothing removes it, so this lookup succeeds.
  if (it == sets_.end()) it = sets_.find(std::string_view(kDefault));
  if (entry < 0 || entry >= static_cast<int>(it->second.size())) return -1;
  return it->second[static_cast<size_t>(entry)];
}

}  // namespace td
