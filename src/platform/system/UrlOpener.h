// UrlOpener: opens an address (a web page, a local file:// page) in the device's browser.
// The windowed game has the SDL one; a headless run has none, and whoever wants a page opened
// warns that none can open.
#pragma once

#include <memory>
#include <string>

#include "platform/scene/SceneSystem.h"

namespace td {

class Scene;

class UrlOpener : public SceneSystem {
 public:
  /// Hands URL to the browser and returns at once; false (logged) when no browser can take it.
  virtual bool OpenURL(const std::string& url) = 0;

  /// The scene's opener, or nullptr when it has none.
  static UrlOpener* Of(Scene& scene);
  /// The platform's opener (SDL_OpenURL).
  static std::unique_ptr<UrlOpener> CreateSystemOpener();
};

}  // namespace td
