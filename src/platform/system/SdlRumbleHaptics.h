// SdlRumbleHaptics: pulses on the rumble motors of the connected game controllers, through
// SDL's game-controller interface. Pads are opened when SDL reports them (at start and when
// one is plugged in) and closed when they go; a machine without one rumbles nothing.
#pragma once

#include <array>
#include <memory>

#include "platform/system/HapticsDevice.h"

namespace td {

class SdlRumbleHaptics final : public HapticsDevice {
 public:
  /// Pads rumbled at once; more are left alone.
  static constexpr int kMaxPads = 4;

  /// Starts SDL's game-controller subsystem; nullptr (logged) when it cannot start.
  static std::unique_ptr<SdlRumbleHaptics> Open();
  ~SdlRumbleHaptics() override;

  const char* name() const override { return "SDL rumble"; }
  bool hasMotor() const override;
  void Rumble(const RumblePulse& pulse) override;
  /// Opens pads that came and closes pads that went, when SDL's count of joysticks has changed
  /// (opening one allocates inside SDL: only then, never on a plain frame).
  void Poll() override;

 private:
  SdlRumbleHaptics() = default;
  void Reopen();

  std::array<void*, kMaxPads> pads_{};  ///< SDL_GameController*, opened by this device
  int padCount_ = 0;
  int joysticksSeen_ = -1;
};

}  // namespace td
