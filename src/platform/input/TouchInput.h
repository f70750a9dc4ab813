// TouchInput: the touch state of the current frame, as the game logic reads it: touch count,
// the touches (oldest first) with finger id, position and phase, and the pointer position.
// SDL fingers, the mouse and scripted input all arrive as TouchEvents through the same
// queue and are applied at the start of each frame, so a person's finger and a script take
// one path.
//
// An ended or cancelled touch is still reported in the frame it lifts and gone the next. A
// finger that goes down and up between two frames is reported as began in one frame and
// ended in the next, so a quick tap is never lost. Fixed capacities; nothing allocates per
// frame. Main thread only.
//
// With a run tape the input is recorded or replayed: recording, every event that enters in a
// frame (from a finger, the mouse, the bot or a script) is written with that frame; replaying,
// the live sources are ignored and each frame takes the recorded events instead.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "platform/input/Touch.h"
#include "platform/scene/SceneSystem.h"

namespace td {

class RunTape;

class TouchInput : public SceneSystem {
 public:
  static constexpr int kMaxTouches = 10;
  static constexpr int kQueueCapacity = 256;
  static constexpr int kScriptCapacity = 8192;

  TouchInput();

  int touchCount() const { return touchCount_; }
  /// Touch INDEX of touchCount(); 0 is the oldest finger down.
  const Touch& GetTouch(int index) const;
  /// Where the mouse or the latest touch is, in pixels from the bottom-left.
  glm::vec2 pointerPosition() const { return pointer_; }
  /// Whether the mouse's left button or a finger currently holds a touch of SOURCE.
  bool IsDown(int64_t source) const;

  /// Queues EVENT for the start of the next frame. A full queue drops it with a warning.
  void Push(const TouchEvent& event);
  /// The pointer moved without a touch (mouse hover).
  void SetPointer(const glm::vec2& position) { pointer_ = position; }
  /// Queues EVENT for frame FRAME of the scene (0 is its first frame); a frame already past
  /// delivers it next frame. Events of one frame keep the order they were scheduled in.
  void Schedule(int64_t frame, const TouchEvent& event);
  int scheduledCount() const { return static_cast<int>(script_.size()) - scriptNext_; }
  /// Forgets every touch and queued event (a scene change).
  void Clear();

  /// Applies the queued events: first thing in the frame.
  void BeginFrame() override;

  /// Records into TAPE, or plays from it, as it is set to; null: neither. TAPE must outlive
  /// the input or be unset first.
  void SetTape(RunTape* tape) { tape_ = tape; }

 private:
  struct Active {
    Touch touch;
    int64_t source = 0;
    bool beganThisFrame = false;
  };
  struct Scheduled {
    int64_t frame;
    TouchEvent event;
  };

  /// False when EVENT must wait for the next frame (the finger began this frame).
  bool Apply(const TouchEvent& event);
  void Enqueue(const TouchEvent& event);
  int Find(int64_t source) const;
  int FreeFingerId() const;

  std::array<Active, kMaxTouches> touches_{};
  int touchCount_ = 0;
  std::array<TouchEvent, kQueueCapacity> queue_{};
  int queueHead_ = 0;
  int queueSize_ = 0;
  std::vector<Scheduled> script_;  ///< sorted by frame; delivered from scriptNext_ on
  int scriptNext_ = 0;
  glm::vec2 pointer_{0.0f};
  bool overflowWarned_ = false;
  RunTape* tape_ = nullptr;
  int carried_ = 0;  ///< events left in the queue by the last frame (they were recorded then)
};

}  // namespace td
