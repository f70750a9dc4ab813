// KeyInput: the keyboard and game controller state of the current frame, as the game reads
// it: which of the game's keys are held, which went down or up this frame, and the sticks.
// The SDL source, scripted input (--input's `FRAME key down|up NAME` lines) and tests all
// arrive as KeyEvents through one queue, applied at the start of each frame, as touches are.
// A key that goes down and up between two frames is reported as pressed in one frame and
// released in the next, so a quick press is never lost. Fixed capacities; nothing allocates
// per frame. Main thread only.
//
// With a run tape the keys are recorded or replayed as touches are: recording, every event
// that enters in a frame (from the keyboard, a controller, a script, a lost focus) is written
// with that frame; replaying, the live sources and scripts are ignored and each frame takes the
// recorded events instead.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "platform/scene/SceneSystem.h"

namespace td {

class RunTape;

/// The keys the game knows: keyboard keys first, then a game controller's buttons (SDL's
/// game-controller names; the triggers count as buttons once pulled past half way).
enum class Key : uint8_t {
  up,
  down,
  left,
  right,
  w,
  a,
  s,
  d,
  space,
  enter,
  e,
  escape,
  padA,
  padB,
  padX,
  padY,
  padStart,
  padBack,
  padUp,
  padDown,
  padLeft,
  padRight,
  padLeftShoulder,
  padRightShoulder,
  padLeftTrigger,
  padRightTrigger,
};
inline constexpr int kKeyCount = static_cast<int>(Key::padRightTrigger) + 1;

/// A controller's sticks, each -1..1 (x right, y up), dead zone already removed.
enum class PadAxis : uint8_t { leftX, leftY, rightX, rightY };
inline constexpr int kPadAxisCount = 4;

/// The script name of KEY ("space", "enter", "up", "pad_a" ...).
std::string_view KeyName(Key key);
/// The key a script calls NAME (as KeyName writes it, any case), or nothing.
std::optional<Key> KeyByName(std::string_view name);
/// A controller's key (padA .. padRightTrigger).
constexpr bool IsPadKey(Key key) { return key >= Key::padA; }

struct KeyEvent {
  enum class Kind : uint8_t { down, up, axis };
  Kind kind = Kind::down;
  Key key = Key::space;           ///< for down and up
  PadAxis axis = PadAxis::leftX;  ///< for axis
  float value = 0.0f;             ///< for axis: the stick's new position
};

class KeyInput : public SceneSystem {
 public:
  static constexpr int kQueueCapacity = 128;
  static constexpr int kScriptCapacity = 4096;

  KeyInput();

  /// KEY is held now (it went down this frame or earlier and has not come up).
  bool IsHeld(Key key) const { return held_[Index(key)]; }
  /// KEY went down this frame.
  bool WasPressed(Key key) const { return pressed_[Index(key)]; }
  /// KEY came up this frame.
  bool WasReleased(Key key) const { return released_[Index(key)]; }
  float Axis(PadAxis axis) const { return axes_[static_cast<size_t>(axis)]; }
  /// Something changed this frame (a key went down or up, a stick moved).
  bool ChangedThisFrame() const { return changed_; }

  /// Queues EVENT for the start of the next frame; a full queue drops it with a warning.
  void Push(const KeyEvent& event);
  /// Queues EVENT for frame FRAME of the scene (0 its first); a frame already past delivers it
  /// next frame. Events of one frame keep the order they were scheduled in.
  void Schedule(int64_t frame, const KeyEvent& event);
  /// Lets go of every key and stick (the window lost focus: their releases will not come).
  void ReleaseAll();

  /// Applies the queued events: first thing in the frame.
  void BeginFrame() override;

  /// Records into TAPE, or plays from it, as it is set to; null: neither. TAPE must outlive
  /// the input or be unset first.
  void SetTape(RunTape* tape) { tape_ = tape; }

 private:
  struct Scheduled {
    int64_t frame;
    KeyEvent event;
  };
  static size_t Index(Key key) { return static_cast<size_t>(key); }
  /// False when EVENT must wait for the next frame (its key went down this frame).
  bool Apply(const KeyEvent& event);
  void Enqueue(const KeyEvent& event);
  /// The tape's side of the frame: records what entered the queue, or queues what was recorded.
  void FollowTape();

  std::array<bool, kKeyCount> held_{};
  std::array<bool, kKeyCount> pressed_{};
  std::array<bool, kKeyCount> released_{};
  std::array<float, kPadAxisCount> axes_{};
  bool changed_ = false;
  std::array<KeyEvent, kQueueCapacity> queue_{};
  int queueHead_ = 0;
  int queueSize_ = 0;
  int carried_ = 0;  ///< events left in the queue from an earlier frame (already recorded)
  bool overflowWarned_ = false;
  RunTape* tape_ = nullptr;
  std::vector<Scheduled> script_;  ///< sorted by frame; delivered from scriptNext_ on
  int scriptNext_ = 0;
};

}  // namespace td
