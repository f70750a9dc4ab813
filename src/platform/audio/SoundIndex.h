// SoundIndex: the list of the game's sound files by group ("explosion.gen", "music", ...),
// read from Sounds/index.json in the content tree, which the sound builder writes.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace td {

class SoundIndex {
 public:
  static constexpr const char* kIndexPath = "Sounds/index.json";

  /// Reads CONTENTDIR/Sounds/index.json. A missing or malformed index gives nullopt and a
  /// warning naming the path; a malformed group is skipped with a warning.
  static std::optional<SoundIndex> Load(const std::string& contentDir);

  /// Full paths of the files of group NAME, in index order; empty when there is no such group.
  const std::vector<std::string>& Group(std::string_view name) const;
  int groupCount() const { return static_cast<int>(groups_.size()); }

 private:
  std::vector<std::pair<std::string, std::vector<std::string>>> groups_;
};

}  // namespace td
