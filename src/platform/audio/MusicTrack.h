// MusicTrack: a piece of music read piece by piece while it plays. WAV tracks stay on disk
// (the file is opened at load and read through a buffer made then); Ogg Vorbis tracks are
// decoded into memory at load. Reading never allocates.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "platform/audio/WavFile.h"

namespace td {

class MusicTrack {
 public:
  /// Opens PATH; nullptr with a warning naming the path when it is missing or malformed.
  static std::unique_ptr<MusicTrack> Open(const std::string& path);
  MusicTrack(const MusicTrack&) = delete;
  MusicTrack& operator=(const MusicTrack&) = delete;
  ~MusicTrack();

  /// Most frames one Read returns.
  static constexpr int kMaxReadFrames = 8192;

  /// Reads up to FRAMES (at most kMaxReadFrames) interleaved 16-bit frames from frame START
  /// into OUT; returns how many were read (0 at the end, or on a read error, which is logged once).
  int Read(int64_t start, int16_t* out, int frames);

  int channels() const { return channels_; }
  int sampleRate() const { return sampleRate_; }
  int64_t frames() const { return frames_; }
  float length() const { return sampleRate_ > 0 ? static_cast<float>(frames_) / sampleRate_ : 0.0f; }
  const std::string& path() const { return path_; }

 private:
  MusicTrack() = default;

  std::string path_;
  int channels_ = 0;
  int sampleRate_ = 0;
  int64_t frames_ = 0;
  std::FILE* file_ = nullptr;  ///< WAV tracks; owned
  WavFormat format_;
  std::vector<uint8_t> readBuffer_;  ///< WAV tracks: raw bytes of one read
  std::vector<int16_t> decoded_;     ///< Ogg Vorbis tracks: the whole track
  bool readFailed_ = false;
};

}  // namespace td
