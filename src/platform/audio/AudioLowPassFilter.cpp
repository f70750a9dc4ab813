#include "platform/audio/AudioLowPassFilter.h"

#include "platform/audio/AudioSource.h"
#include "platform/scene/Node.h"

namespace td {

void AudioLowPassFilter::Awake() {
  source_ = node().GetComponent<AudioSource>();
  SetCutoffFrequency(cutoffHz_);
}

void AudioLowPassFilter::SetCutoffFrequency(float cutoffHz) {
  cutoffHz_ = cutoffHz;
  // The source may wake after the filter when added later: it is looked up again.
  if (source_ == nullptr) source_ = node().GetComponent<AudioSource>();
  if (source_ == nullptr) return;
  if (AudioDevice* device = source_->device()) device->SetLowPassCutoff(source_->playerId(), cutoffHz);
}

}  // namespace td
