/*
 * Generates sound one sample at a time, then finishes whole buffers. Oscillator and Reverb keep
 * their state (phase, delay lines) between Run calls, so a recipe calls Run once per output
 * sample, in order, and takes a fresh object for an unrelated sound. Mix layers buffers, Normalize
 * takes out the offset through RemoveDc before it measures the peak, and WriteWav comes last,
 * turning floats into 16-bit samples.
 */
#include "tools/sound/Synth.h"

#include <algorithm>

#include "platform/audio/WavFile.h"

namespace td::sound {
namespace {

// PolyBLEP residual: smooths a unit step at phase 0 over one sample on either side.
float PolyBlep(double t, double dt) {
  // Just after the edge the residual runs from -1 at t = 0 to 0 at t = dt; the second branch
  // mirrors it, rising from 0 towards 1 just before the wrap. With dt = 0 neither branch is taken,
  // so nothing is divided by zero.
  if (t < dt) {
    t /= dt;
    return static_cast<float>(t + t - t * t - 1.0);
  }
  if (t > 1.0 - dt) {
    t = (t - 1.0) / dt;
    return static_cast<float>(t * t + t + t + 1.0);
  }
  return 0.0f;
}

}  // namespace

float Oscillator::Run(float hz) {
  // Capping the step at half a cycle keeps PolyBlep's two windows from overlapping and lets the
  // single subtraction at the end wrap the phase.
  const double dt = std::min(static_cast<double>(hz) / kRate, 0.5);
  float out = 0.0f;
  switch (shape_) {
    case Shape::sine: out = static_cast<float>(std::sin(kTwoPi * phase_)); break;
    case Shape::saw: out = static_cast<float>(2.0 * phase_ - 1.0) - PolyBlep(phase_, dt); break;
    case Shape::triangle:
      // Its harmonics fall off fast enough that the plain shape hardly aliases.
      out = static_cast<float>(4.0 * std::fabs(phase_ - 0.5) - 1.0);
      break;
    case Shape::square: {
      out = phase_ < duty_ ? 1.0f : -1.0f;
      out += PolyBlep(phase_, dt);
      // Moves the falling edge to phase 0, where PolyBlep expects it: duty 0.25 and phase 0.1 give
      // -0.15, wrapped to 0.85. The edge goes down, so its residual is subtracted.
      double shifted = phase_ - duty_;
      if (shifted < 0.0) shifted += 1.0;
      out -= PolyBlep(shifted, dt);
      // A pulse narrower than half its period sits off zero: take its mean away, or every
      // note would push the speaker out and thump when it stops.
      out -= 2.0f * duty_ - 1.0f;
      break;
    }
  }
  phase_ += dt;
  if (phase_ >= 1.0) phase_ -= 1.0;
  return out;
}

Reverb::Reverb(float roomSeconds, float damping) : damping_(damping) {
  // Comb lengths in samples (mutually prime), scaled by the room; the right side is offset.
  static constexpr int kCombs[4] = {1557, 1617, 1491, 1422};
  static constexpr int kPasses[2] = {556, 441};
  constexpr int kSpread = 23;
  for (int side = 0; side < 2; ++side) {
    for (int i = 0; i < 4; ++i) {
      Comb& comb = combs_[side * 4 + i];
      comb.line.assign(static_cast<size_t>(kCombs[i] + side * kSpread), 0.0f);
      // Of the comb settings only the feedback depends on roomSeconds: 0.6 gives 0.772. The cap of
      // 0.93 keeps the loop gain below 1, so the tail dies away.
      comb.feedback = std::clamp(0.7f + roomSeconds * 0.12f, 0.0f, 0.93f);
    }
    for (int i = 0; i < 2; ++i)
      passes_[side * 2 + i].line.assign(static_cast<size_t>(kPasses[i] + side * kSpread), 0.0f);
  }
}

float Reverb::RunComb(Comb& comb, float x) {
  // Read before the slot is overwritten, so the delay is the full line length. The store is a
  // low-pass inside the loop: higher damping dulls the echoes more on each pass.
  const float out = comb.line[comb.at];
  comb.store = out * (1.0f - damping_) + comb.store * damping_;
  comb.line[comb.at] = x + comb.store * comb.feedback;
  comb.at = (comb.at + 1) % comb.line.size();
  return out;
}

float Reverb::RunAllPass(AllPass& pass, float x) {
  const float delayed = pass.line[pass.at];
  const float out = delayed - x;
  pass.line[pass.at] = x + delayed * 0.5f;
  pass.at = (pass.at + 1) % pass.line.size();
  return out;
}

void Reverb::Run(float x, float& left, float& right) {
  float sides[2];
  for (int side = 0; side < 2; ++side) {
    float sum = 0.0f;
    // The combs run in parallel on a quarter of the input each, the all-passes in series after
    // them. Only the wet signal comes out; a fresh reverb stays silent on the left for 1422
    // samples, about 32 ms.
    for (int i = 0; i < 4; ++i) sum += RunComb(combs_[side * 4 + i], x * 0.25f);
    for (int i = 0; i < 2; ++i) sum = RunAllPass(passes_[side * 2 + i], sum);
    sides[side] = sum;
  }
  left = sides[0];
  right = sides[1];
}

void RemoveDc(Buffer& buffer, int channels) {
  for (int c = 0; c < channels; ++c) {
    double sum = 0.0;
    for (size_t i = static_cast<size_t>(c); i < buffer.size(); i += static_cast<size_t>(channels)) sum += buffer[i];
    const float mean = static_cast<float>(
        sum / static_cast<double>(std::max<size_t>(buffer.size() / static_cast<size_t>(channels), 1)));
    for (size_t i = static_cast<size_t>(c); i < buffer.size(); i += static_cast<size_t>(channels)) buffer[i] -= mean;
  }
}

void Normalize(Buffer& buffer, float peak, float fadeSeconds, int channels) {
  RemoveDc(buffer, channels);
  float loudest = 0.0f;
  for (float s : buffer) loudest = std::max(loudest, std::fabs(s));
  // An empty or silent buffer stops here, before a division by zero.
  if (loudest <= 0.0f) return;
  const float gain = peak / loudest;
  for (float& s : buffer) s *= gain;
  const size_t frames = buffer.size() / static_cast<size_t>(channels);
  const size_t fade = std::min(frames, static_cast<size_t>(fadeSeconds * kRate));
  // Counts back from the end, so the last frame gets gain 0. A fade of 0.01 s covers 441 frames; 0
  // leaves the end untouched.
  for (size_t i = 0; i < fade; ++i) {
    const float g = static_cast<float>(i) / static_cast<float>(std::max<size_t>(fade, 1));
    for (int c = 0; c < channels; ++c)
      buffer[(frames - 1 - i) * static_cast<size_t>(channels) + static_cast<size_t>(c)] *= g;
  }
}

void Mix(Buffer& dest, const Buffer& source, size_t at, float gain) {
  // Grows first, so the source's tail is kept. The two must be different buffers.
  if (dest.size() < at + source.size()) dest.resize(at + source.size(), 0.0f);
  for (size_t i = 0; i < source.size(); ++i) dest[at + i] += source[i] * gain;
}

bool WriteWav(const std::string& path, const Buffer& buffer, int channels) {
  std::vector<int16_t> samples(buffer.size());
  for (size_t i = 0; i < buffer.size(); ++i) {
    // The clamp keeps the cast in range: 1.5 becomes 32767, -1.5 becomes -32767.
    samples[i] = static_cast<int16_t>(std::lround(std::clamp(buffer[i], -1.0f, 1.0f) * 32767.0f));
  }
  return WavFile::Write(path, samples.data(), static_cast<int64_t>(samples.size()), channels, kRate);
}

}  // namespace td::sound
