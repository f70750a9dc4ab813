// MusicManager: the background music. It cross-fades between two players when the track
// changes, shuffles the tracks so none repeats until all were heard (and never the one just
// heard), and muffles the music with a low-pass filter on the results screen.
#pragma once

#include <array>
#include <vector>

#include "platform/audio/AudioDevice.h"
#include "platform/scene/Component.h"

namespace td {

class AudioLowPassFilter;
class AudioSource;
class Node;

class MusicManager : public Component {
 public:
  /// The live manager, set in Awake and cleared in OnDestroy. Main thread only.
  static MusicManager* Instance;

  static constexpr int kMaxTracks = 16;                ///< size of the played-track flags
  static constexpr float changeLowPassMin = 500.0f;    ///< Hz, filter closed
  static constexpr float changeLowPassMax = 16000.0f;  ///< Hz, filter open

  /// Reads the player's music volume setting (0..1); the game state's volume_music.
  using VolumeSource = float (*)();
  /// Maps the filter's progress (0 closed .. 1 open) to a fraction of the cutoff range.
  using CutoffCurve = float (*)(float progress);

  /// Adds the two music players (child nodes with a music AudioSource and a low-pass filter)
  /// under NODE, as the game scene builds the manager.
  static void BuildPlayers(Node& node);

  // Set in the scene, before the node wakes.
  std::vector<MusicTrackId> musicList;  ///< 2 to 16 tracks
  VolumeSource volumeSource = nullptr;  ///< nullptr: full volume
  CutoffCurve curveOn;                  ///< while closing
  CutoffCurve curveOff;                 ///< while opening

  MusicManager();

  void Awake() override;
  void OnDestroy() override;
  /// One physics step of the cross-fade and of the filter.
  void FixedUpdate() override;

  /// Changes to a new track with a cross-fade.
  void NewMusic();
  /// True closes the filter, false opens it.
  void LowPassMusic(bool value);
  /// Applies the music volume setting; at 0 the music pauses and the per-step work stops.
  void RefreshMusicVolume();
  /// Chooses the next track into currentTrackID.
  void UpdateMusicClipID();
  /// The outgoing player becomes the next one.
  void RefreshAudioSourceIDs();

  // The players and filters among the children, gathered at creation.
  std::vector<AudioSource*> music;
  std::vector<AudioLowPassFilter*> lowPassFilter;

  // Shuffle and fade state. These live as long as the game scene, which lives as long as the
  // process; being members rather than statics, every test scene starts afresh.
  std::array<bool, kMaxTracks> isUsedMusic{};
  int currentTrackID = 0;
  int tempCurTrackID = 0;
  int musicSourceCurID = 0;
  int musicSourceNextID = 1;
  int rangeMin = 0;
  int rangeMax = 0;
  bool newMusic = false;
  float changeUp = 0.0f;
  float changeDown = 0.0f;
  bool onLowPass = false;
  bool offLowPass = false;
  float changeLowPass = 0.0f;

  float changeSoundRange = 0.01f;        ///< volume step per physics step
  float changeLowPassRangeOn = 0.01f;    ///< closing step
  float changeLowPassRangeOff = 0.015f;  ///< opening step

 private:
  float VolumeMusic() const;
  int TrackCount() const;
  void ApplyFadeVolumes(float volume);
  void SetCutoff(float fraction);
};

}  // namespace td
