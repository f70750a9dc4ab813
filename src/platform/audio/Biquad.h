// Biquad: a second-order low-pass filter run on decoded 16-bit samples. Music streams use
// it to sweep a cutoff that OpenAL's EFX filter cannot. It is the trapezoidal state-variable
// form: the same response as the cookbook biquad, but its state stays meaningful when the
// cutoff moves, so a sweep does not throw transients (the direct forms overshoot to clipping).
#pragma once

#include <cstdint>

namespace td {

class Biquad {
 public:
  static constexpr int kMaxChannels = 2;
  static constexpr float kButterworthQ = 0.70710678f;  ///< flattest pass band, no resonant bump

  /// Low-pass at CUTOFFHZ for audio at SAMPLERATE Hz. The cutoff is clamped below Nyquist.
  /// Keeps the filter's memory, so a cutoff swept while playing does not click.
  void SetLowPass(float cutoffHz, int sampleRate, float q = kButterworthQ);
  float cutoff() const { return cutoffHz_; }

  /// Filters FRAMES interleaved frames of CHANNELS (1 or 2) samples in place.
  void Process(int16_t* samples, int frames, int channels);
  /// One sample of channel CHANNEL (for tests and offline use).
  float ProcessSample(float x, int channel);

  /// Clears the filter's memory (a new stream starts from silence).
  void Reset();

 private:
  // Coefficients; the defaults pass everything unchanged until SetLowPass.
  float a1_ = 0.0f, a2_ = 0.0f, a3_ = 0.0f;
  bool bypass_ = true;
  // The two integrators' state per channel.
  float ic1_[kMaxChannels] = {};
  float ic2_[kMaxChannels] = {};
  float cutoffHz_ = 0.0f;
};

}  // namespace td
