/*
 * Builds a scene's audio, music, particle, weather, shader and haptics managers, each on a child
 * node of one parent. The sound index is read first, because both the sound clips and the music
 * tracks come from it. Each of the four larger managers gets its players or animator, component
 * and settings between BeginBuild and FinishBuild. Calls that need the finished manager, such as
 * the music volume refresh and the first weather, come after its build.
 */
#include "app/MediaScene.h"

#include <optional>
#include <vector>

#include "core/GameData.h"
#include "media/AudioManager.h"
#include "media/EffectLibrary.h"
#include "media/HapticsManager.h"
#include "media/MusicManager.h"
#include "media/ParticleManager.h"
#include "media/ShaderManager.h"
#include "media/WeatherManager.h"
#include "platform/audio/AudioListener.h"
#include "platform/audio/AudioSystem.h"
#include "platform/audio/SoundIndex.h"
#include "platform/scene/Node.h"
#include "platform/scene/Scene.h"

namespace td {
namespace {

// The settings live in the game state; the managers read them through these.
float VolumeSound() { return GameData::data != nullptr ? static_cast<float>(GameData::data->volume_sound) : 1.0f; }
// Both volume functions return full volume, 1.0, while no game state exists.
float VolumeMusic() { return GameData::data != nullptr ? static_cast<float>(GameData::data->volume_music) : 1.0f; }

}  // namespace

void AddMediaManagers(Scene& scene, Node* parent, const std::string& contentDir, const MediaSceneParts& parts) {
  const std::optional<SoundIndex> index = SoundIndex::Load(contentDir);
  AudioSystem* audio = AudioSystem::Of(scene);
  // A listener node that already has ears keeps them, so a second AudioListener is never added.
  if (parts.listener != nullptr && parts.listener->GetComponent<AudioListener>() == nullptr) {
    parts.listener->AddComponent<AudioListener>();
  }

  Node& soundNode = scene.CreateNode("AudioManager", parent);
  scene.BeginBuild();
  AudioManager::BuildPlayers(soundNode);
  AudioManager& sounds = soundNode.AddComponent<AudioManager>();
  sounds.volumeSource = &VolumeSound;
  if (index) sounds.LoadClips(*index);
  scene.FinishBuild(soundNode);

  Node& musicNode = scene.CreateNode("MusicManager", parent);
  scene.BeginBuild();
  MusicManager::BuildPlayers(musicNode);
  MusicManager& music = musicNode.AddComponent<MusicManager>();
  music.volumeSource = &VolumeMusic;
  // Tracks need both an index and an audio system. Without either the list stays empty, and a
  // track that fails to load is left out rather than stored as an invalid id.
  if (index && audio != nullptr) {
    for (const std::string& path : index->Group("music")) {
      const MusicTrackId track = audio->device().LoadMusic(path);
      if (track.valid()) music.musicList.push_back(track);
    }
  }
  scene.FinishBuild(musicNode);
  music.RefreshMusicVolume();

  Node& effectsNode = scene.CreateNode("ParticleManager", parent);
  scene.BeginBuild();
  ParticleManager& effects = effectsNode.AddComponent<ParticleManager>();
  EffectLibrary::Fill(effects);
  scene.FinishBuild(effectsNode);

  Node& weatherNode = scene.CreateNode("WeatherManager", parent);
  scene.BeginBuild();
  WeatherManager::BuildAnimator(weatherNode);
  WeatherManager& weather = weatherNode.AddComponent<WeatherManager>();
  weather.sun = parts.sun;
  scene.FinishBuild(weatherNode);
  weather.SetWeather(WeatherManager::Weather::day);

  scene.CreateNode("ShaderManager", parent).AddComponent<ShaderManager>();
  scene.CreateNode("HapticsManager", parent).AddComponent<HapticsManager>();
}

}  // namespace td
