/*
 * Keeps the playback state of clips, tracks and players, and tells a back end about changes
 * through virtual hooks. A call on a player checks the handle, updates its AudioPlayerState and
 * then calls the hook, so a hook can read the new state. Handles are positions in vectors from
 * which nothing is removed, so an index keeps its meaning for the life of the device. Starting a
 * sound sets secondsLeft, Update counts it down, and IsPlaying reads it through IsSounding unless
 * a back end overrides that.
 */
#include "platform/audio/AudioDevice.h"

#include <algorithm>
#include <limits>

#include "platform/system/Log.h"

namespace td {
namespace {

constexpr float kMinCutoffHz = 10.0f;
constexpr float kMaxCutoffHz = 20000.0f;
// Stands in for invalid ids in player(), which returns a reference and so needs an object that
// outlives the call.
const AudioPlayerState kNoPlayer{};

}  // namespace

// Reserving the full capacity, which the add methods enforce, means the vectors never reallocate,
// so pointers from Find stay good when players are added.
AudioDevice::AudioDevice() {
  players_.reserve(kMaxPlayers);
  clipLengths_.reserve(kMaxClips);
  tracks_.reserve(kMaxTracks);
}

AudioDevice::~AudioDevice() = default;

AudioClipId AudioDevice::LoadClip(const std::string& path) {
  std::optional<AudioClip> clip = AudioClip::Load(path);
  if (!clip) return {};
  return AddClip(*clip);
}

AudioClipId AudioDevice::AddClip(const AudioClip& clip) {
  if (static_cast<int>(clipLengths_.size()) >= kMaxClips) {
    Log::Warning("audio: more than %d clips; the rest play as silence", kMaxClips);
    return {};
  }
  // A clip without frames is refused without a warning and uses no slot.
  if (clip.frames() == 0) return {};
  const int index = static_cast<int>(clipLengths_.size());
  clipLengths_.push_back(clip.length());
  // Only the length is kept here; a back end that needs the samples must take them during this
  // hook.
  OnClipAdded(index, clip);
  return AudioClipId{index};
}

float AudioDevice::ClipLength(AudioClipId clip) const {
  if (!clip.valid() || clip.index >= static_cast<int>(clipLengths_.size())) return 0.0f;
  return clipLengths_[static_cast<size_t>(clip.index)];
}

MusicTrackId AudioDevice::LoadMusic(const std::string& path) {
  // Checked before opening, so a full table costs no file access.
  if (static_cast<int>(tracks_.size()) >= kMaxTracks) {
    Log::Warning("audio: more than %d music tracks; %s is not played", kMaxTracks, path.c_str());
    return {};
  }
  std::unique_ptr<MusicTrack> opened = MusicTrack::Open(path);
  if (!opened) return {};
  tracks_.push_back(std::move(opened));
  return MusicTrackId{static_cast<int>(tracks_.size()) - 1};
}

const MusicTrack* AudioDevice::track(MusicTrackId id) const {
  if (!id.valid() || id.index >= static_cast<int>(tracks_.size())) return nullptr;
  return tracks_[static_cast<size_t>(id.index)].get();
}

AudioPlayerId AudioDevice::CreatePlayer(AudioPlayerKind kind, const PositionalSettings& settings) {
  if (static_cast<int>(players_.size()) >= kMaxPlayers) {
    Log::Warning("audio: all %d players are made; a new one stays silent", kMaxPlayers);
    return {};
  }
  AudioPlayerState state;
  state.kind = kind;
  state.positional = settings;
  state.cutoffHz = kOpenCutoffHz;
  players_.push_back(state);
  const int index = static_cast<int>(players_.size()) - 1;
  OnPlayerCreated(index);
  // Comes after OnPlayerCreated, so the back end knows the player before it receives a gain for
  // it.
  RefreshGain(index);
  return AudioPlayerId{index};
}

AudioPlayerState* AudioDevice::Find(AudioPlayerId id) {
  if (!id.valid() || id.index >= static_cast<int>(players_.size())) return nullptr;
  return &players_[static_cast<size_t>(id.index)];
}

const AudioPlayerState& AudioDevice::player(AudioPlayerId id) const {
  if (!id.valid() || id.index >= static_cast<int>(players_.size())) return kNoPlayer;
  return players_[static_cast<size_t>(id.index)];
}

void AudioDevice::RefreshGain(int index) { ApplyGain(index, EffectiveGain(AudioPlayerId{index})); }

void AudioDevice::SetVolume(AudioPlayerId id, float volume) {
  if (AudioPlayerState* state = Find(id)) {
    state->volume = std::clamp(volume, 0.0f, 1.0f);
    RefreshGain(id.index);
  }
}

void AudioDevice::SetIgnoreMasterVolume(AudioPlayerId id, bool ignore) {
  if (AudioPlayerState* state = Find(id)) {
    state->ignoreMasterVolume = ignore;
    RefreshGain(id.index);
  }
}

void AudioDevice::SetPosition(AudioPlayerId id, const glm::vec3& position) {
  if (AudioPlayerState* state = Find(id)) {
    state->position = position;
    ApplyPosition(id.index);
  }
}

void AudioDevice::PlayOneShot(AudioPlayerId id, AudioClipId clip) {
  AudioPlayerState* state = Find(id);
  const float length = ClipLength(clip);
  // A zero length covers both an invalid clip id and a clip with no usable sample rate.
  if (state == nullptr || length <= 0.0f || state->kind == AudioPlayerKind::music) return;
  state->clip = clip;
  ++state->playCount;
  state->paused = false;
  // Positional players sound one clip at a time; flat ones mix theirs, so the longest decides.
  state->secondsLeft =
      state->kind == AudioPlayerKind::positional ? length : std::max<double>(state->secondsLeft, length);
  // ApplyPause is not called for the un-pausing above, so a back end learns of it through this
  // hook.
  ApplyPlayClip(id.index, clip.index);
}

void AudioDevice::PlayMusic(AudioPlayerId id, MusicTrackId trackId, bool loop) {
  AudioPlayerState* state = Find(id);
  if (state == nullptr || track(trackId) == nullptr || state->kind != AudioPlayerKind::music) return;
  MusicTrack& music = trackAt(trackId.index);
  state->track = trackId;
  state->loop = loop;
  state->paused = false;
  ++state->playCount;
  // Infinity minus a frame time is still infinity, so Update never ends a looped track.
  state->secondsLeft = loop ? std::numeric_limits<double>::infinity() : music.length();
  ApplyPlayMusic(id.index, music);
}

void AudioDevice::Stop(AudioPlayerId id) {
  if (AudioPlayerState* state = Find(id)) {
    state->secondsLeft = 0.0;
    // Clearing the pause makes a later Resume do nothing.
    state->paused = false;
    ApplyStop(id.index);
  }
}

void AudioDevice::Pause(AudioPlayerId id) {
  AudioPlayerState* state = Find(id);
  // Repeated calls return early, so the hook runs only on a real change. A player with nothing
  // sounding can be paused too.
  if (state == nullptr || state->paused) return;
  state->paused = true;
  ApplyPause(id.index, true);
}

void AudioDevice::Resume(AudioPlayerId id) {
  AudioPlayerState* state = Find(id);
  if (state == nullptr || !state->paused) return;
  state->paused = false;
  ApplyPause(id.index, false);
}

bool AudioDevice::IsPlaying(AudioPlayerId id) const {
  // state() does not check its index, so the handle must be tested first.
  if (!id.valid() || id.index >= static_cast<int>(players_.size())) return false;
  return !state(id.index).paused && IsSounding(id.index);
}

bool AudioDevice::IsSounding(int index) const { return state(index).secondsLeft > 0.0; }

void AudioDevice::SetLowPassCutoff(AudioPlayerId id, float cutoffHz) {
  AudioPlayerState* state = Find(id);
  if (state == nullptr || state->kind != AudioPlayerKind::music) return;
  // The clamped value is both stored and sent: 5 becomes 10, and 25000 becomes 20000.
  state->cutoffHz = std::clamp(cutoffHz, kMinCutoffHz, kMaxCutoffHz);
  ApplyCutoff(id.index, state->cutoffHz);
}

void AudioDevice::SetMasterVolume(float volume) {
  masterVolume_ = std::clamp(volume, 0.0f, 1.0f);
  // Gains already sent contain the old master volume, so they must be sent again.
  for (int i = 0; i < playerCount(); ++i) RefreshGain(i);
}

float AudioDevice::EffectiveGain(AudioPlayerId id) const {
  const AudioPlayerState& state = player(id);
  // Volume 0.5 under master 0.4 gives 0.2, or 0.5 when the master is ignored. An invalid id reads
  // kNoPlayer and so yields the master volume.
  return state.volume * (state.ignoreMasterVolume ? 1.0f : masterVolume_);
}

void AudioDevice::SetListener(const glm::vec3& position, const glm::vec3& forward, const glm::vec3& up) {
  listenerPosition_ = position;
  listenerForward_ = forward;
  listenerUp_ = up;
  ApplyListener();
}

void AudioDevice::Update(float realSeconds) {
  for (AudioPlayerState& state : players_) {
    // Paused players keep their remaining time. The floor at 0 absorbs a frame longer than the
    // rest: 0.02 s left minus 0.03 s ends at 0.
    if (!state.paused && state.secondsLeft > 0.0) state.secondsLeft = std::max(0.0, state.secondsLeft - realSeconds);
  }
  OnUpdate();
}

}  // namespace td
