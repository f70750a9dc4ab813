// HapticsDevice: what the game asks of a vibration motor: a rumble of a given strength and
// length. Back ends: game controllers through SDL (SdlRumbleHaptics) and a silent one for
// machines without a motor, headless runs and a player who turned vibration off.
#pragma once

namespace td {

/// One pulse: the two motors of a pad (a phone has one; it takes the stronger), 0 to 1 each.
struct RumblePulse {
  float lowFrequency = 0.0f;   ///< the heavy, slow motor
  float highFrequency = 0.0f;  ///< the light, quick motor
  int milliseconds = 0;
};

class HapticsDevice {
 public:
  virtual ~HapticsDevice() = default;
  /// "SDL rumble" or "silent".
  virtual const char* name() const = 0;
  /// A motor is there to feel the pulses (a pad with rumble is connected).
  virtual bool hasMotor() const = 0;
  /// Starts PULSE on every motor, replacing one still running. Returns at once; allocates nothing.
  virtual void Rumble(const RumblePulse& pulse) = 0;
  /// Once a frame: notices pads connected or removed since the last frame.
  virtual void Poll() {}
};

/// No motor: every pulse is dropped.
class SilentHaptics final : public HapticsDevice {
 public:
  const char* name() const override { return "silent"; }
  bool hasMotor() const override { return false; }
  void Rumble(const RumblePulse&) override {}
};

}  // namespace td
