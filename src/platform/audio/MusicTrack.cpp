/*
 * Opens a music file and serves its frames from any start position. Open tells Ogg from WAV by the
 * first bytes, not the file name, and fills either decoded_ or file_ with readBuffer_. Read picks
 * its path by whether file_ is null. It keeps no cursor, so the caller advances START by the count
 * returned.
 */
#include "platform/audio/MusicTrack.h"

#include <algorithm>
#include <cstring>

#include "platform/audio/AudioClip.h"
#include "platform/system/Log.h"

namespace td {

std::unique_ptr<MusicTrack> MusicTrack::Open(const std::string& path) {
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) {
    Log::Warning("music file %s cannot be opened", path.c_str());
    return nullptr;
  }
  uint8_t probe[WavFile::kHeaderProbeBytes];
  const size_t got = std::fread(probe, 1, sizeof probe, file);
  // The constructor is private, so std::make_unique cannot be used here.
  std::unique_ptr<MusicTrack> track(new MusicTrack());
  track->path_ = path;
  if (got >= 4 && std::memcmp(probe, "OggS", 4) == 0) {
    std::fclose(file);
    std::optional<AudioClip> clip = AudioClip::Load(path);  // warns on its own
    if (!clip) return nullptr;
    track->channels_ = clip->channels();
    track->sampleRate_ = clip->sampleRate();
    track->frames_ = clip->frames();
    track->decoded_ = clip->samples();
  } else {
    std::fseek(file, 0, SEEK_END);
    const long size = std::ftell(file);
    std::string error;
    std::optional<WavFormat> format = WavFile::ParseHeader(probe, got, size, error);
    if (!format) {
      std::fclose(file);
      Log::Warning("music file %s is not a usable WAV or Ogg Vorbis file: %s", path.c_str(), error.c_str());
      return nullptr;
    }
    // Unbuffered: each Read is one read call into our own buffer, so nothing is allocated later.
    std::setvbuf(file, nullptr, _IONBF, 0);
    // From here the track owns the file, and its destructor closes it, also when the channel check
    // below rejects the track.
    track->file_ = file;
    track->format_ = *format;
    track->channels_ = format->channels;
    track->sampleRate_ = format->sampleRate;
    track->frames_ = format->frames;
    // Room for the largest read: 16-bit stereo needs 8192 * 2 * 2 = 32768 bytes.
    track->readBuffer_.resize(static_cast<size_t>(kMaxReadFrames * format->channels * (format->bitsPerSample / 8)));
  }
  if (track->channels_ > 2) {
    Log::Warning("music file %s has %d channels; only mono and stereo music is played", path.c_str(), track->channels_);
    return nullptr;
  }
  return track;
}

MusicTrack::~MusicTrack() {
  if (file_ != nullptr) std::fclose(file_);
}

int MusicTrack::Read(int64_t start, int16_t* out, int frames) {
  if (start < 0 || start >= frames_ || frames <= 0) return 0;
  // In a track of 10000 frames, a request for 8192 from frame 8192 gives 1808. The kMaxReadFrames
  // bound also keeps the read inside readBuffer_.
  const int count = static_cast<int>(std::min<int64_t>({frames, kMaxReadFrames, frames_ - start}));
  if (file_ == nullptr) {
    std::memcpy(out, decoded_.data() + start * channels_, static_cast<size_t>(count * channels_) * sizeof(int16_t));
    return count;
  }
  const int frameBytes = channels_ * (format_.bitsPerSample / 8);
  // Seeks from the file's beginning each time, so looping or jumping needs no other state: in
  // 16-bit stereo, frame 100 lies 400 bytes past dataOffset.
  const bool seeked = std::fseek(file_, static_cast<long>(format_.dataOffset + start * frameBytes), SEEK_SET) == 0;
  const size_t got = seeked ? std::fread(readBuffer_.data(), 1, static_cast<size_t>(count * frameBytes), file_) : 0;
  // A frame cut short is dropped: 4098 bytes of 4-byte frames count as 1024.
  const int whole = static_cast<int>(got / static_cast<size_t>(frameBytes));
  if (whole < count && !readFailed_) {
    readFailed_ = true;  // once: a failing disk must not flood the log every frame
    Log::Warning("music file %s could not be read at frame %lld", path_.c_str(), static_cast<long long>(start));
  }
  WavFile::ConvertToInt16(readBuffer_.data(), format_, whole, out);
  return whole;
}

}  // namespace td
