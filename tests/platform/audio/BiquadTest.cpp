// The music low-pass: measured gains of sines through it, and its behaviour while swept.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include "AudioTestSignals.h"
#include "platform/audio/Biquad.h"

namespace td {
namespace {

constexpr int kRate = 44100;

// Gain of a steady sine at HZ through a low-pass at CUTOFF (after the filter has settled).
double MeasuredGain(double hz, float cutoff) {
  std::vector<int16_t> samples = test::Tone(hz, 0.5, kRate, 0.5);
  Biquad filter;
  filter.SetLowPass(cutoff, kRate);
  filter.Process(samples.data(), static_cast<int>(samples.size()), 1);
  const size_t settled = samples.size() / 5;
  std::vector<int16_t> tail(samples.begin() + static_cast<long>(settled), samples.end());
  return test::ToneLevel(tail, hz, kRate) / 0.5;
}

struct GainCase {
  double hz;
  float cutoff;
  double minGain;
  double maxGain;
};

TEST(BiquadTest, AttenuatesAboveTheCutoffAndPassesBelow) {
  const GainCase cases[] = {
      {200.0, 1000.0f, 0.95, 1.05},   // well inside the pass band
      {1000.0, 1000.0f, 0.65, 0.76},  // -3 dB at the cutoff (Butterworth)
      {8000.0, 1000.0f, 0.0, 0.02},   // three octaves up: about -36 dB
      {4000.0, 500.0f, 0.0, 0.02},    // fully closed music filter
      {8000.0, 16000.0f, 0.9, 1.1},   // fully open: the highs are kept
      {12000.0, 500.0f, 0.0, 0.003},
  };
  for (const GainCase& c : cases) {
    const double gain = MeasuredGain(c.hz, c.cutoff);
    EXPECT_GE(gain, c.minGain) << c.hz << " Hz through a " << c.cutoff << " Hz low-pass";
    EXPECT_LE(gain, c.maxGain) << c.hz << " Hz through a " << c.cutoff << " Hz low-pass";
  }
}

TEST(BiquadTest, StereoChannelsAreFilteredApart) {
  // Left carries a low tone, right a high one: a shared filter memory would smear them.
  std::vector<int16_t> left = test::Tone(200.0, 0.5, kRate);
  std::vector<int16_t> right = test::Tone(8000.0, 0.5, kRate);
  std::vector<int16_t> stereo(left.size() * 2);
  for (size_t i = 0; i < left.size(); ++i) {
    stereo[2 * i] = left[i];
    stereo[2 * i + 1] = right[i];
  }
  Biquad filter;
  filter.SetLowPass(1000.0f, kRate);
  filter.Process(stereo.data(), static_cast<int>(left.size()), 2);
  EXPECT_GT(test::ToneLevel(stereo, 200.0, kRate, 2, 0), 0.45);
  EXPECT_LT(test::ToneLevel(stereo, 8000.0, kRate, 2, 1), 0.01);
  EXPECT_LT(test::ToneLevel(stereo, 200.0, kRate, 2, 1), 0.01);
}

TEST(BiquadTest, SweepingTheCutoffStaysBoundedAndSettles) {
  // A square wave swept from 16 kHz to 500 Hz and back, as the music filter is. Its overshoot
  // stays near the input's peak (never clipping at 16 bits), and once the input stops the
  // filter's memory dies away instead of ringing on.
  constexpr int kPeak = 20000;
  std::vector<int16_t> samples(kRate);
  for (size_t i = 0; i < samples.size(); ++i) samples[i] = (i / 50) % 2 ? kPeak : -kPeak;
  Biquad filter;
  constexpr int kBlock = 512;
  for (int at = 0, step = 0; at + kBlock <= static_cast<int>(samples.size()); at += kBlock, ++step) {
    const float progress = static_cast<float>(step % 40) / 39.0f;
    filter.SetLowPass(500.0f + 15500.0f * (step < 40 ? 1.0f - progress : progress), kRate);
    filter.Process(samples.data() + at, kBlock, 1);
  }
  int loudest = 0;
  for (int16_t s : samples) loudest = std::max(loudest, std::abs(static_cast<int>(s)));
  EXPECT_LT(loudest, kPeak * 14 / 10);  // what a fixed 16 kHz low-pass gives: edges overshoot 31 %
  std::vector<int16_t> silence(4096, 0);
  filter.Process(silence.data(), static_cast<int>(silence.size()), 1);
  EXPECT_EQ(silence.back(), 0);
  filter.SetLowPass(40000.0f, kRate);
  EXPECT_LT(filter.cutoff(), kRate / 2.0f);
}

}  // namespace
}  // namespace td
