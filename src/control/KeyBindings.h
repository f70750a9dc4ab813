// KeyBindings: what each key and controller button does, in one table: the controls read it
// to play and the settings' Controls panel to show it. Looking also takes a stick.
#pragma once

#include <array>

#include "platform/input/KeyInput.h"

namespace td {

enum class KeyAction : uint8_t {
  lookUp,
  lookDown,
  lookLeft,
  lookRight,
  throwBomb,
  detonate,
  pause,
  slotPrev,
  slotNext,
  play
};
inline constexpr int kKeyActionCount = 10;

struct KeyBinding {
  KeyAction action;
  const char* term;  ///< the action's name in the language tables
  std::array<Key, 4> keys;
  int keyCount;
  const char* stickTerm;  ///< the stick that also does it ("key_left_stick"), or nullptr
};

// clang-format off
inline constexpr std::array<KeyBinding, kKeyActionCount> kKeyBindings{{
    {KeyAction::lookUp, "ctl_look_up", {Key::up, Key::w, Key::padUp}, 3, "key_left_stick"},
    {KeyAction::lookDown, "ctl_look_down", {Key::down, Key::s, Key::padDown}, 3, "key_left_stick"},
    {KeyAction::lookLeft, "ctl_look_left", {Key::left, Key::a, Key::padLeft}, 3, "key_left_stick"},
    {KeyAction::lookRight, "ctl_look_right", {Key::right, Key::d, Key::padRight}, 3, "key_left_stick"},
    {KeyAction::throwBomb, "ctl_throw", {Key::space, Key::padRightTrigger, Key::padA}, 3, nullptr},
    {KeyAction::detonate, "ctl_detonate", {Key::enter, Key::e, Key::padB, Key::padLeftTrigger}, 4, nullptr},
    {KeyAction::pause, "ctl_pause", {Key::escape, Key::padStart}, 2, nullptr},
    {KeyAction::slotPrev, "ctl_slot_prev", {Key::left, Key::a, Key::padLeft, Key::padLeftShoulder}, 4, nullptr},
    {KeyAction::slotNext, "ctl_slot_next", {Key::right, Key::d, Key::padRight, Key::padRightShoulder}, 4, nullptr},
    {KeyAction::play, "ctl_play", {Key::enter, Key::space, Key::padA}, 3, nullptr},
}};
// clang-format on

constexpr const KeyBinding& BindingOf(KeyAction action) { return kKeyBindings[static_cast<size_t>(action)]; }

/// One of ACTION's keys is held.
inline bool ActionHeld(const KeyInput& input, KeyAction action) {
  const KeyBinding& binding = BindingOf(action);
  for (int i = 0; i < binding.keyCount; ++i) {
    if (input.IsHeld(binding.keys[static_cast<size_t>(i)])) return true;
  }
  return false;
}

/// One of ACTION's keys went down this frame.
inline bool ActionPressed(const KeyInput& input, KeyAction action) {
  const KeyBinding& binding = BindingOf(action);
  for (int i = 0; i < binding.keyCount; ++i) {
    if (input.WasPressed(binding.keys[static_cast<size_t>(i)])) return true;
  }
  return false;
}

}  // namespace td
