// Music: the shuffle across rounds, the cross-fade, the low-pass sweeps, and the music
// volume pausing and resuming, on a game scene with the silent audio back end.
#include <gtest/gtest.h>

#include <filesystem>

#include "media/MusicManager.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/AudioSystem.h"
#include "platform/audio/SilentAudioDevice.h"
#include "platform/audio/WavFile.h"
#include "platform/scene/Scene.h"
#include "support/LogCapture.h"

namespace td {
namespace {

namespace fs = std::filesystem;

// Make builds a scene over the silent device and gives the manager a list of short silent tracks
// and a volume function that reads this global. A test then changes the global and calls
// RefreshMusicVolume, asks for NewMusic or a low-pass sweep, and lets the scene run through Steps.
// Results are mostly read from the device's players, so they show what reached the audio side and
// not just the manager's own fields. The global outlives each scene, which is why SetUp puts it
// back to 1.
float g_volumeMusic = 1.0f;
float VolumeMusic() { return g_volumeMusic; }

constexpr float kStep = 1.0f / 60.0f;  // one frame is one physics step

class MusicManagerTest : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    // The process id in the name keeps test programs running at the same time from deleting each
    // other's tracks.
    dir_ = fs::temp_directory_path() / ("td-music-" + std::to_string(::getpid()));
    fs::create_directories(dir_);
    // 4410 frames in two channels make a tenth of a second at 44100 Hz.
    const std::vector<int16_t> silence(4410 * 2, 0);
    for (int i = 0; i < 5; ++i) {
      const std::string path = (dir_ / ("track" + std::to_string(i) + ".wav")).string();
      ASSERT_TRUE(WavFile::Write(path, silence.data(), static_cast<int64_t>(silence.size()), 2, 44100));
    }
  }
  static void TearDownTestSuite() { fs::remove_all(dir_); }
  void SetUp() override { g_volumeMusic = 1.0f; }

  // A game scene with the music manager, TRACKS tracks and seed SEED.
  MusicManager& Make(int tracks, uint64_t seed = 1) {
    // A manager from an earlier call dies here with its scene, so a reference to it must not be
    // used after calling Make again.
    scene_.reset();  // one scene at a time
    scene_ = std::make_unique<Scene>(SceneConfig{.seed = seed});
    device_ = &scene_->AddSystem(std::make_unique<AudioSystem>(std::make_unique<SilentAudioDevice>())).device();
    std::vector<MusicTrackId> list;
    for (int i = 0; i < tracks; ++i)
      list.push_back(device_->LoadMusic((dir_ / ("track" + std::to_string(i) + ".wav")).string()));
    Node& root = scene_->CreateNode("MusicManager");
    scene_->BeginBuild();
    MusicManager::BuildPlayers(root);
    MusicManager& manager = root.AddComponent<MusicManager>();
    // The list and the volume source must be in place before FinishBuild, since the first track is
    // already chosen and its fade begun when Make returns.
    manager.musicList = list;
    manager.volumeSource = &VolumeMusic;
    scene_->FinishBuild(root);
    return manager;
  }

  void Steps(int count) {
    for (int i = 0; i < count; ++i) scene_->Frame(kStep);
  }

  const AudioPlayerState& Player(const MusicManager& manager, int index) {
    return device_->player(manager.music[static_cast<size_t>(index)]->playerId());
  }
  int PlayingTrack(const MusicManager& manager, int index) { return Player(manager, index).track.index; }

  static fs::path dir_;
  std::unique_ptr<Scene> scene_;
  AudioDevice* device_ = nullptr;
};

fs::path MusicManagerTest::dir_;

