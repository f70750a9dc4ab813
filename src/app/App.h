// The game's shell: sets up the data directory and log, builds the game scene and
// runs the frame loop windowed or headless.
#pragma once

#include <string>
#include <vector>

namespace td {

/// Runs the game with the command-line ARGS (without the program name); returns the exit code:
/// 0 done, 1 a run-time failure (no display, unusable data directory), 2 a usage error.
int RunApp(const std::vector<std::string>& args);

}  // namespace td
