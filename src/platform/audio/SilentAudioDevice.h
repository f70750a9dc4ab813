// SilentAudioDevice: the back end of headless runs and of machines with no sound device.
// It keeps every state a real device has (volumes, positions, clips playing and for how
// long, cutoffs), so the game and its tests behave as with sound, only nothing is heard.
#pragma once

#include "platform/audio/AudioDevice.h"

namespace td {

class SilentAudioDevice final : public AudioDevice {
 public:
  const char* backendName() const override { return "silent"; }
};

}  // namespace td
