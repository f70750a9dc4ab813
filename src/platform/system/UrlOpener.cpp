#include "platform/system/UrlOpener.h"

#include <SDL2/SDL.h>
#include <unistd.h>

#include <cstdlib>
#include <string_view>

#include "platform/scene/Scene.h"
#include "platform/system/Log.h"

namespace td {
namespace {

/// On Linux SDL hands the address to xdg-open without waiting to hear whether it ran, so a
/// machine without it would fail silently: it is looked for on PATH first.
bool HasProgram(const char* program) {
  const char* path = std::getenv("PATH");
  if (path == nullptr) return false;
  std::string_view rest(path);
  while (!rest.empty()) {
    const size_t colon = rest.find(':');
    const std::string_view dir = rest.substr(0, colon);
    std::string candidate(dir.empty() ? "." : dir);
    candidate += '/';
    candidate += program;
    if (::access(candidate.c_str(), X_OK) == 0) return true;
    if (colon == std::string_view::npos) break;
    rest.remove_prefix(colon + 1);
  }
  return false;
}

class SdlUrlOpener final : public UrlOpener {
 public:
  bool OpenURL(const std::string& url) override {
#if defined(__linux__)
    if (!HasProgram("xdg-open")) {
      Log::Warning("open-url: no browser can open %s (xdg-open is not installed)", url.c_str());
      return false;
    }
#endif
    if (SDL_OpenURL(url.c_str()) != 0) {
      Log::Warning("open-url: %s cannot be opened (%s)", url.c_str(), SDL_GetError());
      return false;
    }
    Log::Info("open-url: %s handed to the browser", url.c_str());
    return true;
  }
};

}  // namespace

UrlOpener* UrlOpener::Of(Scene& scene) { return scene.GetSystem<UrlOpener>(); }

std::unique_ptr<UrlOpener> UrlOpener::CreateSystemOpener() { return std::make_unique<SdlUrlOpener>(); }

}  // namespace td
