// AudioDevice: the game's sound output. Clips and music tracks are loaded, and players
// made, at start-up; playing then only changes state. The base class keeps the whole
// state (so a silent device answers every question a real one does); back ends override
// the protected hooks to make it heard. Main thread only.
#pragma once

#include <glm/vec3.hpp>
#include <memory>
#include <string>
#include <vector>

#include "platform/audio/AudioClip.h"
#include "platform/audio/MusicTrack.h"

namespace td {

enum class AudioPlayerKind {
  positional,  ///< placed in the world; one sound at a time (a new play cuts the old one)
  flat,        ///< not placed (interface sounds); a few overlapping one-shots
  music,       ///< streams a music track through a low-pass filter
};

/// Handles. Invalid handles (a clip that failed to load, a full player table) are accepted
/// everywhere and do nothing, so missing content is silence, never a crash.
struct AudioClipId {
  int index = -1;
  bool valid() const { return index >= 0; }
};
struct MusicTrackId {
  int index = -1;
  bool valid() const { return index >= 0; }
  bool operator==(const MusicTrackId&) const = default;
};
struct AudioPlayerId {
  int index = -1;
  bool valid() const { return index >= 0; }
};

/// 3D settings of positional players, in game units.
struct PositionalSettings {
  float referenceDistance = 60.0f;  ///< full volume up to here (a building is 100 to 200 units)
  float maxDistance = 600.0f;       ///< no further fall-off beyond
  float rolloff = 1.0f;
};

struct AudioPlayerState {
  AudioPlayerKind kind = AudioPlayerKind::flat;
  float volume = 1.0f;  ///< 0..1, before the master volume
  bool ignoreMasterVolume = false;
  glm::vec3 position{0.0f};
  bool paused = false;
  AudioClipId clip;    ///< the last clip started
  MusicTrackId track;  ///< music players: the track streamed
  bool loop = false;
  float cutoffHz = 0.0f;     ///< music players: the low-pass cutoff
  int playCount = 0;         ///< one-shots and music starts so far
  double secondsLeft = 0.0;  ///< until the longest sound of this player ends (a looped track never does)
  PositionalSettings positional;
};

class AudioDevice {
 public:
  static constexpr int kMaxPlayers = 64;
  static constexpr int kMaxClips = 1024;
  static constexpr int kMaxTracks = 32;
  static constexpr float kOpenCutoffHz = 16000.0f;

  AudioDevice();
  AudioDevice(const AudioDevice&) = delete;
  AudioDevice& operator=(const AudioDevice&) = delete;
  virtual ~AudioDevice();

  /// "openal", "wave" or "silent".
  virtual const char* backendName() const = 0;

  // Loading (start-up or level load; these allocate).
  /// Decodes a WAV or Ogg Vorbis file; an invalid id, with a warning naming the path, when it cannot.
  AudioClipId LoadClip(const std::string& path);
  AudioClipId AddClip(const AudioClip& clip);
  float ClipLength(AudioClipId clip) const;  ///< seconds; 0 for an invalid id
  MusicTrackId LoadMusic(const std::string& path);
  const MusicTrack* track(MusicTrackId id) const;
  /// An invalid id, with a warning, when all kMaxPlayers are made.
  AudioPlayerId CreatePlayer(AudioPlayerKind kind, const PositionalSettings& settings = {});

  // Playing (never allocates).
  void SetVolume(AudioPlayerId player, float volume);  ///< clamped to 0..1
  void SetIgnoreMasterVolume(AudioPlayerId player, bool ignore);
  void SetPosition(AudioPlayerId player, const glm::vec3& position);
  /// Plays CLIP once on PLAYER from its start (and un-pauses the player).
  void PlayOneShot(AudioPlayerId player, AudioClipId clip);
  /// Music players: streams TRACK from its start, looping when LOOP.
  void PlayMusic(AudioPlayerId player, MusicTrackId track, bool loop = true);
  void Stop(AudioPlayerId player);
  void Pause(AudioPlayerId player);
  void Resume(AudioPlayerId player);
  /// Sounding now: started, not ended or stopped, not paused.
  bool IsPlaying(AudioPlayerId player) const;
  /// Music players: the low-pass cutoff in Hz, clamped to 10 .. 20 000.
  void SetLowPassCutoff(AudioPlayerId player, float cutoffHz);

  /// The master volume (0..1) scales every player that does not ignore it.
  void SetMasterVolume(float volume);
  float masterVolume() const { return masterVolume_; }
  /// The gain the player is heard at: its volume, times the master volume unless it ignores it.
  float EffectiveGain(AudioPlayerId player) const;

  void SetListener(const glm::vec3& position, const glm::vec3& forward, const glm::vec3& up);
  const glm::vec3& listenerPosition() const { return listenerPosition_; }

  /// Once a frame with the real frame time: ends finished sounds, refills music streams.
  void Update(float realSeconds);

  int playerCount() const { return static_cast<int>(players_.size()); }
  const AudioPlayerState& player(AudioPlayerId id) const;

 protected:
  // Back-end hooks, called after the state has changed. INDEX is the handle's index.
  virtual void OnClipAdded(int clipIndex, const AudioClip& clip) { (void)clipIndex, (void)clip; }
  virtual void OnPlayerCreated(int index) { (void)index; }
  virtual void ApplyGain(int index, float gain) { (void)index, (void)gain; }
  virtual void ApplyPosition(int index) { (void)index; }
  virtual void ApplyPlayClip(int index, int clipIndex) { (void)index, (void)clipIndex; }
  virtual void ApplyPlayMusic(int index, MusicTrack& track) { (void)index, (void)track; }
  virtual void ApplyStop(int index) { (void)index; }
  virtual void ApplyPause(int index, bool paused) { (void)index, (void)paused; }
  virtual void ApplyCutoff(int index, float cutoffHz) { (void)index, (void)cutoffHz; }
  virtual void ApplyListener() {}
  virtual void OnUpdate() {}
  /// Whether the back end still sounds INDEX; the silent default follows the clip lengths.
  virtual bool IsSounding(int index) const;

  const AudioPlayerState& state(int index) const { return players_[static_cast<size_t>(index)]; }
  const glm::vec3& listenerForward() const { return listenerForward_; }
  const glm::vec3& listenerUp() const { return listenerUp_; }
  MusicTrack& trackAt(int index) const { return *tracks_[static_cast<size_t>(index)]; }

 private:
  AudioPlayerState* Find(AudioPlayerId id);
  void RefreshGain(int index);

  std::vector<AudioPlayerState> players_;
  std::vector<float> clipLengths_;
  std::vector<std::unique_ptr<MusicTrack>> tracks_;
  float masterVolume_ = 1.0f;
  glm::vec3 listenerPosition_{0.0f};
  glm::vec3 listenerForward_{0.0f, 0.0f, 1.0f};
  glm::vec3 listenerUp_{0.0f, 1.0f, 0.0f};
};

}  // namespace td
