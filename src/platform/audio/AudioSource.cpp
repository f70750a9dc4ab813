/*
 * Forwards play, pause, volume and position calls to one player on the scene's AudioDevice. Calls
 * that act on the player run Prepare first, so they work before or after Awake. LateUpdate resends
 * the position only when the node's pose version has changed since the last send.
 */
#include "platform/audio/AudioSource.h"

#include <algorithm>

#include "platform/audio/AudioSystem.h"
#include "platform/scene/Node.h"
#include "platform/scene/Scene.h"

namespace td {

AudioSource::AudioSource(AudioPlayerKind kind, const PositionalSettings& settings) : kind_(kind), settings_(settings) {}

void AudioSource::Awake() { Prepare(); }

AudioDevice* AudioSource::device() {
  Prepare();
  return device_;
}

void AudioSource::Prepare() {
  if (prepared_) return;
  // Set before the lookup, so a scene without an AudioSystem is searched once and device_ then
  // stays null for good.
  prepared_ = true;
  AudioSystem* system = AudioSystem::Of(scene());
  if (system == nullptr) return;
  device_ = &system->device();
  player_ = device_->CreatePlayer(kind_, settings_);
  device_->SetVolume(player_, volume_);
  device_->SetIgnoreMasterVolume(player_, ignoreListenerVolume_);
  SyncPosition();
}

void AudioSource::LateUpdate() {
  if (node().poseVersion() != syncedPose_) SyncPosition();
}

void AudioSource::SyncPosition() {
  // Flat and music sources leave here without touching syncedPose_, so LateUpdate may call again
  // every frame at little cost.
  if (device_ == nullptr || kind_ != AudioPlayerKind::positional) return;
  syncedPose_ = node().poseVersion();
  device_->SetPosition(player_, node().position());
}

void AudioSource::PlayOneShot(AudioClipId clip) {
  Prepare();
  if (device_ == nullptr) return;
  SyncPosition();  // a pooled source is usually moved just before it plays
  device_->PlayOneShot(player_, clip);
}

void AudioSource::PlayMusic(MusicTrackId track, bool loop) {
  Prepare();
  if (device_ != nullptr) device_->PlayMusic(player_, track, loop);
}

void AudioSource::Stop() {
  Prepare();
  if (device_ != nullptr) device_->Stop(player_);
}

void AudioSource::Pause() {
  Prepare();
  if (device_ != nullptr) device_->Pause(player_);
}

void AudioSource::UnPause() {
  Prepare();
  if (device_ != nullptr) device_->Resume(player_);
}

// Being const, this cannot run Prepare; a source not yet prepared reports false.
bool AudioSource::isPlaying() const { return device_ != nullptr && device_->IsPlaying(player_); }

void AudioSource::SetVolume(float volume) {
  Prepare();
  // Stored even without a device, so volume() returns the clamped value: 1.5 reads back as 1.0.
  volume_ = std::clamp(volume, 0.0f, 1.0f);
  if (device_ != nullptr) device_->SetVolume(player_, volume_);
}

void AudioSource::SetIgnoreListenerVolume(bool ignore) {
  Prepare();
  ignoreListenerVolume_ = ignore;
  if (device_ != nullptr) device_->SetIgnoreMasterVolume(player_, ignore);
}

}  // namespace td
