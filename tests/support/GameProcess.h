// Runs the game binary as a player's machine would, for the tests that check whole runs.
#pragma once

#include <sys/wait.h>

#include <cstdlib>
#include <string>

namespace td::test {

/// Runs BINARY with ARGUMENTS through the shell, its stderr dropped, on SDL's offscreen video
/// driver when there is no display. Its exit code, or -1 when it did not exit by itself.
inline int RunGameBinary(const std::string& binary, const std::string& arguments) {
  const char* display = std::getenv("DISPLAY");
  const std::string driver = display == nullptr || *display == '\0' ? "SDL_VIDEODRIVER=offscreen " : "";
  const int status = std::system((driver + binary + " " + arguments + " 2>/dev/null").c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace td::test
