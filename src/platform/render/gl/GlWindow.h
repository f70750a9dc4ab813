// GlWindow: the game window: SDL2 with an OpenGL 3.3 core context, portrait by default and
// resizable. It owns the context the GL renderer draws with, feeds SDL touch and mouse events
// to the touch input and keys and game controllers to the key input, handles the keys the
// shell needs (F11 toggles full screen, F12 asks for a screenshot; Escape quits a run without
// key input, else it is the game's) and shows the screen target each frame.
#pragma once

#include <memory>
#include <string>
#include <utility>

namespace td {

class GlRenderer;
class KeyInput;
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

  /// Handles pending events, feeding touches and the mouse into INPUT and keys and
  /// controllers into KEYS (either may be nullptr). Returns false once the player closed the
  /// window, or pressed Escape in a run without KEYS.
  bool PumpEvents(TouchInput* input, KeyInput* keys = nullptr);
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
  /// Whether the window fills the screen (F11, or opened so).
  bool fullscreen() const;
  /// The window's size in screen points the last time it was not full screen.
  int windowedWidth() const { return windowedWidth_; }
  int windowedHeight() const { return windowedHeight_; }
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
  int windowedWidth_ = 0, windowedHeight_ = 0;
};

}  // namespace td
