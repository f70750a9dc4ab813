// HapticsManager: the game's vibration pulses (light, medium and heavy for the round, success
// and failure for the results and the settings) and the global haptics switch the vibration
// setting turns. A pulse goes to the scene's haptics device while the switch is on and is
// dropped while it is off; either way it is counted, for the tests and the report.
#pragma once

#include "platform/scene/Component.h"
#include "platform/system/HapticsDevice.h"

namespace td {

class HapticsManager : public Component {
 public:
  /// The live manager of the game scene, or nullptr. Main thread only.
  static HapticsManager* Instance;

  // The feel of each pulse on a pad: strength of the heavy and the light motor, length.
  static constexpr RumblePulse kLight{0.0f, 0.25f, 25};
  static constexpr RumblePulse kMedium{0.3f, 0.45f, 45};
  static constexpr RumblePulse kHeavy{0.85f, 0.6f, 90};
  static constexpr RumblePulse kSuccess{0.2f, 0.8f, 160};
  static constexpr RumblePulse kFailure{0.9f, 0.1f, 300};

  /// Finds the scene's haptics device (none: pulses are dropped). The switch starts on; the
  /// settings set it from the player's choice when they wake.
  void Awake() override;
  void OnDestroy() override;

  void Light() { Pulse(kLight, lightPulses); }
  void Medium() { Pulse(kMedium, mediumPulses); }
  void Heavy() { Pulse(kHeavy, heavyPulses); }
  void Success() { Pulse(kSuccess, successPulses); }
  void Failure() { Pulse(kFailure, failurePulses); }

  /// The global haptics switch: off, no pulse reaches a motor.
  void SetVibration(bool on) { vibration_ = on; }
  bool vibration() const { return vibration_; }
  /// The device pulses go to while the switch is on (the silent one when the scene has none).
  HapticsDevice& device() const { return *device_; }

  // Pulses asked for, whether the switch let them through or not.
  int lightPulses = 0;
  int mediumPulses = 0;
  int heavyPulses = 0;
  int successPulses = 0;
  int failurePulses = 0;
  /// Pulses handed to the device (with the switch on).
  int pulsesSent = 0;

 private:
  void Pulse(const RumblePulse& pulse, int& count);

  SilentHaptics silent_;
  HapticsDevice* device_ = &silent_;
  bool vibration_ = true;
};

}  // namespace td
