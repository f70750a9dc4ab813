// Test signals and measurements for the audio tests: tones, RMS and a single-bin DFT.
#pragma once

#include <cmath>
#include <cstdint>
#include <vector>

namespace td::test {

constexpr double kTwoPi = 6.283185307179586;

/// SECONDS of a sine at HZ, mono, 16-bit, peak AMPLITUDE (0..1).
inline std::vector<int16_t> Tone(double hz, double seconds, int rate = 44100, double amplitude = 0.5,
                                 int channels = 1) {
  const int frames = static_cast<int>(seconds * rate);
  std::vector<int16_t> samples(static_cast<size_t>(frames * channels));
  for (int i = 0; i < frames; ++i) {
    const auto value = static_cast<int16_t>(std::lround(amplitude * 32767.0 * std::sin(kTwoPi * hz * i / rate)));
    for (int c = 0; c < channels; ++c) samples[static_cast<size_t>(i * channels + c)] = value;
  }
  return samples;
}

/// Root mean square of channel CHANNEL, 0..1 of full scale.
inline double Rms(const std::vector<int16_t>& samples, int channels = 1, int channel = 0, size_t firstFrame = 0) {
  double sum = 0.0;
  size_t n = 0;
  for (size_t i = firstFrame * channels + channel; i < samples.size(); i += channels, ++n) {
    const double v = samples[i] / 32768.0;
    sum += v * v;
  }
  return n > 0 ? std::sqrt(sum / n) : 0.0;
}

/// Amplitude of the HZ component of channel CHANNEL (a sine of peak A gives about A).
inline double ToneLevel(const std::vector<int16_t>& samples, double hz, int rate, int channels = 1, int channel = 0) {
  double re = 0.0;
  double im = 0.0;
  size_t n = 0;
  for (size_t i = channel; i < samples.size(); i += channels, ++n) {
    const double phase = kTwoPi * hz * static_cast<double>(n) / rate;
    re += samples[i] / 32768.0 * std::cos(phase);
    im += samples[i] / 32768.0 * std::sin(phase);
  }
  return n > 0 ? 2.0 * std::sqrt(re * re + im * im) / static_cast<double>(n) : 0.0;
}

}  // namespace td::test
