// GlWindow: the game window: SDL2 with an OpenGL 3.3 core context, portrait by default.
// It owns the context the GL renderer draws with, feeds SDL touch and mouse events to the
// touch input, handles the keys the shell needs (Escape quits, F11 toggles full screen, F12
// asks for a screenshot) and shows the screen target each frame.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>

namespace td {

class GlRenderer;
class RenderTexture;
class TouchInput;

struct WindowConfig {
  std::string title = "Tumbledown";
  int width = 540;  ///< screen points
  int height = 960;
  bool fullscreen = false;
  bool hidden = false;  ///< for tests: a context without a visible window
};

class GlWindow {
 public:
  /// Opens the window and its context; nullptr with ERROR set when there is no display or no GL 3.3.
  static std::unique_ptr<GlWindow> Open(const WindowConfig& config, std::string& error);
  ~GlWindow();
  GlWindow(const GlWindow&) = delete;
  GlWindow& operator=(const GlWindow&) = delete;

  /// Handles pending events, feeding touches and the mouse into INPUT (may be nullptr).
  /// Returns false once the player closed the window or pressed Escape.
  bool PumpEvents(TouchInput* input);
  /// Shows SCREEN (what the cameras drew) and swaps buffers.
  void Present(GlRenderer& renderer, const RenderTexture& screen);
  void ToggleFullscreen();
  /// F12 was pressed since the last ClearScreenshotRequest.
  bool screenshotRequested() const { return screenshotRequested_; }
  void ClearScreenshotRequest() { screenshotRequested_ = false; }
  /// The window came back to the front since the last call (focus gained, app resumed).
  bool TakeFocusGained() { return std::exchange(focusGained_, false); }
  /// The window went to the back since the last call.
  bool TakeFocusLost() { return std::exchange(focusLost_, false); }
  /// A key pressed or released (SDL's key code), as a record of the run keeps them.
  struct KeyChange {
    int32_t key = 0;
    bool down = false;
  };
  /// The key changes since the last call (up to kKeyChangeCapacity a frame; more are dropped).
  static constexpr int kKeyChangeCapacity = 16;
  int TakeKeyChanges(KeyChange* out, int capacity);
  /// Drawable size in pixels.
  int width() const;
  int height() const;

 private:
  GlWindow();
  struct Impl;
  std::unique_ptr<Impl> impl_;
  bool screenshotRequested_ = false;
  bool focusGained_ = false;
  bool focusLost_ = false;
  KeyChange keyChanges_[kKeyChangeCapacity] = {};
  int keyChangeCount_ = 0;
};

}  // namespace td
