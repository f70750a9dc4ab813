/*
 * Collects key and stick events in a ring queue and turns them into the state of one frame. Push
 * takes live events and Schedule takes scripted ones; BeginFrame moves due script events into the
 * queue, lets the tape record or supply events, then applies the queue in order. An up that must
 * wait stops the queue, and what remains leads the next frame. Set the tape before scheduling a
 * script for a replay, because only Schedule turns scripted events away.
 */
#include "platform/input/KeyInput.h"

#include <algorithm>
#include <cctype>

#include "platform/scene/Time.h"
#include "platform/system/Log.h"
#include "platform/system/RunTape.h"

namespace td {
namespace {

// Indexed by the value of Key, so the order must match the enum. A name left out at the end would
// compile and leave an empty string.
constexpr std::array<std::string_view, kKeyCount> kKeyNames{
    "up",     "down",     "left",     "right",     "w",      "a",      "s",      "d",         "space",
    "enter",  "e",        "escape",   "pad_a",     "pad_b",  "pad_x",  "pad_y",  "pad_start", "pad_back",
    "pad_up", "pad_down", "pad_left", "pad_right", "pad_lb", "pad_rb", "pad_lt", "pad_rt"};

bool SameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    // tolower is undefined for negative values, which a plain char can hold, hence the casts.
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
  }
  return true;
}

}  // namespace

std::string_view KeyName(Key key) { return kKeyNames[static_cast<size_t>(key)]; }

std::optional<Key> KeyByName(std::string_view name) {
  for (int i = 0; i < kKeyCount; ++i) {
    if (SameName(kKeyNames[static_cast<size_t>(i)], name)) return static_cast<Key>(i);
  }
  // A second spelling for reading only; KeyName still gives "enter".
  if (SameName(name, "return")) return Key::enter;
  return std::nullopt;
}

KeyInput::KeyInput() { script_.reserve(kScriptCapacity); }

void KeyInput::Push(const KeyEvent& event) {
  // A replay plays the recorded keys only: a key pressed on its window cannot change it.
  if (tape_ != nullptr && tape_->playing()) return;
  Enqueue(event);
}

// Has no replay check, unlike Push, because FollowTape uses it to bring in the recorded events.
void KeyInput::Enqueue(const KeyEvent& event) {
  // The newest event is the one dropped. The warning appears once until BeginFrame resets its
  // flag.
  if (queueSize_ == kQueueCapacity) {
    if (!overflowWarned_) Log::Warning("key input: more than %d events in one frame; dropping", kQueueCapacity);
    overflowWarned_ = true;
    return;
  }
  // The ring wraps: with the head at 126 and 5 events waiting, the next goes to slot 131 % 128 =
  // 3.
  queue_[static_cast<size_t>((queueHead_ + queueSize_) % kQueueCapacity)] = event;
  ++queueSize_;
}

void KeyInput::Schedule(int64_t frame, const KeyEvent& event) {
  if (tape_ != nullptr && tape_->playing()) return;  // the recorded run's script is on the tape
  if (scriptNext_ > 0 && scriptNext_ == static_cast<int>(script_.size())) {
    script_.clear();  // everything delivered: start over instead of growing
    scriptNext_ = 0;
  }
  // The search starts at scriptNext_, so an event for a past frame lands among the undelivered
  // ones. upper_bound puts equals last: adding 9 to 5, 9, 12 gives 5, 9, 9, 12 with the new one
  // third.
  auto at = std::upper_bound(script_.begin() + scriptNext_, script_.end(), frame,
                             [](int64_t f, const Scheduled& s) { return f < s.frame; });
  script_.insert(at, Scheduled{frame, event});
}

// Goes through Push instead of clearing the arrays, so the game sees WasReleased and a recording
// contains the releases.
void KeyInput::ReleaseAll() {
  for (int i = 0; i < kKeyCount; ++i) {
    if (held_[static_cast<size_t>(i)]) Push(KeyEvent{KeyEvent::Kind::up, static_cast<Key>(i)});
  }
  for (int i = 0; i < kPadAxisCount; ++i) {
    if (axes_[static_cast<size_t>(i)] != 0.0f)
      Push(KeyEvent{KeyEvent::Kind::axis, Key::space, static_cast<PadAxis>(i)});
  }
}

