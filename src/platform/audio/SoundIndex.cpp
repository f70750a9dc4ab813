/*
 * Reads a JSON file that maps group names to lists of sound files, and looks the lists up by name.
 * Only an unusable index makes Load fail; a bad group or entry is skipped with a warning. Paths
 * are built here but the files are not opened.
 */
#include "platform/audio/SoundIndex.h"

#include <fstream>
#include <nlohmann/json.hpp>

#include "platform/system/Log.h"

namespace td {

std::optional<SoundIndex> SoundIndex::Load(const std::string& contentDir) {
  const std::string path = contentDir + "/" + kIndexPath;
  std::ifstream file(path);
  if (!file) {
    Log::Warning("sound index %s cannot be opened; the game plays without sound", path.c_str());
    return std::nullopt;
  }
  // The false turns off parse exceptions; broken JSON comes back as a discarded value, tested
  // next.
  nlohmann::json json = nlohmann::json::parse(file, nullptr, false);
  if (json.is_discarded() || !json.is_object() || !json.contains("groups") || !json["groups"].is_object()) {
    Log::Warning("sound index %s is malformed (no \"groups\" object); the game plays without sound", path.c_str());
    return std::nullopt;
  }
  SoundIndex index;
  for (const auto& [name, files] : json["groups"].items()) {
    if (!files.is_array()) {
      Log::Warning("sound index %s: group \"%s\" is not a list; skipped", path.c_str(), name.c_str());
      continue;
    }
    std::vector<std::string> paths;
    for (const auto& entry : files) {
      if (entry.is_string()) {
        paths.push_back(contentDir + "/" + entry.get<std::string>());
      } else if (entry.is_object() && entry.contains("file") && entry["file"].is_string()) {
        paths.push_back(contentDir + "/" + entry["file"].get<std::string>());
      } else {
        Log::Warning("sound index %s: an entry of group \"%s\" names no file; skipped", path.c_str(), name.c_str());
      }
    }
    // A group whose entries were all skipped is still added, with an empty list.
    index.groups_.emplace_back(name, std::move(paths));
  }
  return index;
}

const std::vector<std::string>& SoundIndex::Group(std::string_view name) const {
  // Static, so the reference returned for an unknown name stays valid after the call.
  static const std::vector<std::string> kNone;
  for (const auto& [groupName, files] : groups_) {
    if (groupName == name) return files;
  }
  return kNone;
}

}  // namespace td
