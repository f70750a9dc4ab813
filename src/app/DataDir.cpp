#include "app/DataDir.h"

#include <SDL2/SDL.h>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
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

std::optional<std::string> LockDataDir(const std::string& dir) {
  const std::string path = dir + "/tumbledown.lock";
  const int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  if (fd < 0) return "cannot open the lock file '" + path + "': " + std::strerror(errno);
  if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
    const int error = errno;
    close(fd);
    if (error == EWOULDBLOCK) {
      return "another game is already running on the data directory '" + dir +
             "'; close it first, or give this one another --data-dir";
    }
    return "cannot lock '" + path + "': " + std::strerror(error);
  }
  // The descriptor stays open until the process ends: that is the lock.
  return std::nullopt;
}

std::string DefaultContentDir(const std::string& override) {
  if (!override.empty()) return override;
  char* base = SDL_GetBasePath();  // the executable's folder, with a trailing slash
  if (base == nullptr) return "content";
  const std::string folder = base;
  SDL_free(base);
  // A build keeps the content beside the game; an installed game keeps it under its prefix.
  const std::string beside = folder + "content";
  const std::string installed = folder + "../share/tumbledown/content";
  std::error_code error;
  if (!std::filesystem::is_directory(beside, error) && std::filesystem::is_directory(installed, error)) {
    return std::filesystem::weakly_canonical(installed, error).string();
  }
  return beside;
}

}  // namespace td
