// SdlKeySource: turns SDL keyboard and game-controller events into the game's key events:
// the arrows, WASD, Space, Enter, E and Escape, and every controller's buttons, triggers and
// sticks (SDL's game-controller API, so any pad SDL knows maps the same). Controllers are
// opened as they are plugged in.
#pragma once

#include <array>

union SDL_Event;

namespace td {

class KeyInput;

class SdlKeySource {
 public:
  static constexpr int kMaxPads = 4;
  /// Stick travel (share of full) below which a stick counts as centred.
  static constexpr float kDeadZone = 0.25f;
  /// A trigger pulled past this share counts as pressed.
  static constexpr float kTriggerPress = 0.5f;

  explicit SdlKeySource(KeyInput& input) : input_(&input) {}
  ~SdlKeySource();
  SdlKeySource(const SdlKeySource&) = delete;
  SdlKeySource& operator=(const SdlKeySource&) = delete;

  /// Feeds EVENT in; returns true when it was a key or controller event the game reads.
  bool Handle(const SDL_Event& event);

 private:
  void Open(int deviceIndex);
  void Close(int instanceId);

  KeyInput* input_;
  std::array<void*, kMaxPads> pads_{};  ///< SDL_GameController*
  int padCount_ = 0;
};

}  // namespace td
