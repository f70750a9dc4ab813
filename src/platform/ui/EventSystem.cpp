/*
 * Follows one finger at a time and turns its samples into calls on the UI handlers under it. Begin
 * picks a press handler and a drag handler, which may be the same object; Process moves the drag
 * along, and End releases the press and decides whether it was a click. Each sample must pass
 * through Process in order, since deltas and the drag threshold build on the state kept in
 * between.
 */
#include "platform/ui/EventSystem.h"

#include <glm/geometric.hpp>

#include "platform/scene/Node.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/UISystem.h"

namespace td {

void EventSystem::SetEnabled(bool enabled) {
  if (enabled_ == enabled) return;
  enabled_ = enabled;
  if (!enabled && active_) End(PointerSample{false, fingerId_, event_.position, PointerPhase::cancelled}, false);
}

bool EventSystem::IsPointerOverUIObject(glm::vec2 position) const {
  Graphic* hit = nullptr;
  return system_.Raycast(position, &hit, 1) > 0;
}

PointerHandler* EventSystem::HandlerAt(glm::vec2 position, bool press) const {
  Graphic* hit = nullptr;
  if (system_.Raycast(position, &hit, 1) == 0) return nullptr;
  // The topmost graphic alone is asked for, then its ancestors are searched upwards, so the
  // nearest willing handler wins and a press on a label can reach the button above it.
  for (const Node* at = &hit->node(); at != nullptr; at = at->parent()) {
    for (int i = 0; i < at->componentCount(); ++i) {
      auto* handler = dynamic_cast<PointerHandler*>(&at->component(i));
      if (handler == nullptr) continue;
      if (press ? handler->acceptsPress() : handler->acceptsDrag()) return handler;
    }
  }
  return nullptr;
}

void EventSystem::Process(const PointerSample& sample) {
  if (!enabled_) return;
  if (!sample.touching) {
    if (active_) End(sample, false);  // the finger vanished without an ended phase: no click
    return;
  }
  // A new press or a different finger ends the current press without a click.
  if (sample.phase == PointerPhase::began || !active_ || sample.fingerId != fingerId_) {
    if (active_) End(sample, false);
    // A touch first seen in a later phase starts nothing, as touch input treats it.
    if (sample.phase == PointerPhase::began) Begin(sample);
    return;
  }
  // The delta must be taken before the stored position is overwritten.
  event_.delta = sample.position - event_.position;
  event_.position = sample.position;
  if (sample.phase == PointerPhase::ended || sample.phase == PointerPhase::cancelled) {
    End(sample, sample.phase == PointerPhase::ended);
    return;
  }
  // Distance is measured from where the press began, so slow movement adds up over many samples
  // until it passes the threshold.
  if (drag_ != nullptr && !dragging_ && glm::length(sample.position - event_.pressPosition) > kDragThreshold) {
    dragging_ = true;
    // When another handler takes over the drag, the pressed one is released now. A handler that
    // does both stays pressed until End, but can no longer click.
    if (press_ != nullptr && press_ != drag_) {
      press_->OnPointerUp(event_);
      press_ = nullptr;
    }
    clickEligible_ = false;
  }
  if (dragging_ && drag_ != nullptr && event_.delta != glm::vec2(0.0f)) drag_->OnDrag(event_);
}

void EventSystem::Begin(const PointerSample& sample) {
  active_ = true;
  fingerId_ = sample.fingerId;
  event_ = PointerEventData{sample.position, sample.position, glm::vec2(0.0f), sample.fingerId};
  press_ = HandlerAt(sample.position, true);
  drag_ = HandlerAt(sample.position, false);
  dragging_ = false;
  clickEligible_ = press_ != nullptr;
  if (press_ != nullptr) press_->OnPointerDown(event_);
}

void EventSystem::End(const PointerSample& sample, bool allowClick) {
  PointerHandler* press = press_;
  // The click needs the lift to land on the handler that was pressed; this is tested before
  // OnPointerUp can change the UI.
  const bool click = allowClick && clickEligible_ && press != nullptr && HandlerAt(sample.position, true) == press;
  // State is cleared before the callbacks run, so a handler that disables the event system from
  // one finds no press to end twice.
  active_ = false;
  press_ = nullptr;
  drag_ = nullptr;
  dragging_ = false;
  clickEligible_ = false;
  fingerId_ = -1;
  if (press != nullptr) {
    press->OnPointerUp(event_);
    if (click) press->OnPointerClick(event_);
  }
}

void EventSystem::Forget(const PointerHandler& handler) {
  if (press_ == &handler) {
    press_ = nullptr;
    clickEligible_ = false;
  }
  if (drag_ == &handler) {
    drag_ = nullptr;
    dragging_ = false;
  }
}

}  // namespace td
