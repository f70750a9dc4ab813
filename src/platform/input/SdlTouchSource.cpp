/*
 * Translates SDL finger and left-button events into TouchEvents and pushes them into the
 * TouchInput. SetSizes supplies the scale that Handle uses to turn finger fractions and mouse
 * points into drawable pixels, so it has to run before positions mean anything. A held-button flag
 * shared by Handle and CancelHeld keeps the mouse's downs and ups paired.
 */
#include "platform/input/SdlTouchSource.h"

#include <SDL2/SDL.h>

#include <algorithm>

#include "platform/input/TouchInput.h"

namespace td {

void SdlTouchSource::SetSizes(int windowWidth, int windowHeight, int drawableWidth, int drawableHeight) {
  // At least 1, because Handle divides by the window size; a window reporting 0 would otherwise
  // give infinite scales.
  windowWidth_ = std::max(windowWidth, 1);
  windowHeight_ = std::max(windowHeight, 1);
  drawableWidth_ = std::max(drawableWidth, 1);
  drawableHeight_ = std::max(drawableHeight, 1);
}

bool SdlTouchSource::Handle(const SDL_Event& event) {
  // Mouse positions are window points from the top-left; the game counts pixels from the bottom-left.
  auto mousePixel = [&](int x, int y) {
    const float sx = static_cast<float>(drawableWidth_) / static_cast<float>(windowWidth_);
    const float sy = static_cast<float>(drawableHeight_) / static_cast<float>(windowHeight_);
    // Scaled, then flipped: with an 800x600 window on a 1600x1200 drawable, the point (100, 50)
    // becomes (200, 1100).
    return glm::vec2(static_cast<float>(x) * sx, static_cast<float>(drawableHeight_) - static_cast<float>(y) * sy);
  };
  switch (event.type) {
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP: {
      const SDL_TouchFingerEvent& f = event.tfinger;
      const glm::vec2 position(f.x * static_cast<float>(drawableWidth_),
                               (1.0f - f.y) * static_cast<float>(drawableHeight_));
      const TouchEventKind kind = event.type == SDL_FINGERDOWN ? TouchEventKind::down
                                  : event.type == SDL_FINGERUP ? TouchEventKind::up
                                                               : TouchEventKind::move;
      // SDL finger ids are unique per device; fold the device in so two devices never collide.
      const int64_t source = static_cast<int64_t>(f.fingerId) ^ (static_cast<int64_t>(f.touchId) << 32);
      // The two lowest values are reserved for the mouse and scripts, so a finger that folds to
      // one of them is moved up by 2.
      input_->Push(TouchEvent{kind, source <= kScriptTouchSource ? source + 2 : source, position});
      return true;
    }
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      // Touches also arrive as synthetic mouse events; the finger events already carry them.
      if (event.button.which == SDL_TOUCH_MOUSEID || event.button.button != SDL_BUTTON_LEFT) return true;
      const glm::vec2 position = mousePixel(event.button.x, event.button.y);
      const bool down = event.type == SDL_MOUSEBUTTONDOWN;
      // Drops a release whose press was already cancelled by CancelHeld, as well as a repeated
      // press.
      if (down == mouseDown_) return true;
      mouseDown_ = down;
      input_->Push(TouchEvent{down ? TouchEventKind::down : TouchEventKind::up, kMouseTouchSource, position});
      return true;
    }
    case SDL_MOUSEMOTION: {
      if (event.motion.which == SDL_TOUCH_MOUSEID) return true;
      const glm::vec2 position = mousePixel(event.motion.x, event.motion.y);
      // The pointer follows a hover too, but a move is queued only while the button holds a touch.
      input_->SetPointer(position);
      if (mouseDown_) input_->Push(TouchEvent{TouchEventKind::move, kMouseTouchSource, position});
      return true;
    }
    default: return false;
  }
}

void SdlTouchSource::CancelHeld() {
  if (!mouseDown_) return;
  // With the flag cleared, a release that does arrive later is ignored by Handle. The cancel is
  // placed at the last known pointer position.
  mouseDown_ = false;
  input_->Push(TouchEvent{TouchEventKind::cancel, kMouseTouchSource, input_->pointerPosition()});
}

}  // namespace td