TEST_F(MusicManagerTest, ShuffleNeverRepeatsWithinARoundNorAcrossRounds) {
  constexpr int kTracks = 4;
  for (uint64_t seed = 1; seed <= 40; ++seed) {
    MusicManager& manager = Make(kTracks, seed);
    ASSERT_EQ(MusicManager::Instance, &manager);
    // The track chosen at creation is marked played and never heard in the first round.
    int unheard = -1;
    for (int t = 0; t < kTracks; ++t) {
      // Two tracks are marked once the build ends, the one set aside and the one now coming in;
      // the marked track that is not current is the one set aside.
      if (manager.isUsedMusic[static_cast<size_t>(t)] && t != manager.currentTrackID) unheard = t;
    }
    ASSERT_NE(unheard, -1) << "seed " << seed;
    std::vector<int> heard = {manager.currentTrackID};
    EXPECT_EQ(PlayingTrack(manager, manager.musicSourceNextID), manager.currentTrackID);
    for (int change = 0; change < 20; ++change) {
      Steps(3);  // a change can come mid-fade, too
      manager.NewMusic();
      heard.push_back(manager.currentTrackID);
    }
    // Every round plays the tracks not yet played, so each group of kTracks - 1 heard tracks
    // is all different; it excludes the unheard one first, then the one that ended the last round.
    int excluded = unheard;
    // With four tracks a round is three long. The first track and 20 changes make 21 entries,
    // hence seven full rounds, starting at 0, 3, 6 and so on.
    for (size_t round = 0; round + kTracks - 1 <= heard.size(); round += kTracks - 1) {
      std::vector<bool> seen(kTracks, false);
      for (size_t i = round; i < round + kTracks - 1; ++i) {
        const int track = heard[i];
        EXPECT_FALSE(seen[static_cast<size_t>(track)]) << "seed " << seed << ": track " << track << " twice in a round";
        EXPECT_NE(track, excluded) << "seed " << seed << " at change " << i;
        seen[static_cast<size_t>(track)] = true;
      }
      // The last track of this round is barred from the next: after the round at 0 to 2, heard[2]
      // may not appear at 3 to 5.
      excluded = heard[round + kTracks - 2];
    }
    for (size_t i = 1; i < heard.size(); ++i) EXPECT_NE(heard[i], heard[i - 1]) << "seed " << seed;
  }
}

TEST_F(MusicManagerTest, CrossFadeTakesAHundredStepsAndSwapsThePlayers) {
  MusicManager& manager = Make(4);
  EXPECT_TRUE(manager.newMusic);
  // A step moves the fade by 0.01, so 99 steps leave it just short of done and the hundredth ends
  // it.
  Steps(99);
  EXPECT_TRUE(manager.newMusic);
  Steps(1);
  EXPECT_FALSE(manager.newMusic);
  // The opening fade brought in player 1, so the next one below comes in on player 0.
  EXPECT_EQ(manager.musicSourceCurID, 1);
  EXPECT_EQ(manager.musicSourceNextID, 0);
  EXPECT_FLOAT_EQ(Player(manager, 1).volume, 1.0f);

  const int first = manager.currentTrackID;
  manager.NewMusic();
  Steps(50);
  // Fifty steps of 0.01 put both players at 0.5; the tolerance allows for being one step off.
  EXPECT_NEAR(Player(manager, 0).volume, 0.5f, 0.011f);  // incoming
  EXPECT_NEAR(Player(manager, 1).volume, 0.5f, 0.011f);  // outgoing
  EXPECT_TRUE(device_->IsPlaying(manager.music[0]->playerId()));
  EXPECT_TRUE(device_->IsPlaying(manager.music[1]->playerId()));
  Steps(50);
  EXPECT_FALSE(device_->IsPlaying(manager.music[1]->playerId())) << "the outgoing player is stopped";
  EXPECT_EQ(PlayingTrack(manager, 0), manager.currentTrackID);
  EXPECT_NE(manager.currentTrackID, first);
  EXPECT_EQ(manager.musicSourceCurID, 0);
}

TEST_F(MusicManagerTest, MusicVolumeZeroDuringAFadePausesBothAndTheFadeGoesOn) {
  MusicManager& manager = Make(4);
  Steps(100);
  manager.NewMusic();
  Steps(30);
  // Both fade values are kept so that the checks after the pause can demand exact equality: a
  // disabled manager must not have touched them.
  const float up = manager.changeUp;
  const float down = manager.changeDown;
  g_volumeMusic = 0.0f;
  manager.RefreshMusicVolume();
  EXPECT_FALSE(manager.enabled());
  for (int i = 0; i < 2; ++i) {
    EXPECT_TRUE(Player(manager, i).paused) << "player " << i;
    EXPECT_FALSE(device_->IsPlaying(manager.music[static_cast<size_t>(i)]->playerId()));
  }
  Steps(200);  // disabled: the fade does not move
  EXPECT_EQ(manager.changeUp, up);
  EXPECT_EQ(manager.changeDown, down);
  EXPECT_TRUE(manager.newMusic);

  g_volumeMusic = 1.0f;
  manager.RefreshMusicVolume();
  EXPECT_TRUE(manager.enabled());
  // Both players have to resume, because the fade was still under way and the outgoing track is
  // still to be heard.
  EXPECT_TRUE(device_->IsPlaying(manager.music[0]->playerId()));
  EXPECT_TRUE(device_->IsPlaying(manager.music[1]->playerId()));
  EXPECT_NEAR(Player(manager, 0).volume, up, 1e-6f) << "back at the fade's volume, not at full";
  Steps(1);
  EXPECT_NEAR(manager.changeUp, up + 0.01f, 1e-5f);
  Steps(69);
  EXPECT_FALSE(manager.newMusic) << "30 + 70 steps finish the fade";
}

