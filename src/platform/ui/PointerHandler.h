// PointerHandler: what the event system calls on the widget under a press (buttons,
// sliders, scroll views). Found from the hit graphic upward through its parents.
#pragma once

#include <glm/vec2.hpp>

namespace td {

struct PointerEventData {
  glm::vec2 position{0.0f};       ///< screen pixels now
  glm::vec2 pressPosition{0.0f};  ///< where the press began
  glm::vec2 delta{0.0f};          ///< movement since the last event
  int fingerId = 0;
};

class PointerHandler {
 public:
  virtual ~PointerHandler() = default;
  /// Takes presses (and so clicks) now: a non-interactable button still catches the press,
  /// it just does nothing with it.
  virtual bool acceptsPress() const { return false; }
  /// Takes drags now (sliders, scroll views).
  virtual bool acceptsDrag() const { return false; }
  virtual void OnPointerDown(const PointerEventData&) {}
  /// The press ended (lifted, cancelled, or taken over by a drag).
  virtual void OnPointerUp(const PointerEventData&) {}
  /// Lifted over the same widget it went down on.
  virtual void OnPointerClick(const PointerEventData&) {}
  virtual void OnDrag(const PointerEventData&) {}
};

}  // namespace td
