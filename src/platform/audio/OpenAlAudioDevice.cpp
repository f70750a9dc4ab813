#include "platform/audio/OpenAlAudioDevice.h"

#include <AL/al.h>
#include <AL/alc.h>
#include <dlfcn.h>
#include <unistd.h>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "platform/audio/Biquad.h"
#include "platform/system/Log.h"

namespace td {
namespace {

// OpenAL Soft reads its configuration once, at its first use in the process.
bool g_openAlUsed = false;

ALenum FormatFor(int channels) { return channels == 2 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16; }

// Writes the configuration that makes OpenAL Soft mix into WAVEFILE and points it there;
// CONFIGPATH gets the file's path, to remove once OpenAL has read it.
bool PrepareWaveOutput(const std::string& waveFile, std::string& configPath, std::string& error) {
  namespace fs = std::filesystem;
  std::error_code ignored;
  const fs::path wave = fs::absolute(waveFile, ignored);
  const fs::path config =
      fs::temp_directory_path(ignored) / ("tumbledown-alsoft-" + std::to_string(getpid()) + ".conf");
  std::ofstream out(config);
  out << "# Written by tumbledown for --audio-wave: mix into a WAV file instead of a sound device.\n"
         "[general]\ndrivers=wave\nsample-type=int16\nchannels=stereo\nfrequency=44100\n"
         "[wave]\nfile="
      << wave.string() << "\n";
  if (!out) {
    error = "cannot write the sound configuration " + config.string();
    return false;
  }
  configPath = config.string();
  setenv("ALSOFT_CONF", config.c_str(), 1);
  // An inherited ALSOFT_DRIVERS (the tests set "null") would win over the file's drivers.
  setenv("ALSOFT_DRIVERS", "wave", 1);
  return true;
}

}  // namespace

struct OpenAlAudioDevice::Impl {
  struct Stream {
    MusicTrack* track = nullptr;
    int64_t cursor = 0;  ///< next frame to read
    bool loop = true;
    bool ended = true;  ///< nothing more to read
    Biquad filter;
  };
  struct Player {
    std::array<ALuint, kFlatVoices> sources{};
    int voiceCount = 1;
    int nextVoice = 0;
    std::array<ALuint, kStreamBuffers> buffers{};  ///< music players only
    Stream stream;
  };

  ALCdevice* device = nullptr;
  ALCcontext* context = nullptr;
  bool wave = false;
  bool reportedError = false;
  std::vector<ALuint> clipBuffers;
  std::vector<Player> players;
  std::vector<int16_t> scratch;  ///< one stream buffer's samples

  void CheckError(const char* what) {
    const ALenum code = alGetError();
    if (code != AL_NO_ERROR && !reportedError) {
      reportedError = true;  // once: an error repeated every frame would flood the log
      Log::Warning("audio: OpenAL error 0x%x in %s", static_cast<unsigned>(code), what);
    }
  }

  // Reads, filters and queues one buffer; false when the track has nothing more.
  bool Fill(Player& player, ALuint buffer) {
    Stream& stream = player.stream;
    if (stream.track == nullptr || stream.ended) return false;
    const int channels = stream.track->channels();
    int filled = 0;
    while (filled < kStreamFrames) {
      const int got = stream.track->Read(stream.cursor, scratch.data() + filled * channels, kStreamFrames - filled);
      if (got == 0) {
        if (stream.loop && stream.cursor >= stream.track->frames() && stream.cursor > 0) {
          stream.cursor = 0;  // the tracks are made to loop without a seam
          continue;
        }
        stream.ended = true;
        break;
      }
      stream.cursor += got;
      filled += got;
    }
    if (filled == 0) return false;
    stream.filter.Process(scratch.data(), filled, channels);
    alBufferData(buffer, FormatFor(channels), scratch.data(), filled * channels * static_cast<ALsizei>(sizeof(int16_t)),
                 stream.track->sampleRate());
    alSourceQueueBuffers(player.sources[0], 1, &buffer);
    return true;
  }

