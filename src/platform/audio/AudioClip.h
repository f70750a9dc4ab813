// AudioClip: a sound decoded to 16-bit PCM in memory, read from a WAV or Ogg Vorbis file.
// Clips are decoded at start-up or level load; playing one never decodes again.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace td {

class AudioClip {
 public:
  /// Decodes PATH (RIFF WAV or Ogg Vorbis, told apart by their first bytes). A missing,
  /// unreadable or malformed file gives std::nullopt and one warning naming the path.
  static std::optional<AudioClip> Load(const std::string& path);

  /// A clip of interleaved SAMPLES (CHANNELS of them a frame) at SAMPLERATE Hz.
  static AudioClip FromSamples(std::vector<int16_t> samples, int channels, int sampleRate);

  const std::vector<int16_t>& samples() const { return samples_; }
  int channels() const { return channels_; }
  int sampleRate() const { return sampleRate_; }
  int64_t frames() const { return channels_ > 0 ? static_cast<int64_t>(samples_.size()) / channels_ : 0; }
  /// Seconds.
  float length() const { return sampleRate_ > 0 ? static_cast<float>(frames()) / sampleRate_ : 0.0f; }

 private:
  std::vector<int16_t> samples_;
  int channels_ = 1;
  int sampleRate_ = 44100;
};

}  // namespace td
