/*
 * Locates the samples inside the bytes of a WAV file, turns them into 16-bit values, and writes
 * 16-bit files. A reader passes the start of the file to ParseHeader, which walks the chunks and
 * returns a WavFormat, then gives the bytes at its dataOffset to ConvertToInt16 with that same
 * WavFormat. ConvertToInt16 checks nothing itself: it relies on the bit depths and channel counts
 * that ParseHeader lets through. Write is independent of both and builds its own fixed header.
 */
#include "platform/audio/WavFile.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "platform/system/Log.h"

namespace td {
namespace {

constexpr int kMaxChannels = 8;
constexpr int kMinSampleRate = 1000;
constexpr int kMaxSampleRate = 384000;
constexpr uint16_t kFormatPcm = 1;
constexpr uint16_t kFormatFloat = 3;
constexpr uint16_t kFormatExtensible = 0xFFFE;

// Low byte first: the bytes 0x44 0xAC give 0xAC44, which is 44100.
uint16_t ReadU16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
// Each byte is widened to 32 bits unsigned before its shift; a top byte of 0x80 or more shifted by
// 24 as a plain int would not fit.
uint32_t ReadU32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
         (static_cast<uint32_t>(p[3]) << 24);
}
void PutU16(uint8_t* p, uint16_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
}
void PutU32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}

}  // namespace

std::optional<WavFormat> WavFile::ParseHeader(const uint8_t* bytes, size_t available, int64_t fileSize,
                                              std::string& error) {
  // The length test comes first so that the compares never read past a short buffer. The RIFF size
  // in bytes 4 to 7 is not consulted; fileSize is what bounds the data later.
  if (available < 12 || std::memcmp(bytes, "RIFF", 4) != 0 || std::memcmp(bytes + 8, "WAVE", 4) != 0) {
    error = "not a RIFF WAVE file";
    return std::nullopt;
  }
  WavFormat format;
  bool haveFormat = false;
  uint16_t tag = 0;
  int blockAlign = 0;
  size_t at = 12;
  while (true) {
    // A chunk header needs 8 bytes. AVAILABLE may be only the start of the file, so a data chunk
    // that begins beyond it is reported as missing too.
    if (at + 8 > available) {
      error = haveFormat ? "no data chunk" : "no fmt chunk";
      return std::nullopt;
    }
    const uint32_t size = ReadU32(bytes + at + 4);
    const uint8_t* body = bytes + at + 8;
    if (std::memcmp(bytes + at, "fmt ", 4) == 0) {
      // The fields read below take 16 bytes, and the whole chunk must be in the buffer, not just
      // in the file.
      if (size < 16 || at + 8 + size > available) {
        error = "fmt chunk too short";
        return std::nullopt;
      }
      tag = ReadU16(body);
      format.channels = ReadU16(body + 2);
      // A rate too large for int turns negative here and is refused by the range check at the data
      // chunk.
      format.sampleRate = static_cast<int>(ReadU32(body + 4));
      blockAlign = ReadU16(body + 12);
      format.bitsPerSample = ReadU16(body + 14);
      // The tag sits at bytes 24 and 25 of the body, hence the 26. A shorter extensible chunk
      // keeps its own tag and is refused as unsupported.
      if (tag == kFormatExtensible && size >= 26) tag = ReadU16(body + 24);  // sub-format GUID's first bytes
      haveFormat = true;
    } else if (std::memcmp(bytes + at, "data", 4) == 0) {
      // The checks below and the frame size all come from the fmt chunk, so data cannot be
      // accepted before it.
      if (!haveFormat) {
        error = "data chunk before fmt chunk";
        return std::nullopt;
      }
      if (tag != kFormatPcm && tag != kFormatFloat) {
        error = "unsupported sample format " + std::to_string(tag);
        return std::nullopt;
      }
      format.isFloat = tag == kFormatFloat;
      const bool bitsOk = format.isFloat ? format.bitsPerSample == 32
                                         : (format.bitsPerSample == 8 || format.bitsPerSample == 16 ||
                                            format.bitsPerSample == 24 || format.bitsPerSample == 32);
      if (!bitsOk) {
        error = "unsupported bits per sample " + std::to_string(format.bitsPerSample);
        return std::nullopt;
      }
      if (format.channels < 1 || format.channels > kMaxChannels) {
        error = "bad channel count " + std::to_string(format.channels);
        return std::nullopt;
      }
      if (format.sampleRate < kMinSampleRate || format.sampleRate > kMaxSampleRate) {
        error = "bad sample rate " + std::to_string(format.sampleRate);
        return std::nullopt;
      }
      // 24-bit stereo gives 2 * 3 = 6 bytes. The checks above guarantee at least one channel and 8
      // bits, so this is never zero when it divides below.
      const int frameBytes = format.channels * (format.bitsPerSample / 8);
      if (blockAlign != frameBytes) {
        error = "block align " + std::to_string(blockAlign) + " does not match the format";
        return std::nullopt;
      }
      format.dataOffset = static_cast<int64_t>(at) + 8;
      // A data size larger than the file (common in files cut short, or streamed with a
      // placeholder size) is clamped to what is really there.
      const int64_t dataBytes = std::min<int64_t>(size, fileSize - format.dataOffset);
      // The difference is negative when the file ends before the data would start, so this catches
      // that case as well as a size of zero.
      if (dataBytes <= 0) {
        error = "empty data chunk";
        return std::nullopt;
      }
      // With 44 header bytes, a 1001-byte file and 16-bit stereo, 957 bytes make 239 frames and
      // the odd byte is dropped. Data shorter than one frame still succeeds, with frames at 0.
      format.frames = dataBytes / frameBytes;
      return format;
    }
    at += 8 + size + (size & 1u);  // chunks are padded to even sizes
  }
}