  void ClearQueue(Player& player) {
    alSourceStop(player.sources[0]);
    alSourcei(player.sources[0], AL_BUFFER, 0);  // unqueues every buffer of a stopped source
    player.stream.ended = true;
  }
};

namespace {

// ALSA's error handler has a printf-like signature; this one says nothing.
void SilentAlsaErrors(const char*, int, const char*, int, const char*, ...) {}

}  // namespace

void OpenAlAudioDevice::QuietenAudioLibraries() {
  // A machine without a sound card makes OpenAL Soft and the ALSA library below it print their
  // own errors before the game's one-line warning. OpenAL Soft reads its log level when it is
  // first used (a developer's own setting is kept); ALSA's handler is set through the library
  // OpenAL Soft loads anyway, when it is there, so the game does not link it.
  setenv("ALSOFT_LOGLEVEL", "0", 0);
  using ErrorHandler = void (*)(const char*, int, const char*, int, const char*, ...);
  // Kept open for the run: OpenAL Soft's own dlopen of the library finds this copy, quiet.
  if (void* alsa = dlopen("libasound.so.2", RTLD_NOW | RTLD_GLOBAL)) {
    if (auto set = reinterpret_cast<int (*)(ErrorHandler)>(dlsym(alsa, "snd_lib_error_set_handler"))) {
      set(&SilentAlsaErrors);
    }
  }
}

std::unique_ptr<OpenAlAudioDevice> OpenAlAudioDevice::Open(const std::string& waveFile, std::string& error) {
  const bool wave = !waveFile.empty();
  std::string configPath;
  if (wave) {
    if (g_openAlUsed) {
      error = "the wave writer must be the first sound device of the run";
      return nullptr;
    }
    if (!PrepareWaveOutput(waveFile, configPath, error)) return nullptr;
  }
  g_openAlUsed = true;
  QuietenAudioLibraries();
  ALCdevice* device = alcOpenDevice(nullptr);
  if (!configPath.empty()) {
    std::error_code ignored;
    std::filesystem::remove(configPath, ignored);  // read once, when the device opened
  }
  if (device == nullptr) {
    error = wave ? "OpenAL Soft cannot write " + waveFile : "no sound device can be opened";
    return nullptr;
  }
  ALCcontext* context = alcCreateContext(device, nullptr);
  if (context == nullptr || alcMakeContextCurrent(context) == ALC_FALSE) {
    if (context != nullptr) alcDestroyContext(context);
    alcCloseDevice(device);
    error = "the sound device gives no context";
    return nullptr;
  }
  auto impl = std::make_unique<Impl>();
  impl->device = device;
  impl->context = context;
  impl->wave = wave;
  impl->clipBuffers.reserve(kMaxClips);
  impl->players.reserve(kMaxPlayers);
  impl->scratch.resize(static_cast<size_t>(kStreamFrames) * 2);
  alDistanceModel(AL_INVERSE_DISTANCE_CLAMPED);
  const char* name = alcGetString(device, ALC_DEVICE_SPECIFIER);
  Log::Info("audio: OpenAL device \"%s\"%s", name != nullptr ? name : "?", wave ? " (wave writer)" : "");
  return std::unique_ptr<OpenAlAudioDevice>(new OpenAlAudioDevice(std::move(impl)));
}

OpenAlAudioDevice::OpenAlAudioDevice(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

OpenAlAudioDevice::~OpenAlAudioDevice() {
  for (Impl::Player& player : impl_->players) {
    alSourceStopv(player.voiceCount, player.sources.data());
    alSourcei(player.sources[0], AL_BUFFER, 0);
    alDeleteSources(player.voiceCount, player.sources.data());
    if (player.buffers[0] != 0) alDeleteBuffers(kStreamBuffers, player.buffers.data());
  }
  if (!impl_->clipBuffers.empty()) {
    alDeleteBuffers(static_cast<ALsizei>(impl_->clipBuffers.size()), impl_->clipBuffers.data());
  }
  alcMakeContextCurrent(nullptr);
  alcDestroyContext(impl_->context);
  // Closing the wave writer finishes the file's header.
  alcCloseDevice(impl_->device);
}

const char* OpenAlAudioDevice::backendName() const { return impl_->wave ? "wave" : "openal"; }

void OpenAlAudioDevice::OnClipAdded(int clipIndex, const AudioClip& clip) {
  ALuint buffer = 0;
  alGenBuffers(1, &buffer);
  alBufferData(buffer, FormatFor(clip.channels()), clip.samples().data(),
               static_cast<ALsizei>(clip.samples().size() * sizeof(int16_t)), clip.sampleRate());
  impl_->CheckError("loading a clip");
  (void)clipIndex;  // clips are added in index order
  impl_->clipBuffers.push_back(buffer);
}

void OpenAlAudioDevice::OnPlayerCreated(int index) {
  const AudioPlayerState& player = state(index);
  Impl::Player voices;
  voices.voiceCount = player.kind == AudioPlayerKind::flat ? kFlatVoices : 1;
  alGenSources(voices.voiceCount, voices.sources.data());
  for (int v = 0; v < voices.voiceCount; ++v) {
    const ALuint source = voices.sources[static_cast<size_t>(v)];
    if (player.kind == AudioPlayerKind::positional) {
      alSourcei(source, AL_SOURCE_RELATIVE, AL_FALSE);
      alSourcef(source, AL_REFERENCE_DISTANCE, player.positional.referenceDistance);
      alSourcef(source, AL_MAX_DISTANCE, player.positional.maxDistance);
      alSourcef(source, AL_ROLLOFF_FACTOR, player.positional.rolloff);
    } else {
      // Heard as it is, wherever the listener stands.
      alSourcei(source, AL_SOURCE_RELATIVE, AL_TRUE);
      alSource3f(source, AL_POSITION, 0.0f, 0.0f, 0.0f);
      alSourcef(source, AL_ROLLOFF_FACTOR, 0.0f);
    }
  }
  if (player.kind == AudioPlayerKind::music) alGenBuffers(kStreamBuffers, voices.buffers.data());
  impl_->CheckError("making a player");
  impl_->players.push_back(voices);
}

void OpenAlAudioDevice::ApplyGain(int index, float gain) {
  Impl::Player& player = impl_->players[static_cast<size_t>(index)];
  for (int v = 0; v < player.voiceCount; ++v) alSourcef(player.sources[static_cast<size_t>(v)], AL_GAIN, gain);
}

void OpenAlAudioDevice::ApplyPosition(int index) {
  const AudioPlayerState& player = state(index);
  if (player.kind != AudioPlayerKind::positional) return;
  const glm::vec3& p = player.position;
  alSource3f(impl_->players[static_cast<size_t>(index)].sources[0], AL_POSITION, p.x, p.y, -p.z);
}

void OpenAlAudioDevice::ApplyPlayClip(int index, int clipIndex) {
  Impl::Player& player = impl_->players[static_cast<size_t>(index)];
  const ALuint source = player.sources[static_cast<size_t>(player.nextVoice)];
  player.nextVoice = (player.nextVoice + 1) % player.voiceCount;
  alSourceStop(source);
  alSourcei(source, AL_BUFFER, static_cast<ALint>(impl_->clipBuffers[static_cast<size_t>(clipIndex)]));
  alSourcePlay(source);
  // Playing un-pauses the player: its other voices go on too.
  for (int v = 0; v < player.voiceCount; ++v) {
    ALint sourceState = 0;
    alGetSourcei(player.sources[static_cast<size_t>(v)], AL_SOURCE_STATE, &sourceState);
    if (sourceState == AL_PAUSED) alSourcePlay(player.sources[static_cast<size_t>(v)]);
  }
  impl_->CheckError("playing a clip");
}

void OpenAlAudioDevice::ApplyPlayMusic(int index, MusicTrack& track) {
  Impl::Player& player = impl_->players[static_cast<size_t>(index)];
  impl_->ClearQueue(player);
  Impl::Stream& stream = player.stream;
  stream.track = &track;
  stream.cursor = 0;
  stream.loop = state(index).loop;
  stream.ended = false;
  stream.filter.Reset();
  stream.filter.SetLowPass(state(index).cutoffHz, track.sampleRate());
  for (ALuint buffer : player.buffers) {
    if (!impl_->Fill(player, buffer)) break;
  }
  alSourcePlay(player.sources[0]);
  impl_->CheckError("starting music");
}

void OpenAlAudioDevice::ApplyStop(int index) {
  Impl::Player& player = impl_->players[static_cast<size_t>(index)];
  if (state(index).kind == AudioPlayerKind::music) {
    impl_->ClearQueue(player);
  } else {
    alSourceStopv(player.voiceCount, player.sources.data());
  }
}

void OpenAlAudioDevice::ApplyPause(int index, bool paused) {
  Impl::Player& player = impl_->players[static_cast<size_t>(index)];
  for (int v = 0; v < player.voiceCount; ++v) {
    const ALuint source = player.sources[static_cast<size_t>(v)];
    ALint sourceState = 0;
    alGetSourcei(source, AL_SOURCE_STATE, &sourceState);
    if (paused && sourceState == AL_PLAYING) alSourcePause(source);
    if (!paused && sourceState == AL_PAUSED) alSourcePlay(source);
  }
}

void OpenAlAudioDevice::ApplyCutoff(int index, float cutoffHz) {
  Impl::Stream& stream = impl_->players[static_cast<size_t>(index)].stream;
  // Before a track is set the rate is unknown; PlayMusic sets the filter up again anyway.
  stream.filter.SetLowPass(cutoffHz, stream.track != nullptr ? stream.track->sampleRate() : 44100);
}

void OpenAlAudioDevice::ApplyListener() {
  const glm::vec3& p = listenerPosition();
  const glm::vec3& f = listenerForward();
  const glm::vec3& u = listenerUp();
  // The game's axes are left-handed (x right, y up, z forward), OpenAL's right-handed:
  // z is mirrored, or sounds on the right would be heard on the left.
  const ALfloat orientation[6] = {f.x, f.y, -f.z, u.x, u.y, -u.z};
  alListener3f(AL_POSITION, p.x, p.y, -p.z);
  alListenerfv(AL_ORIENTATION, orientation);
}

void OpenAlAudioDevice::OnUpdate() {
  for (int i = 0; i < playerCount(); ++i) {
    if (state(i).kind != AudioPlayerKind::music || state(i).paused) continue;
    Impl::Player& player = impl_->players[static_cast<size_t>(i)];
    const ALuint source = player.sources[0];
    ALint processed = 0;
    alGetSourcei(source, AL_BUFFERS_PROCESSED, &processed);
    for (; processed > 0; --processed) {
      ALuint buffer = 0;
      alSourceUnqueueBuffers(source, 1, &buffer);
      if (!impl_->Fill(player, buffer)) break;
    }
    // A frame longer than the queue starves the source and OpenAL stops it: go on.
    ALint queued = 0;
    ALint sourceState = 0;
    alGetSourcei(source, AL_BUFFERS_QUEUED, &queued);
    alGetSourcei(source, AL_SOURCE_STATE, &sourceState);
    if (queued > 0 && sourceState == AL_STOPPED && !player.stream.ended) alSourcePlay(source);
  }
  impl_->CheckError("streaming music");
}

bool OpenAlAudioDevice::IsSounding(int index) const {
  const Impl::Player& player = impl_->players[static_cast<size_t>(index)];
  if (state(index).kind == AudioPlayerKind::music && !player.stream.ended) return true;
  for (int v = 0; v < player.voiceCount; ++v) {
    ALint sourceState = 0;
    alGetSourcei(player.sources[static_cast<size_t>(v)], AL_SOURCE_STATE, &sourceState);
    if (sourceState == AL_PLAYING || sourceState == AL_PAUSED) return true;
  }
  return false;
}

}  // namespace td
