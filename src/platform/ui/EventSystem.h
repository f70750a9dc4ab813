// EventSystem: turns the pointer (the first touch, or the mouse as a finger) into press,
// release, click and drag on the widgets under it, and answers whether a screen point is over
// UI. Switching it off ends a press without a click; touch input switches it with itself.
#pragma once

#include <cstdint>
#include <glm/vec2.hpp>

#include "platform/ui/PointerHandler.h"

namespace td {

class Component;
class Graphic;
class UISystem;

enum class PointerPhase : uint8_t { began, moved, stationary, ended, cancelled };

/// One frame's pointer, as touch input reports it.
struct PointerSample {
  bool touching = false;  ///< a finger is reported this frame (an ended touch is still reported)
  int fingerId = 0;
  glm::vec2 position{0.0f};  ///< pixels, origin bottom-left
  PointerPhase phase = PointerPhase::began;
};

/// Where the event system reads the pointer from each frame (the touch input, or a test script).
class PointerSource {
 public:
  virtual ~PointerSource() = default;
  virtual PointerSample ReadPointer() = 0;
};

class EventSystem {
 public:
  /// Pixels a press may travel before it becomes a drag (and stops being a click).
  static constexpr float kDragThreshold = 10.0f;

  explicit EventSystem(UISystem& system) : system_(system) {}

  bool enabled() const { return enabled_; }
  void SetEnabled(bool enabled);

  /// Handles one frame's pointer. Does nothing while switched off.
  void Process(const PointerSample& sample);

  /// Any raycast-target graphic under POSITION (screen pixels), whether or not the system is on.
  bool IsPointerOverUIObject(glm::vec2 position) const;

  /// The widget being pressed, or nullptr.
  PointerHandler* pressed() const { return press_; }
  bool dragging() const { return dragging_; }

  /// A widget going away lets go of any press or drag it holds.
  void Forget(const PointerHandler& handler);

 private:
  void Begin(const PointerSample& sample);
  void End(const PointerSample& sample, bool allowClick);
  PointerHandler* HandlerAt(glm::vec2 position, bool press) const;

  UISystem& system_;
  bool enabled_ = true;
  bool active_ = false;  ///< a press is being tracked
  PointerHandler* press_ = nullptr;
  PointerHandler* drag_ = nullptr;
  bool dragging_ = false;
  bool clickEligible_ = false;
  int fingerId_ = -1;
  PointerEventData event_;
};

}  // namespace td
