// --check-content: loads every world, level and level mesh through the real loader, checks
// each, prints a line per problem and last "content worlds=<n> levels=<m> failures=<k>".
#pragma once

#include <cstdio>
#include <string>

namespace td {

/// Checks the tree under ROOT, writing to OUT. Returns 0 when everything passed, else 1.
int RunContentCheck(const std::string& root, std::FILE* out);

}  // namespace td
