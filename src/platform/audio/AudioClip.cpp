/*
 * Reads a whole sound file into memory and turns it into interleaved 16-bit samples. Load looks at
 * the first bytes: Ogg data goes to stb_vorbis, everything else is parsed as WAV. Both paths end
 * in FromSamples, and a failure on either gives one warning and no clip.
 */
#include "platform/audio/AudioClip.h"

#include <cstdlib>
#include <cstring>
#include <fstream>

#include "platform/audio/WavFile.h"
#include "platform/system/Log.h"

// libstb holds stb_vorbis's implementation; only its declarations are wanted here.
#define STB_VORBIS_HEADER_ONLY
#include <stb_vorbis.h>

namespace td {
namespace {

// Returns false only when the file cannot be opened; an empty file succeeds with no bytes.
bool ReadFileBytes(const std::string& path, std::vector<uint8_t>& bytes) {
  std::ifstream file(path, std::ios::binary);
  if (!file) return false;
  bytes.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
  return true;
}

std::optional<AudioClip> DecodeVorbis(const std::string& path, const std::vector<uint8_t>& bytes) {
  int channels = 0;
  int sampleRate = 0;
  short* decoded = nullptr;
  const int frames =
      stb_vorbis_decode_memory(bytes.data(), static_cast<int>(bytes.size()), &channels, &sampleRate, &decoded);
  // On failure stb_vorbis returns a negative count. The buffer may be null here, which free
  // accepts.
  if (frames <= 0 || decoded == nullptr || channels < 1) {
    std::free(decoded);
    Log::Warning("sound file %s is not a usable Ogg Vorbis file", path.c_str());
    return std::nullopt;
  }
  // The count is per channel, so 1000 stereo frames mean 2000 samples to copy.
  std::vector<int16_t> samples(decoded, decoded + static_cast<size_t>(frames) * static_cast<size_t>(channels));
  std::free(decoded);  // stb_vorbis hands out malloc'd memory
  return AudioClip::FromSamples(std::move(samples), channels, sampleRate);
}

}  // namespace

std::optional<AudioClip> AudioClip::Load(const std::string& path) {
  std::vector<uint8_t> bytes;
  if (!ReadFileBytes(path, bytes)) {
    Log::Warning("sound file %s cannot be opened", path.c_str());
    return std::nullopt;
  }
  // The size test keeps memcmp from reading past the end of a very short file.
  if (bytes.size() >= 4 && std::memcmp(bytes.data(), "OggS", 4) == 0) return DecodeVorbis(path, bytes);
  std::string error;
  // Both sizes are the same because the whole file is already in memory.
  std::optional<WavFormat> format =
      WavFile::ParseHeader(bytes.data(), bytes.size(), static_cast<int64_t>(bytes.size()), error);
  if (!format) {
    Log::Warning("sound file %s is not a usable WAV or Ogg Vorbis file: %s", path.c_str(), error.c_str());
    return std::nullopt;
  }
  std::vector<int16_t> samples(static_cast<size_t>(format->frames * format->channels));
  WavFile::ConvertToInt16(bytes.data() + format->dataOffset, *format, format->frames, samples.data());
  return FromSamples(std::move(samples), format->channels, format->sampleRate);
}

// Stores the values unchecked. With zero channels, frames() and length() report 0, and
// AudioDevice::AddClip then refuses the clip.
AudioClip AudioClip::FromSamples(std::vector<int16_t> samples, int channels, int sampleRate) {
  AudioClip clip;
  clip.samples_ = std::move(samples);
  clip.channels_ = channels;
  clip.sampleRate_ = sampleRate;
  return clip;
}

}  // namespace td
