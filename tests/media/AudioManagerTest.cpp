// Sound effects: the per-family throttles, the positional pool used in turn, the flat
// sounds' clips, the master volume sparing music, and loading the clips from a sound index,
// on a game scene with the silent audio back end (which keeps every player's state).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <set>

#include "media/AudioManager.h"
#include "media/HapticsManager.h"
#include "media/MusicManager.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/AudioSystem.h"
#include "platform/audio/SilentAudioDevice.h"
#include "platform/audio/SoundIndex.h"
#include "platform/audio/WavFile.h"
#include "platform/scene/Node.h"
#include "platform/scene/Scene.h"
#include "support/LogCapture.h"

namespace td {
namespace {

namespace fs = std::filesystem;

constexpr float kFrame = 1.0f / 60.0f;
// Small enough for a test to go once round the pool with five sounds.
constexpr int kPool = 4;

float g_volumeSound = 1.0f;
float VolumeSound() { return g_volumeSound; }

class AudioManagerTest : public testing::Test {
 protected:
  void SetUp() override {
    // The volume is a global and outlives each test, so a test that changed it would otherwise
    // affect the next one.
    g_volumeSound = 1.0f;
    scene_ = std::make_unique<Scene>();
    // The scene owns the device; this pointer, like those to the managers, is valid only as long
    // as scene_ is.
    device_ = &scene_->AddSystem(std::make_unique<AudioSystem>(std::make_unique<SilentAudioDevice>())).device();
    Node& root = scene_->CreateNode("AudioManager");
    scene_->BeginBuild();
    // The players are built before the manager is added, as the manager takes up the flat player
    // and the pool it finds under its node.
    AudioManager::BuildPlayers(root, kPool);
    audio_ = &root.AddComponent<AudioManager>();
    haptics_ = &root.AddComponent<HapticsManager>();
    audio_->volumeSource = &VolumeSound;
    // Every clip is its own one-second tone, so a player's last clip says which was played.
    auto clips = [&](int count) {
      std::vector<AudioClipId> out;
      for (int i = 0; i < count; ++i) out.push_back(NewClip());
      return out;
    };
    // The sizes cover the highest index the flat-sound table expects: currency 5, map 3, result 5.
    // The interface gets only clips 0 to 8, which leaves higher valid ids without a clip for the
    // test of silent ids.
    audio_->InterfaceClip = clips(9);
    audio_->CurrencyClip = clips(6);
    audio_->MapClip = clips(4);
    audio_->ResultClip = clips(6);
    audio_->WaterClip = clips(3);
    audio_->WhooshClip = clips(3);
    audio_->GasExpClip = NewClip();
    for (auto& group : audio_->exp_bomb_sounds) group.clip = clips(3);
    for (auto& group : audio_->put_bomb_sounds) group.clip = clips(3);
    for (auto& group : audio_->breaks_sounds) group.clip = clips(3);
    scene_->FinishBuild(root);
  }

  AudioClipId NewClip() {
    // 44100 mono samples at 44100 Hz make one second. The samples are the same each time; clips
    // are told apart by the id the device returns, not by their content.
    return device_->AddClip(AudioClip::FromSamples(std::vector<int16_t>(44100, 1000), 1, 44100));
  }

  void Frames(int count) {
    for (int i = 0; i < count; ++i) scene_->Frame(kFrame);
  }

  // Sounds started on the pool so far.
  int PoolPlays() const {
    int plays = 0;
    // The counts only add up over a test, so callers compare the sum before and after an action.
    for (AudioSource* source : audio_->sounds) plays += device_->player(source->playerId()).playCount;
    return plays;
  }
  const AudioPlayerState& Pool(int index) const {
    return device_->player(audio_->sounds[static_cast<size_t>(index)]->playerId());
  }
  const AudioPlayerState& Flat() const { return device_->player(audio_->sound->playerId()); }

