// WavFile: reads and writes RIFF WAV files of 8-, 16- or 24-bit integer or 32-bit float PCM,
// with every header field checked against the file's real size before it is trusted.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace td {

/// Where the samples of a WAV file are and how they are laid out.
struct WavFormat {
  int channels = 0;
  int sampleRate = 0;
  int bitsPerSample = 0;
  bool isFloat = false;
  int64_t dataOffset = 0;  ///< bytes from the start of the file to the first sample
  int64_t frames = 0;      ///< whole frames in the data chunk (a cut last frame is dropped)
};

class WavFile {
 public:
  /// Parses the header of BYTES (a whole file, or at least its header and its size in
  /// FILESIZE). On a malformed header, returns nullopt and sets ERROR to what was wrong.
  static std::optional<WavFormat> ParseHeader(const uint8_t* bytes, size_t available, int64_t fileSize,
                                              std::string& error);

  /// Converts FRAMES frames at DATA (laid out as FORMAT says) to 16-bit samples at OUT.
  static void ConvertToInt16(const uint8_t* data, const WavFormat& format, int64_t frames, int16_t* out);

  /// Writes 16-bit interleaved SAMPLES; false (with a warning) when PATH cannot be written.
  static bool Write(const std::string& path, const int16_t* samples, int64_t sampleCount, int channels, int sampleRate);

  /// Bytes of header that always hold the chunks we need to find in practice.
  static constexpr size_t kHeaderProbeBytes = 4096;
};

}  // namespace td