// DATA must hold FRAMES whole frames, and OUT needs room for FRAMES times channels samples;
// neither is checked here. Channels stay interleaved.
void WavFile::ConvertToInt16(const uint8_t* data, const WavFormat& format, int64_t frames, int16_t* out) {
  const int64_t count = frames * format.channels;
  switch (format.bitsPerSample) {
    case 8:
      // 8-bit samples are unsigned around 128: 0 becomes -32768, 128 becomes 0 and 255 becomes
      // 32512.
      for (int64_t i = 0; i < count; ++i) out[i] = static_cast<int16_t>((static_cast<int>(data[i]) - 128) << 8);
      break;
    case 16:
      for (int64_t i = 0; i < count; ++i) out[i] = static_cast<int16_t>(ReadU16(data + 2 * i));
      break;
    case 24:
      for (int64_t i = 0; i < count; ++i) {
        const uint8_t* p = data + 3 * i;
        // Keeps the upper two of the three bytes, which carry the sign; the lowest is cut off
        // without rounding.
        out[i] = static_cast<int16_t>(p[1] | (p[2] << 8));
      }
      break;
    default:  // 32 bits, integer or float
      for (int64_t i = 0; i < count; ++i) {
        const uint32_t bits = ReadU32(data + 4 * i);
        if (format.isFloat) {
          float value;
          std::memcpy(&value, &bits, sizeof value);
          // This must precede the clamp, which lets a NaN through to lround. Infinities also
          // become silence rather than full volume.
          if (!std::isfinite(value)) value = 0.0f;
          // Scaling by 32767 on both sides keeps 1.0 in range; -1.0 becomes -32767, so -32768 is
          // not produced.
          out[i] = static_cast<int16_t>(std::lround(std::clamp(value, -1.0f, 1.0f) * 32767.0f));
        } else {
          out[i] = static_cast<int16_t>(static_cast<int32_t>(bits) >> 16);
        }
      }
      break;
  }
}

// SAMPLECOUNT counts single samples over all channels, not frames: one second of stereo at 44100
// is 88200.
bool WavFile::Write(const std::string& path, const int16_t* samples, int64_t sampleCount, int channels,
                    int sampleRate) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) {
    Log::Warning("sound file %s cannot be written", path.c_str());
    return false;
  }
  const uint32_t dataBytes = static_cast<uint32_t>(sampleCount * 2);
  uint8_t header[44];
  std::memcpy(header, "RIFF", 4);
  // The RIFF size leaves out its own first 8 bytes: 44 - 8 = 36 plus the data. 1000 samples give
  // 2000 data bytes and 2036 here.
  PutU32(header + 4, 36 + dataBytes);
  std::memcpy(header + 8, "WAVEfmt ", 8);
  PutU32(header + 16, 16);
  PutU16(header + 20, kFormatPcm);
  PutU16(header + 22, static_cast<uint16_t>(channels));
  PutU32(header + 24, static_cast<uint32_t>(sampleRate));
  PutU32(header + 28, static_cast<uint32_t>(sampleRate * channels * 2));
  PutU16(header + 32, static_cast<uint16_t>(channels * 2));
  PutU16(header + 34, 16);
  std::memcpy(header + 36, "data", 4);
  PutU32(header + 40, dataBytes);
  bool ok = std::fwrite(header, 1, sizeof header, file) == sizeof header;
  // Little-endian bytes whatever the machine, so the files are the same everywhere.
  constexpr size_t kChunk = 4096;
  uint8_t buffer[kChunk * 2];
  for (int64_t at = 0; ok && at < sampleCount; at += kChunk) {
    const size_t n = static_cast<size_t>(std::min<int64_t>(kChunk, sampleCount - at));
    for (size_t i = 0; i < n; ++i) PutU16(buffer + 2 * i, static_cast<uint16_t>(samples[at + static_cast<int64_t>(i)]));
    ok = std::fwrite(buffer, 1, n * 2, file) == n * 2;
  }
  // fclose comes first in the expression so the file is closed even after a failed write. Its
  // result counts because buffered bytes may reach the disk only now.
  ok = (std::fclose(file) == 0) && ok;
  if (!ok) Log::Warning("sound file %s could not be written completely", path.c_str());
  return ok;
}

}  // namespace td
