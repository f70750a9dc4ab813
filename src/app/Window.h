// The game window: SDL2 with an OpenGL 3.3 core context, portrait by default.
#pragma once

#include <memory>
#include <string>

#include "app/CommandLine.h"

namespace td {

class Window {
 public:
  /// Opens the window; returns nullptr with ERROR set when there is no display or no GL 3.3.
  static std::unique_ptr<Window> Open(const Options& options, std::string& error);
  ~Window();

  /// Handles pending events. Returns false once the player closed the window or pressed Escape.
  bool PumpEvents();
  void Clear(float r, float g, float b);
  void Present();
  void ToggleFullscreen();
  /// Saves what was drawn last to a PNG; false (and a warning) when it cannot be written.
  bool SaveScreenshot(const std::string& path);
  bool screenshotRequested() const { return screenshotRequested_; }
  void ClearScreenshotRequest() { screenshotRequested_ = false; }
  int width() const;
  int height() const;

 private:
  Window() = default;
  struct Impl;
  std::unique_ptr<Impl> impl_;
  bool screenshotRequested_ = false;
};

}  // namespace td
