#include "media/MusicManager.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/audio/AudioLowPassFilter.h"
#include "platform/audio/AudioSource.h"
#include "platform/scene/Node.h"
#include "platform/scene/Scene.h"
#include "platform/system/Log.h"

namespace td {
namespace {

constexpr int kPlayers = 2;
constexpr int kDrawsBeforeFallback = 3;
// Volumes and filter progress within this of their end count as reached: 100 steps of 0.01
// in floats land a hair short of 1, and a fade would take a step more than it should.
constexpr float kVolumeEpsilon = 1e-4f;
// The ear hears equal frequency ratios as equal steps, so both curves sweep the cutoff
// exponentially over the range's ratio (16 000 / 500 = 32) rather than linearly in Hz,
// which would spend most of the sweep in the highs where little changes.
constexpr float kRangeRatio = MusicManager::changeLowPassMax / MusicManager::changeLowPassMin;

float Exponential(float p) { return (std::pow(kRangeRatio, std::clamp(p, 0.0f, 1.0f)) - 1.0f) / (kRangeRatio - 1.0f); }

// Closing: an even sweep down.
float DefaultCurveOn(float progress) { return Exponential(progress); }
// Opening: quick at first, easing into the open sound, so play starts bright at once.
float DefaultCurveOff(float progress) {
  const float p = std::clamp(progress, 0.0f, 1.0f);
  return Exponential(1.0f - (1.0f - p) * (1.0f - p));
}

}  // namespace

MusicManager* MusicManager::Instance = nullptr;

MusicManager::MusicManager() : curveOn(&DefaultCurveOn), curveOff(&DefaultCurveOff) {}

void MusicManager::BuildPlayers(Node& node) {
  for (int i = 0; i < kPlayers; ++i) {
    Node& player = node.scene().CreateNode(i == 0 ? "Music0" : "Music1", &node);
    player.AddComponent<AudioSource>(AudioPlayerKind::music);
    player.AddComponent<AudioLowPassFilter>();
  }
}

void MusicManager::Awake() {
  Instance = this;
  music.clear();
  lowPassFilter.clear();
  node().GetComponentsInChildren<AudioSource>(music, true);
  node().GetComponentsInChildren<AudioLowPassFilter>(lowPassFilter, true);
  if (music.size() < static_cast<size_t>(kPlayers)) {
    Log::Warning("music: %zu players under %s, 2 are needed; no music", music.size(), node().name().c_str());
  }
  if (musicList.size() > static_cast<size_t>(kMaxTracks)) {
    Log::Warning("music: %zu tracks, only the first %d are played", musicList.size(), kMaxTracks);
  }
  if (TrackCount() < 2) {
    // The shuffle needs two tracks to avoid repeating one; one track simply repeats.
    Log::Warning("music: %d track(s); at least 2 are needed for the shuffle", TrackCount());
  }
  for (AudioSource* player : music) {
    player->SetIgnoreListenerVolume(true);
    player->SetVolume(0.0f);
  }
  changeLowPass = 0.0f;
  SetCutoff(0.0f);  // starts muffled until play opens the filter
  musicSourceNextID = 1;
  UpdateMusicClipID();
  NewMusic();
}

void MusicManager::OnDestroy() {
  if (Instance == this) Instance = nullptr;
}

float MusicManager::VolumeMusic() const {
  return volumeSource != nullptr ? std::clamp(volumeSource(), 0.0f, 1.0f) : 1.0f;
}

int MusicManager::TrackCount() const { return std::min(static_cast<int>(musicList.size()), kMaxTracks); }

void MusicManager::UpdateMusicClipID() {
  const int count = TrackCount();
  if (count == 0) return;
  if (count == 1) {
    currentTrackID = 0;  // nothing to shuffle; a draw would never find an unplayed track
    return;
  }
  tempCurTrackID = currentTrackID;
  rangeMin = 0;
  rangeMax = count;
  // Two passes at most: after clearing the flags, only the track just heard is marked.
  for (int pass = 0; pass < 2; ++pass) {
    Random& random = scene().random();
    for (int draw = 0; draw < kDrawsBeforeFallback; ++draw) {
      const int track = random.Range(rangeMin, rangeMax);
      if (!isUsedMusic[static_cast<size_t>(track)]) {
        currentTrackID = track;
        return;
      }
    }
    for (int track = 0; track < count; ++track) {
      if (!isUsedMusic[static_cast<size_t>(track)]) {
        currentTrackID = track;
        return;
      }
    }
    isUsedMusic.fill(false);
    isUsedMusic[static_cast<size_t>(tempCurTrackID)] = true;  // the track just heard does not follow itself
  }
}

void MusicManager::NewMusic() {
  if (TrackCount() == 0 || music.size() < static_cast<size_t>(kPlayers)) return;
  isUsedMusic[static_cast<size_t>(currentTrackID)] = true;
  UpdateMusicClipID();
  AudioSource& incoming = *music[static_cast<size_t>(musicSourceNextID)];
  incoming.SetVolume(0.0f);  // it starts silent; the fade raises it
  incoming.PlayMusic(musicList[static_cast<size_t>(currentTrackID)]);
  if (!enabled()) incoming.Pause();  // music volume 0: it waits, paused, like the other player
  changeUp = 0.0f;
  changeDown = VolumeMusic();
  newMusic = true;
}

void MusicManager::ApplyFadeVolumes(float volume) {
  // Never louder than the setting, also when it was lowered during a fade.
  music[static_cast<size_t>(musicSourceCurID)]->SetVolume(std::clamp(changeDown, 0.0f, volume));
  music[static_cast<size_t>(musicSourceNextID)]->SetVolume(std::clamp(changeUp, 0.0f, volume));
}

void MusicManager::FixedUpdate() {
  const float volume = VolumeMusic();
  if (newMusic && music.size() >= static_cast<size_t>(kPlayers)) {
    if (changeUp < volume - kVolumeEpsilon) changeUp = std::min(changeUp + changeSoundRange, volume);
    if (changeUp >= volume - kVolumeEpsilon) changeUp = volume;
    changeDown -= changeSoundRange;
    ApplyFadeVolumes(volume);
    if (changeDown <= kVolumeEpsilon && changeUp >= volume - kVolumeEpsilon) {
      newMusic = false;
      music[static_cast<size_t>(musicSourceCurID)]->Stop();
      RefreshAudioSourceIDs();
    }
  }
  if (onLowPass) {
    changeLowPass -= changeLowPassRangeOn;
    if (changeLowPass <= kVolumeEpsilon) changeLowPass = 0.0f;
    SetCutoff(curveOn(changeLowPass));
    if (changeLowPass <= 0.0f) onLowPass = false;
  }
  if (offLowPass) {
    changeLowPass += changeLowPassRangeOff;
    if (changeLowPass >= 1.0f - kVolumeEpsilon) changeLowPass = 1.0f;
    SetCutoff(curveOff(changeLowPass));
    if (changeLowPass >= 1.0f) offLowPass = false;
  }
}

void MusicManager::SetCutoff(float fraction) {
  const float cutoff = changeLowPassMin + (changeLowPassMax - changeLowPassMin) * std::clamp(fraction, 0.0f, 1.0f);
  for (AudioLowPassFilter* filter : lowPassFilter) filter->SetCutoffFrequency(cutoff);
}

void MusicManager::LowPassMusic(bool value) {
  onLowPass = value;
  offLowPass = !value;
}

void MusicManager::RefreshMusicVolume() {
  const float volume = VolumeMusic();
  for (AudioSource* player : music) player->SetVolume(volume);
  if (volume <= 0.0f) {
    SetEnabled(false);
    for (AudioSource* player : music) player->Pause();
    return;
  }
  SetEnabled(true);
  // Mid-fade, the two players go back to their fade volumes at once, not a step later at full.
  if (newMusic && music.size() >= static_cast<size_t>(kPlayers)) ApplyFadeVolumes(volume);
  for (AudioSource* player : music) player->UnPause();
}

void MusicManager::RefreshAudioSourceIDs() {
  musicSourceCurID = musicSourceNextID;
  musicSourceNextID = 1 - musicSourceCurID;
}

}  // namespace td
