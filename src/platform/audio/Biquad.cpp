/*
 * Turns a cutoff into three coefficients, then runs each sample through two integrators kept per
 * channel. Until SetLowPass is called, samples pass through unchanged.
 */
#include "platform/audio/Biquad.h"

#include <algorithm>
#include <cmath>

namespace td {

void Biquad::SetLowPass(float cutoffHz, int sampleRate, float q) {
  constexpr float kPi = 3.14159265358979f;
  constexpr float kHighestFraction = 0.45f;  // of the sample rate: just under Nyquist stays stable
  const float rate = static_cast<float>(std::max(sampleRate, 1));
  cutoffHz_ = std::clamp(cutoffHz, 1.0f, rate * kHighestFraction);
  // At 44100 Hz a cutoff of 11025 gives g = tan(pi/4) = 1; with the default q, a1_, a2_ and a3_
  // all come to about 0.293.
  const float g = std::tan(kPi * cutoffHz_ / rate);  // pre-warped, so the cutoff lands where asked
  const float k = 1.0f / std::max(q, 0.01f);
  a1_ = 1.0f / (1.0f + g * (g + k));
  a2_ = g * a1_;
  a3_ = g * a2_;
  bypass_ = false;
}

float Biquad::ProcessSample(float x, int channel) {
  if (bypass_) return x;
  float& ic1 = ic1_[channel];
  float& ic2 = ic2_[channel];
  const float v3 = x - ic2;
  const float v1 = a1_ * ic1 + a2_ * v3;
  const float v2 = ic2 + a2_ * ic1 + a3_ * v3;
  // On a steady input ic1 settles at 0 and ic2 at the input, so v2 equals x.
  ic1 = 2.0f * v1 - ic1;
  ic2 = 2.0f * v2 - ic2;
  return v2;
}

void Biquad::Process(int16_t* samples, int frames, int channels) {
  channels = std::clamp(channels, 1, kMaxChannels);
  for (int i = 0; i < frames; ++i) {
    for (int c = 0; c < channels; ++c) {
      int16_t& sample = samples[i * channels + c];
      const float y = ProcessSample(static_cast<float>(sample), c);
      // Filtering can overshoot the 16-bit range; clamping first makes 32900 into 32767 instead of
      // wrapping negative.
      sample = static_cast<int16_t>(std::lround(std::clamp(y, -32768.0f, 32767.0f)));
    }
  }
}

void Biquad::Reset() {
  for (int c = 0; c < kMaxChannels; ++c) ic1_[c] = ic2_[c] = 0.0f;
}

}  // namespace td
