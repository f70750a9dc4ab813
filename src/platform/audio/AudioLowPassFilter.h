// AudioLowPassFilter: the low-pass filter on a node's music source, with its cutoff in Hz.
#pragma once

#include "platform/scene/Component.h"

namespace td {

class AudioSource;

class AudioLowPassFilter : public Component {
 public:
  static constexpr float kDefaultCutoffHz = 16000.0f;

  void Awake() override;

  float cutoffFrequency() const { return cutoffHz_; }
  /// Applies at once to the music source on the same node (from its next streamed buffer).
  void SetCutoffFrequency(float cutoffHz);

 private:
  AudioSource* source_ = nullptr;
  float cutoffHz_ = kDefaultCutoffHz;
};

}  // namespace td