TEST_F(MusicManagerTest, NewMusicWhileSilencedStaysPausedUntilTheVolumeReturns) {
  MusicManager& manager = Make(3);
  Steps(100);
  g_volumeMusic = 0.0f;
  manager.RefreshMusicVolume();
  manager.NewMusic();
  EXPECT_FALSE(device_->IsPlaying(manager.music[static_cast<size_t>(manager.musicSourceNextID)]->playerId()));
  g_volumeMusic = 0.6f;
  manager.RefreshMusicVolume();
  Steps(100);
  EXPECT_FALSE(manager.newMusic);
  // The finished fade is scaled by the volume setting, so the player ends at 1 * 0.6.
  EXPECT_NEAR(Player(manager, manager.musicSourceCurID).volume, 0.6f, 1e-5f);
}

TEST_F(MusicManagerTest, MasterVolumeZeroLeavesMusicPlaying) {
  MusicManager& manager = Make(4);
  Steps(100);
  device_->SetMasterVolume(0.0f);
  const AudioPlayerId current = manager.music[static_cast<size_t>(manager.musicSourceCurID)]->playerId();
  EXPECT_TRUE(device_->IsPlaying(current));
  EXPECT_FLOAT_EQ(device_->EffectiveGain(current), 1.0f);
  // The flat player is the control: its gain of 0 shows that the master volume took effect, while
  // the music's gain stayed at 1.
  const AudioPlayerId effects = device_->CreatePlayer(AudioPlayerKind::flat);
  EXPECT_EQ(device_->EffectiveGain(effects), 0.0f);
}

TEST_F(MusicManagerTest, LowPassStartsClosedOpensAndClosesAlongItsCurves) {
  MusicManager& manager = Make(2);
  EXPECT_EQ(Player(manager, 0).cutoffHz, 500.0f);
  EXPECT_EQ(Player(manager, 1).cutoffHz, 500.0f);

  // Opening: 1 / 0.015 = 67 steps to fully open, rising all the way.
  manager.offLowPass = true;
  manager.onLowPass = false;
  float last = 500.0f;
  int steps = 0;
  while (manager.offLowPass && steps < 200) {
    Steps(1);
    ++steps;
    const float cutoff = Player(manager, 0).cutoffHz;
    EXPECT_GT(cutoff, last);
    last = cutoff;
  }
  EXPECT_EQ(steps, 67);
  EXPECT_FLOAT_EQ(Player(manager, 1).cutoffHz, 16000.0f);

  // Closing: 100 steps down to 500 Hz, falling all the way; halfway it is well below the
  // linear midpoint (an even sweep to the ear).
  manager.LowPassMusic(true);
  EXPECT_FALSE(manager.offLowPass);
  Steps(50);
  // The linear midpoint of 500 and 16000 is 8250, the geometric one the square root of 500 *
  // 16000, about 2828. The bounds of 1500 and 4000 admit the second and rule out the first.
  EXPECT_LT(Player(manager, 0).cutoffHz, 4000.0f);
  EXPECT_GT(Player(manager, 0).cutoffHz, 1500.0f);
  Steps(50);
  EXPECT_FALSE(manager.onLowPass);
  EXPECT_FLOAT_EQ(Player(manager, 0).cutoffHz, 500.0f);

  // Opening again from half-closed picks up where the filter is.
  manager.LowPassMusic(false);
  Steps(10);
  // The filter had closed completely, so ten steps of 0.015 bring it from 0 to 0.15.
  EXPECT_NEAR(manager.changeLowPass, 0.15f, 1e-4f);
}

TEST_F(MusicManagerTest, TooFewTracksDoNotHang) {
  LogCapture log;
  MusicManager& one = Make(1);
  EXPECT_EQ(one.currentTrackID, 0);
  // With a single track there is no other to pick, so the choice has to end by taking track 0
  // again.
  one.NewMusic();
  EXPECT_EQ(PlayingTrack(one, one.musicSourceNextID), 0);
  EXPECT_GE(log.Count(LogLevel::warning, "at least 2"), 1);

  MusicManager& none = Make(0);
  // With an empty list, neither the request nor the steps after it may leave a fade pending.
  none.NewMusic();
  Steps(10);
  EXPECT_FALSE(none.newMusic);
}

TEST_F(MusicManagerTest, InstanceIsClearedWithTheScene) {
  Make(2);
  EXPECT_NE(MusicManager::Instance, nullptr);
  scene_.reset();
  EXPECT_EQ(MusicManager::Instance, nullptr);
}

}  // namespace
}  // namespace td
