#include "app/DataDir.h"

#include <SDL2/SDL.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <system_error>

namespace td {

std::string DefaultDataDir(const std::string& override) {
  if (!override.empty()) return override;
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg != nullptr && *xdg != '\0') {
    return std::string(xdg) + "/tumbledown";
  }
  const char* home = std::getenv("HOME");
  return std::string(home != nullptr && *home != '\0' ? home : ".") + "/.local/share/tumbledown";
}

std::optional<std::string> PrepareDataDir(const std::string& dir) {
  namespace fs = std::filesystem;
  std::error_code ec;
  fs::create_directories(dir, ec);
  if (ec || !fs::is_directory(dir, ec)) {
    return "cannot use data directory '" + dir + "': " + (ec ? ec.message() : "not a directory");
  }
  // Creating a directory can succeed where writing does not (read-only mounts, permissions).
  const fs::path probe = fs::path(dir) / ".write-test";
  {
    std::ofstream out(probe);
    if (!out) return "cannot write in data directory '" + dir + "'";
  }
  fs::remove(probe, ec);
  return std::nullopt;
}

std::string DefaultContentDir(const std::string& override) {
  if (!override.empty()) return override;
  char* base = SDL_GetBasePath();  // the executable's folder, with a trailing slash
  if (base == nullptr) return "content";
  std::string dir = std::string(base) + "content";
  SDL_free(base);
  return dir;
}

}  // namespace td
