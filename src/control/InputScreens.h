// InputScreens: the screen side of touch input: the UI hit test, the UI event system's switch
// and the Control screen (joystick ring and finger marker). The game scene supplies it; a
// scene without screens has no UI under the finger.
#pragma once

#include <glm/vec2.hpp>

namespace td {

class InputScreens {
 public:
  virtual ~InputScreens() = default;
  /// A UI element lies under POSITION (screen pixels, origin bottom-left).
  virtual bool IsPointerOverUIObject(glm::vec2 position) const = 0;
  /// The UI event system (buttons) follows touch input on and off.
  virtual void SetEventsEnabled(bool enabled) = 0;
  virtual void ShowControl() = 0;
  virtual void HideControl() = 0;
};

}  // namespace td
