// SdlTouchSource: turns SDL2 finger and mouse events into touch events: each SDL finger is
// a finger, and the left mouse button held down is one more. Positions become pixels from
// the bottom-left of the drawable area.
#pragma once

#include <cstdint>

union SDL_Event;

namespace td {

class TouchInput;

class SdlTouchSource {
 public:
  explicit SdlTouchSource(TouchInput& input) : input_(&input) {}

  /// The window's size in screen points and its drawable size in pixels (they differ on
  /// high-density screens).
  void SetSizes(int windowWidth, int windowHeight, int drawableWidth, int drawableHeight);

  /// Feeds EVENT in; returns true when it was a touch or mouse event.
  bool Handle(const SDL_Event& event);

  /// The window lost focus: a held mouse button will never report its release.
  void CancelHeld();

 private:
  TouchInput* input_;
  int windowWidth_ = 1, windowHeight_ = 1;
  int drawableWidth_ = 1, drawableHeight_ = 1;
  bool mouseDown_ = false;
};

}  // namespace td
