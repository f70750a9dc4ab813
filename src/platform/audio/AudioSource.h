// AudioSource: a sound player on a node. Positional sources sound where their node is;
// flat ones (interface sounds) and music ones are heard the same wherever the listener is.
// The player is made when the node wakes, from the scene's AudioSystem; in a scene without
// one every call does nothing.
#pragma once

#include "platform/audio/AudioDevice.h"
#include "platform/scene/Component.h"

namespace td {

class AudioSource : public Component {
 public:
  explicit AudioSource(AudioPlayerKind kind, const PositionalSettings& settings = {});

  void Awake() override;
  void LateUpdate() override;

  /// Plays CLIP once from the node's current position.
  void PlayOneShot(AudioClipId clip);
  /// Music sources: streams TRACK from its start.
  void PlayMusic(MusicTrackId track, bool loop = true);
  void Stop();
  void Pause();
  void UnPause();
  bool isPlaying() const;

  float volume() const { return volume_; }
  void SetVolume(float volume);  ///< 0..1
  bool ignoreListenerVolume() const { return ignoreListenerVolume_; }
  /// True: the master volume does not scale this source (music).
  void SetIgnoreListenerVolume(bool ignore);

  AudioPlayerKind kind() const { return kind_; }
  AudioPlayerId playerId() const { return player_; }
  /// The scene's device, or nullptr without one. Makes the player if the node has not woken yet.
  AudioDevice* device();

 private:
  /// Makes the player on first need, so other components may use this one in their Awake.
  void Prepare();
  void SyncPosition();

  AudioPlayerKind kind_;
  PositionalSettings settings_;
  AudioDevice* device_ = nullptr;
  bool prepared_ = false;
  AudioPlayerId player_;
  float volume_ = 1.0f;
  bool ignoreListenerVolume_ = false;
  uint32_t syncedPose_ = 0;
};

}  // namespace td