// True means the event is used up, even if it changed nothing; false leaves it at the head of the
// queue.
bool KeyInput::Apply(const KeyEvent& event) {
  switch (event.kind) {
    case KeyEvent::Kind::down:
      if (held_[Index(event.key)]) return true;  // a repeat changes nothing
      held_[Index(event.key)] = true;
      pressed_[Index(event.key)] = true;
      changed_ = true;
      return true;
    case KeyEvent::Kind::up:
      if (!held_[Index(event.key)]) return true;
      // For down, up, down, up queued together, frame one applies the first down, frame two the up
      // and the second down, and frame three the last up.
      if (pressed_[Index(event.key)]) return false;  // the frame it went down must see it held
      held_[Index(event.key)] = false;
      released_[Index(event.key)] = true;
      changed_ = true;
      return true;
    case KeyEvent::Kind::axis:
      if (axes_[static_cast<size_t>(event.axis)] != event.value) changed_ = true;
      axes_[static_cast<size_t>(event.axis)] = event.value;
      return true;
  }
  return true;
}

void KeyInput::BeginFrame() {
  pressed_.fill(false);
  released_.fill(false);
  changed_ = false;
  overflowWarned_ = false;

  const int64_t frame = Time::frameCount() - 1;  // the scene has counted this frame already
  while (scriptNext_ < static_cast<int>(script_.size()) && script_[static_cast<size_t>(scriptNext_)].frame <= frame) {
    Enqueue(script_[static_cast<size_t>(scriptNext_)].event);
    ++scriptNext_;
  }
  // After the script, so a recording includes scripted events, and before applying, so replayed
  // events take effect in this same frame.
  if (tape_ != nullptr) FollowTape();
  while (queueSize_ > 0) {
    // Everything behind a waiting up waits too, other keys included, because overtaking would
    // change the order.
    if (!Apply(queue_[static_cast<size_t>(queueHead_)])) break;  // the rest waits, in order
    queueHead_ = (queueHead_ + 1) % kQueueCapacity;
    --queueSize_;
  }
  // These are at the head next frame, where FollowTape skips them so that they are not recorded
  // twice.
  carried_ = queueSize_;
}

void KeyInput::FollowTape() {
  if (tape_->recording()) {
    // With 2 events carried over and 5 in the queue, only the last 3 are written. A replay needs
    // no mark for the waiting ones, since Apply holds them back again by the same rule.
    for (int i = carried_; i < queueSize_; ++i) {
      const KeyEvent& event = queue_[static_cast<size_t>((queueHead_ + i) % kQueueCapacity)];
      if (event.kind == KeyEvent::Kind::axis) {
        tape_->RecordEvent(TapeEvent{TapeEventKind::padAxis, static_cast<int64_t>(event.axis), event.value, 0.0f});
      } else {
        const TapeEventKind kind = event.kind == KeyEvent::Kind::down ? TapeEventKind::keyDown : TapeEventKind::keyUp;
        tape_->RecordEvent(TapeEvent{kind, static_cast<int64_t>(event.key), 0.0f, 0.0f});
      }
    }
    return;
  }
  for (const TapeEvent& event : tape_->ShellEventsOfFrame()) {
    if (!IsKeyEvent(event.kind)) continue;
    // A key or axis this build does not know is skipped rather than read out of range.
    if (event.kind == TapeEventKind::padAxis) {
      if (event.code < 0 || event.code >= kPadAxisCount) continue;
      Enqueue(KeyEvent{KeyEvent::Kind::axis, Key::space, static_cast<PadAxis>(event.code), event.x});
    } else {
      if (event.code < 0 || event.code >= kKeyCount) continue;
      const KeyEvent::Kind kind = event.kind == TapeEventKind::keyDown ? KeyEvent::Kind::down : KeyEvent::Kind::up;
      Enqueue(KeyEvent{kind, static_cast<Key>(event.code)});
    }
  }
}

}  // namespace td
