#include "platform/input/TouchInput.h"

#include <algorithm>

#include "platform/scene/Time.h"
#include "platform/system/Assert.h"
#include "platform/system/Log.h"
#include "platform/system/RunTape.h"

namespace td {

// The tape numbers touches from touchDown on, in the order of the input's own kinds.
static_assert(static_cast<int>(TapeEventKind::touchMove) - static_cast<int>(TapeEventKind::touchDown) ==
              static_cast<int>(TouchEventKind::move));
static_assert(static_cast<int>(TapeEventKind::touchCancel) - static_cast<int>(TapeEventKind::touchDown) ==
              static_cast<int>(TouchEventKind::cancel));

TouchInput::TouchInput() { script_.reserve(kScriptCapacity); }

const Touch& TouchInput::GetTouch(int index) const {
  TD_ASSERT(index >= 0 && index < touchCount_);
  return touches_[static_cast<size_t>(std::clamp(index, 0, kMaxTouches - 1))].touch;
}

bool TouchInput::IsDown(int64_t source) const { return Find(source) >= 0; }

int TouchInput::Find(int64_t source) const {
  for (int i = 0; i < touchCount_; ++i) {
    if (touches_[static_cast<size_t>(i)].source == source) return i;
  }
  return -1;
}

int TouchInput::FreeFingerId() const {
  for (int id = 0;; ++id) {
    bool used = false;
    for (int i = 0; i < touchCount_ && !used; ++i) used = touches_[static_cast<size_t>(i)].touch.fingerId == id;
    if (!used) return id;
  }
}

void TouchInput::Push(const TouchEvent& event) {
  // A replay plays the recorded touches only: a finger on the window cannot change it.
  if (tape_ != nullptr && tape_->playing()) return;
  Enqueue(event);
}

void TouchInput::Enqueue(const TouchEvent& event) {
  if (queueSize_ == kQueueCapacity) {
    if (!overflowWarned_) Log::Warning("touch input: more than %d events in one frame; dropping", kQueueCapacity);
    overflowWarned_ = true;
    return;
  }
  queue_[static_cast<size_t>((queueHead_ + queueSize_) % kQueueCapacity)] = event;
  ++queueSize_;
}

void TouchInput::Schedule(int64_t frame, const TouchEvent& event) {
  if (tape_ != nullptr && tape_->playing()) return;  // the recorded run's script is on the tape
  if (scriptNext_ > 0 && scriptNext_ == static_cast<int>(script_.size())) {
    script_.clear();  // everything delivered: start over instead of growing
    scriptNext_ = 0;
  }
  // After every entry of the same frame, so one frame's events keep their order.
  auto at = std::upper_bound(script_.begin() + scriptNext_, script_.end(), frame,
                             [](int64_t f, const Scheduled& s) { return f < s.frame; });
  script_.insert(at, Scheduled{frame, event});
}

void TouchInput::Clear() {
  touchCount_ = 0;
  queueHead_ = 0;
  queueSize_ = 0;
  carried_ = 0;
  script_.clear();
  scriptNext_ = 0;
}

bool TouchInput::Apply(const TouchEvent& event) {
  const int index = Find(event.source);
  switch (event.kind) {
    case TouchEventKind::down: {
      if (index >= 0) break;  // already down: a repeated down changes nothing but the position below
      if (touchCount_ == kMaxTouches) return true;  // more fingers than tracked: ignored
      Active& added = touches_[static_cast<size_t>(touchCount_)];
      added.touch.fingerId = FreeFingerId();
      added.touch.position = event.position;
      added.touch.deltaPosition = glm::vec2(0.0f);
      added.touch.phase = TouchPhase::began;
      added.source = event.source;
      added.beganThisFrame = true;
      ++touchCount_;
      pointer_ = event.position;
      return true;
    }
    case TouchEventKind::move: break;
    case TouchEventKind::up:
    case TouchEventKind::cancel: {
      if (index < 0) return true;
      Active& active = touches_[static_cast<size_t>(index)];
      // The frame it went down must report began: the lift waits for the next frame.
      if (active.beganThisFrame) return false;
      active.touch.deltaPosition += event.position - active.touch.position;
      active.touch.position = event.position;
      active.touch.phase = event.kind == TouchEventKind::up ? TouchPhase::ended : TouchPhase::cancelled;
      pointer_ = event.position;
      return true;
    }
  }
  if (index < 0) return true;
  Active& active = touches_[static_cast<size_t>(index)];
  if (active.touch.phase == TouchPhase::ended || active.touch.phase == TouchPhase::cancelled) return true;
  if (event.position != active.touch.position) {
    active.touch.deltaPosition += event.position - active.touch.position;
    active.touch.position = event.position;
    if (!active.beganThisFrame) active.touch.phase = TouchPhase::moved;
  }
  pointer_ = event.position;
  return true;
}

void TouchInput::BeginFrame() {
  // Touches that lifted last frame go; the rest stand still until an event says otherwise.
  int kept = 0;
  for (int i = 0; i < touchCount_; ++i) {
    Active& active = touches_[static_cast<size_t>(i)];
    if (active.touch.phase == TouchPhase::ended || active.touch.phase == TouchPhase::cancelled) continue;
    active.touch.phase = TouchPhase::stationary;
    active.touch.deltaPosition = glm::vec2(0.0f);
    active.beganThisFrame = false;
    touches_[static_cast<size_t>(kept++)] = active;
  }
  touchCount_ = kept;
  overflowWarned_ = false;

  const int64_t frame = Time::frameCount() - 1;  // the scene has counted this frame already
  while (scriptNext_ < static_cast<int>(script_.size()) && script_[static_cast<size_t>(scriptNext_)].frame <= frame) {
    Enqueue(script_[static_cast<size_t>(scriptNext_)].event);
    ++scriptNext_;
  }
  if (tape_ != nullptr && tape_->recording()) {
    for (int i = carried_; i < queueSize_; ++i) {
      const TouchEvent& event = queue_[static_cast<size_t>((queueHead_ + i) % kQueueCapacity)];
      tape_->RecordEvent(TapeEvent{
          static_cast<TapeEventKind>(static_cast<int>(TapeEventKind::touchDown) + static_cast<int>(event.kind)),
          event.source, event.position.x, event.position.y});
    }
  } else if (tape_ != nullptr && tape_->playing()) {
    for (const TapeEvent& event : tape_->TouchEventsOfFrame()) {
      const auto kind =
          static_cast<TouchEventKind>(static_cast<int>(event.kind) - static_cast<int>(TapeEventKind::touchDown));
      Enqueue(TouchEvent{kind, event.code, glm::vec2(event.x, event.y)});
    }
  }

  while (queueSize_ > 0) {
    if (!Apply(queue_[static_cast<size_t>(queueHead_)])) break;  // the rest waits, in order
    queueHead_ = (queueHead_ + 1) % kQueueCapacity;
    --queueSize_;
  }
  carried_ = queueSize_;
}

}  // namespace td
