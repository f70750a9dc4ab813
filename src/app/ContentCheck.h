// --check-content: loads every world, level and level mesh through the real loader, checks
// each, prints a line per problem and last "content worlds=<n> levels=<m> failures=<k>".
#pragma once

#include <cstdio>
#include <optional>
#include <string>

namespace td {

/// Checks the tree under ROOT, writing to OUT. Returns 0 when everything passed, else 1.
int RunContentCheck(const std::string& root, std::FILE* out);

/// The level a new player starts on (country 0, level 0) and the layers it is built on: an
/// error naming the path when they cannot be played, for the game to refuse to start on such
/// a tree (every other missing level falls back to that one).
std::optional<std::string> CheckFirstLevel(const std::string& root);

}  // namespace td