  std::unique_ptr<Scene> scene_;
  AudioDevice* device_ = nullptr;
  AudioManager* audio_ = nullptr;
  HapticsManager* haptics_ = nullptr;
};

TEST_F(AudioManagerTest, CreationFindsTheFlatPlayerAndThePool) {
  EXPECT_EQ(AudioManager::Instance, audio_);
  ASSERT_NE(audio_->sound, nullptr);
  EXPECT_EQ(audio_->sound->kind(), AudioPlayerKind::flat);
  ASSERT_EQ(audio_->sounds.size(), static_cast<size_t>(kPool));
  ASSERT_EQ(audio_->sndTransforms.size(), static_cast<size_t>(kPool));
  for (AudioSource* source : audio_->sounds) EXPECT_EQ(source->kind(), AudioPlayerKind::positional);
  // Destroying the scene must also clear the static instance. After this line the fixture's raw
  // pointers may not be used.
  scene_.reset();
  EXPECT_EQ(AudioManager::Instance, nullptr);
}

// Throttled families: a call within 0.15 s of the last of its family is dropped; families
// do not share a timer.
TEST_F(AudioManagerTest, ThrottlesArePerFamilyAndDropRatherThanDelay) {
  enum class Family { explosion, breaks, gas };
  auto play = [&](Family family) {
    const glm::vec3 at(1.0f, 2.0f, 3.0f);
    switch (family) {
      case Family::explosion: audio_->PlayExplosion(at, 0); break;
      case Family::breaks: audio_->PlayBreaks(at, BreakSndType::brick); break;
      case Family::gas: audio_->PlayGasExplosion(at); break;
    }
  };
  struct Case {
    const char* name;
    Family first, second;
    int framesBetween;
    int sounds;
  };
  // At 60 frames a second the 0.15 s limit is 9 frames. The rows use 0, 6 and 12, clear of the
  // limit on both sides, so rounding of the frame time cannot change a result.
  const Case cases[] = {
      {"two explosions in one frame", Family::explosion, Family::explosion, 0, 1},
      {"two explosions 0.2 s apart", Family::explosion, Family::explosion, 12, 2},
      {"two explosions 0.1 s apart", Family::explosion, Family::explosion, 6, 1},
      {"a break and an explosion in one frame", Family::breaks, Family::explosion, 0, 2},
      {"two breaks in one frame", Family::breaks, Family::breaks, 0, 1},
      {"two breaks 0.2 s apart", Family::breaks, Family::breaks, 12, 2},
      {"two gas explosions in one frame", Family::gas, Family::gas, 0, 1},
      {"a gas explosion and a bomb's in one frame", Family::gas, Family::explosion, 0, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Frames(30);  // every family's last sound long past
    // Earlier rows have already played sounds, so each row counts from here.
    const int before = PoolPlays();
    play(c.first);
    Frames(c.framesBetween);
    play(c.second);
    EXPECT_EQ(PoolPlays() - before, c.sounds);
    Frames(30);  // a dropped call never turns up late
    EXPECT_EQ(PoolPlays() - before, c.sounds);
  }
}

TEST_F(AudioManagerTest, ThePoolIsUsedInTurnAndWraps) {
  // Put-bomb sounds are not throttled: each takes the next player, playing or not.
  for (int i = 0; i <= kPool; ++i) {
    audio_->PlayPutBomb(glm::vec3(10.0f * static_cast<float>(i), 0.0f, 0.0f), 1);
    EXPECT_EQ(audio_->soundID, (i + 1) % kPool);
  }
  EXPECT_EQ(Pool(0).playCount, 2) << "the player after the last is the first again";
  // The fifth sound was placed at x = 40, replacing the 0 of the first one.
  EXPECT_FLOAT_EQ(Pool(0).position.x, 10.0f * kPool) << "and it moved to the new place";
  for (int i = 1; i < kPool; ++i) {
    EXPECT_EQ(Pool(i).playCount, 1);
    EXPECT_FLOAT_EQ(Pool(i).position.x, 10.0f * static_cast<float>(i));
  }
  const auto& group = audio_->put_bomb_sounds[1].clip;
  for (int i = 0; i < kPool; ++i) {
    // The clip is picked from the group at random, so the check asks only that it belongs to group
    // 1, the one passed to the call.
    const int clip = Pool(i).clip.index;
    EXPECT_TRUE(std::any_of(group.begin(), group.end(), [&](AudioClipId id) { return id.index == clip; }))
        << "player " << i << " played a clip of another group";
  }
  // A throttled call that is dropped does not use up a player.
  audio_->PlayExplosion(glm::vec3(0.0f), 0);
  const int next = audio_->soundID;
  audio_->PlayExplosion(glm::vec3(0.0f), 0);
  EXPECT_EQ(audio_->soundID, next);
  audio_->IncreaseSndID();
  EXPECT_EQ(audio_->soundID, (next + 1) % kPool);
}

TEST_F(AudioManagerTest, FlatSoundsPlayTheirClips) {
  struct Case {
    const char* name;
    void (AudioManager::*play)();
    const std::vector<AudioClipId>* clips;
    // Positions within the clip list, not clip ids. A sound with several entries picks among them.
    std::set<size_t> allowed;
  };
  const Case cases[] = {
      {"coins added", &AudioManager::PlayCoinsAdd, &audio_->CurrencyClip, {0, 1}},
      {"coins spent", &AudioManager::PlayCoinsDeduct, &audio_->CurrencyClip, {2}},
      {"gems added", &AudioManager::PlayGemsAdd, &audio_->CurrencyClip, {3}},
      {"gems spent", &AudioManager::PlayGemsDeduct, &audio_->CurrencyClip, {4}},
      {"not enough", &AudioManager::PlayNoCurrency, &audio_->CurrencyClip, {5}},
      {"map opened", &AudioManager::PlayMapOpen, &audio_->MapClip, {0, 1}},
      {"map closed", &AudioManager::PlayMapClose, &audio_->MapClip, {2, 3}},
      {"success", &AudioManager::PlaySuccess, &audio_->ResultClip, {5}},
      {"success voice", &AudioManager::PlaySuccessVoice, &audio_->ResultClip, {3, 4}},
      {"failed", &AudioManager::PlayFailed, &audio_->ResultClip, {2}},
      {"failed voice", &AudioManager::PlayFailedVoice, &audio_->ResultClip, {0, 1}},
      {"whoosh", &AudioManager::PlayWhoosh, &audio_->WhooshClip, {0, 1, 2}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::set<size_t> heard;
    // Forty calls make it practically certain that each of two or three evenly drawn clips is
    // heard. No frame passes between them, so the rising play count also shows that flat sounds
    // are not throttled.
    for (int i = 0; i < 40; ++i) {
      const int before = Flat().playCount;
      (audio_->*c.play)();
      ASSERT_EQ(Flat().playCount, before + 1);
      const auto& clips = *c.clips;
      const auto it =
          std::find_if(clips.begin(), clips.end(), [&](AudioClipId id) { return id.index == Flat().clip.index; });
      // The search result has to be valid before the next line turns it into a position by
      // subtraction.
      ASSERT_NE(it, clips.end());
      heard.insert(static_cast<size_t>(it - clips.begin()));
    }
    // Comparing whole sets fails both for a clip outside the choice and for one that was not
    // heard.
    EXPECT_EQ(heard, c.allowed) << "every clip of the choice, and only those";
  }
  EXPECT_EQ(PoolPlays(), 0) << "flat sounds never take a positional player";
}

TEST_F(AudioManagerTest, InterfaceSoundsTapFirstAndIgnoreUnknownIds) {
  audio_->PlayInterface(3);
  EXPECT_EQ(Flat().clip.index, audio_->InterfaceClip[3].index);
  EXPECT_EQ(haptics_->lightPulses, 1);
  const int plays = Flat().playCount;
  // These are the ids just below and just above the valid range; they give neither a sound nor a
  // pulse.
  audio_->PlayInterface(-1);
  audio_->PlayInterface(AudioManager::kInterfaceSoundCount);
  EXPECT_EQ(Flat().playCount, plays);
  EXPECT_EQ(haptics_->lightPulses, 1);
  // An id with no clip in the content is silent, never a crash.
  audio_->PlayInterface(12);
  EXPECT_EQ(audio_->interfacePlays[12], 1);
}

TEST_F(AudioManagerTest, MasterVolumeZeroMutesEffectsWhileMusicPlaysOn) {
  // The process id in the name keeps test runs going on at the same time out of each other's
  // files.
  const fs::path dir = fs::temp_directory_path() / ("td-audio-manager-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  // Two interleaved channels of 44100 samples each, one second of stereo.
  const std::vector<int16_t> tone(44100 * 2, 2000);
  std::vector<MusicTrackId> tracks;
  for (int i = 0; i < 2; ++i) {
    const std::string path = (dir / ("song" + std::to_string(i) + ".wav")).string();
    ASSERT_TRUE(WavFile::Write(path, tone.data(), static_cast<int64_t>(tone.size()), 2, 44100));
    tracks.push_back(device_->LoadMusic(path));
  }
  Node& musicNode = scene_->CreateNode("MusicManager");
  scene_->BeginBuild();
  MusicManager::BuildPlayers(musicNode);
  MusicManager& music = musicNode.AddComponent<MusicManager>();
  // The track list is set before the build is finished, so it is in place when the music manager
  // starts.
  music.musicList = tracks;
  scene_->FinishBuild(musicNode);
  Frames(120);  // the first track faded in

  g_volumeSound = 0.0f;
  // The manager is told to read the volume again; changing the global alone does not announce
  // itself.
  audio_->RefreshSoundVolume();
  audio_->PlayExplosion(glm::vec3(0.0f), 0);
  audio_->PlayCoinsAdd();
  // Player 0 is the right one to look at, because the explosion above is the first sound on a
  // fresh pool.
  EXPECT_EQ(device_->EffectiveGain(audio_->sounds[0]->playerId()), 0.0f);
  EXPECT_EQ(device_->EffectiveGain(audio_->sound->playerId()), 0.0f);
  // Two seconds have passed and the tracks last one, so the current player is looked up by its
  // index and not assumed to be the first.
  const AudioSource* playing = music.music[static_cast<size_t>(music.musicSourceCurID)];
  EXPECT_TRUE(playing->isPlaying());
  EXPECT_FLOAT_EQ(device_->EffectiveGain(playing->playerId()), 1.0f) << "music keeps its own volume";

  g_volumeSound = 0.5f;
  audio_->RefreshSoundVolume();
  // No new sound is started here: the refresh alone has to bring the player back from silence to
  // half volume.
  EXPECT_FLOAT_EQ(device_->EffectiveGain(audio_->sound->playerId()), 0.5f);
  EXPECT_FLOAT_EQ(device_->EffectiveGain(playing->playerId()), 1.0f);
  fs::remove_all(dir);
}

TEST(AudioManagerClips, LoadedFromTheSoundIndexByGroup) {
  const fs::path dir = fs::temp_directory_path() / ("td-audio-index-" + std::to_string(::getpid()));
  fs::create_directories(dir / "Sounds");
  const std::vector<int16_t> tone(4410, 3000);
  nlohmann::json groups;
  auto add = [&](const std::string& group, int count) {
    for (int i = 0; i < count; ++i) {
      const std::string file = "Sounds/" + group + std::to_string(i) + ".wav";
      ASSERT_TRUE(WavFile::Write((dir / file).string(), tone.data(), static_cast<int64_t>(tone.size()), 1, 44100));
      // Indexing a missing key creates a null value, and push_back turns that into an array, so a
      // group needs no setup before its first file.
      groups[group].push_back(file);
    }
  };
  add("interface", 9);
  add("currency", 6);
  // The part after the dot selects the entry: black explosions go to index 1 of the bomb sounds,
  // wood breaks to the wood entry.
  add("explosion.black", 3);
  add("break.wood", 2);
  add("gas", 1);
  // The unnamed stream is closed at the end of this statement, so the index is completely written
  // before it is loaded below.
  std::ofstream(dir / "Sounds/index.json") << nlohmann::json{{"groups", groups}}.dump();

  Scene scene;
  AudioDevice& device = scene.AddSystem(std::make_unique<AudioSystem>(std::make_unique<SilentAudioDevice>())).device();
  Node& root = scene.CreateNode("AudioManager");
  AudioManager::BuildPlayers(root, 2);
  AudioManager& audio = root.AddComponent<AudioManager>();
  std::optional<SoundIndex> index = SoundIndex::Load(dir.string());
  ASSERT_TRUE(index);
  // Capturing starts right before the clips are loaded, so the warnings counted below come from
  // that step.
  LogCapture log;
  audio.LoadClips(*index);
  EXPECT_EQ(audio.InterfaceClip.size(), 9u);
  EXPECT_EQ(audio.CurrencyClip.size(), 6u);
  EXPECT_EQ(audio.exp_bomb_sounds[1].clip.size(), 3u);
  // The index names no explosion group besides black, so entry 0 must stay empty and not borrow
  // clips from its neighbour.
  EXPECT_TRUE(audio.exp_bomb_sounds[0].clip.empty());
  EXPECT_EQ(audio.breaks_sounds[static_cast<size_t>(BreakSndType::wood)].clip.size(), 2u);
  EXPECT_TRUE(audio.GasExpClip.valid());
  // The file holds 4410 samples at 44100 Hz, 0.1 s; the lower limit of 0.09 leaves room for
  // rounding.
  EXPECT_GT(device.ClipLength(audio.GasExpClip), 0.09f);
  EXPECT_GE(log.Count(LogLevel::warning, "\"map\""), 1) << "a missing group is named";
  // Groups without clips play nothing and do not fail.
  audio.PlayMapOpen();
  // Group 0 exists but has no clips, while 99 is beyond the bomb kinds; both calls have to return
  // quietly.
  audio.PlayExplosion(glm::vec3(0.0f), 0);
  audio.PlayExplosion(glm::vec3(0.0f), 99);
  fs::remove_all(dir);
}

}  // namespace
}  // namespace td
