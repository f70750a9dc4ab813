// The sound builder's building blocks: a seeded noise source, oscillators, filters, a small
// reverb and buffer helpers. Everything is deterministic: the same recipe and seed give
// the same samples on every machine.
#pragma once

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace td::sound {

constexpr int kRate = 44100;
constexpr double kPi = 3.14159265358979323846;
constexpr double kTwoPi = 2.0 * kPi;

/// Samples in floating point; mono buffers hold one channel, stereo ones two, interleaved.
using Buffer = std::vector<float>;

/// xorshift noise, seeded per sound so each variation differs and repeats exactly.
class Noise {
 public:
  explicit Noise(uint32_t seed) : state_(seed * 2654435761u + 0x9E3779B9u) { Next(); }
  uint32_t Next() {
    state_ ^= state_ << 13;
    state_ ^= state_ >> 17;
    state_ ^= state_ << 5;
    return state_;
  }
  float White() { return static_cast<float>(Next() >> 8) / 8388608.0f - 1.0f; }  ///< -1..1
  float Uniform(float a, float b) { return a + (b - a) * (static_cast<float>(Next() >> 8) / 16777216.0f); }
  int Int(int a, int b) { return a + static_cast<int>(Next() % static_cast<uint32_t>(b - a)); }  ///< [a, b)

 private:
  uint32_t state_;
};

/// State-variable filter (trapezoidal): low, band and high outputs from one state.
class Svf {
 public:
  void Set(float hz, float q) {
    const float g = static_cast<float>(std::tan(kPi * std::fmin(hz, kRate * 0.45f) / kRate));
    k_ = 1.0f / q;
    a1_ = 1.0f / (1.0f + g * (g + k_));
    a2_ = g * a1_;
    a3_ = g * a2_;
  }
  void Run(float x) {
    const float v3 = x - ic2_;
    const float v1 = a1_ * ic1_ + a2_ * v3;
    const float v2 = ic2_ + a2_ * ic1_ + a3_ * v3;
    ic1_ = 2.0f * v1 - ic1_;
    ic2_ = 2.0f * v2 - ic2_;
    low = v2;
    band = v1;
    high = x - k_ * v1 - v2;
  }
  float low = 0.0f, band = 0.0f, high = 0.0f;

 private:
  float k_ = 1.4f, a1_ = 0.0f, a2_ = 0.0f, a3_ = 0.0f, ic1_ = 0.0f, ic2_ = 0.0f;
};

/// One-pole low-pass (for smoothing and brown noise).
class OnePole {
 public:
  void Set(float hz) { a_ = static_cast<float>(1.0 - std::exp(-kTwoPi * hz / kRate)); }
  float Run(float x) { return y_ += a_ * (x - y_); }

 private:
  float a_ = 1.0f, y_ = 0.0f;
};

/// Band-limited oscillators (polyBLEP edges keep square and saw waves from aliasing harshly).
class Oscillator {
 public:
  enum class Shape { sine, triangle, square, saw };
  explicit Oscillator(Shape shape, float duty = 0.5f) : shape_(shape), duty_(duty) {}
  void SetPhase(double phase) { phase_ = phase; }
  float Run(float hz);

 private:
  Shape shape_;
  float duty_;
  double phase_ = 0.0;
};

/// Schroeder reverb: four combs into two all-passes, mono in, stereo out (decorrelated sides).
class Reverb {
 public:
  Reverb(float roomSeconds, float damping);
  /// Returns the wet left and right for one input sample.
  void Run(float x, float& left, float& right);

 private:
  struct Comb {
    std::vector<float> line;
    size_t at = 0;
    float feedback = 0.0f;
    float store = 0.0f;
  };
  struct AllPass {
    std::vector<float> line;
    size_t at = 0;
  };
  float RunComb(Comb& comb, float x);
  static float RunAllPass(AllPass& pass, float x);
  Comb combs_[8];
  AllPass passes_[4];
  float damping_;
};

/// Exponential decay with time constant TAU seconds, at T seconds.
inline float Decay(double t, double tau) { return static_cast<float>(std::exp(-t / tau)); }
/// Frequency of MIDI note NOTE.
inline float NoteHz(double note) { return static_cast<float>(440.0 * std::pow(2.0, (note - 69.0) / 12.0)); }

/// Takes each channel's mean away (a loop stays seamless: it is a constant shift).
void RemoveDc(Buffer& buffer, int channels = 1);
/// Removes any offset, then scales BUFFER so its loudest sample is PEAK; fades the last FADESECONDS to silence.
void Normalize(Buffer& buffer, float peak, float fadeSeconds = 0.01f, int channels = 1);
/// Adds SOURCE into DEST from frame AT, times GAIN (mono into mono).
void Mix(Buffer& dest, const Buffer& source, size_t at, float gain = 1.0f);
/// Soft saturation: loud peaks round off instead of clipping.
inline float SoftClip(float x) { return std::tanh(x); }
/// Writes a 16-bit WAV; false when it cannot.
bool WriteWav(const std::string& path, const Buffer& buffer, int channels);

}  // namespace td::sound
