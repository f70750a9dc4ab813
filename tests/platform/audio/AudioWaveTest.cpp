// Sound rendered through OpenAL Soft's wave writer into a real WAV file: what the game
// mixes is heard, the master volume silences effects while music keeps playing, and a
// closed low-pass takes the highs out of the streamed music.
// Its own binary: OpenAL Soft reads its configuration once a process.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "AudioTestSignals.h"
#include "platform/audio/AudioSystem.h"
#include "platform/audio/WavFile.h"

namespace td {
namespace {

namespace fs = std::filesystem;

constexpr double kMusicHz = 1000.0;
constexpr double kEffectHz = 440.0;
constexpr double kMuffledHz = 6000.0;  // a second track, played through a closed filter

TEST(AudioWaveTest, MixedSoundReachesTheFileMasterVolumeSparesMusicAndTheLowPassMuffles) {
  const fs::path dir = fs::temp_directory_path() / ("td-audio-wave-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  const std::string wave = (dir / "mix.wav").string();
  const std::string musicFile = (dir / "music.wav").string();
  const std::vector<int16_t> musicTone = test::Tone(kMusicHz, 0.5, 44100, 0.5, 2);
  ASSERT_TRUE(WavFile::Write(musicFile, musicTone.data(), static_cast<int64_t>(musicTone.size()), 2, 44100));
  const std::string highFile = (dir / "high.wav").string();
  const std::vector<int16_t> highTone = test::Tone(kMuffledHz, 0.5, 44100, 0.5, 2);
  ASSERT_TRUE(WavFile::Write(highFile, highTone.data(), static_cast<int64_t>(highTone.size()), 2, 44100));
  {
    std::unique_ptr<AudioDevice> device = AudioSystem::CreateDevice({.headless = true, .waveFile = wave});
    ASSERT_STREQ(device->backendName(), "wave");
    const AudioClipId effect = device->AddClip(AudioClip::FromSamples(test::Tone(kEffectHz, 1.0), 1, 44100));
    const MusicTrackId track = device->LoadMusic(musicFile);
    const AudioPlayerId ui = device->CreatePlayer(AudioPlayerKind::flat);
    const AudioPlayerId music = device->CreatePlayer(AudioPlayerKind::music);
    device->SetIgnoreMasterVolume(music, true);
    const AudioPlayerId muffled = device->CreatePlayer(AudioPlayerKind::music);
    device->SetIgnoreMasterVolume(muffled, true);
    device->SetLowPassCutoff(muffled, 500.0f);

    device->SetMasterVolume(0.0f);
    device->PlayMusic(music, track);  // a half-second track looped: the stream wraps
    device->PlayOneShot(ui, effect);
    device->PlayMusic(muffled, device->LoadMusic(highFile));
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(900);
    while (std::chrono::steady_clock::now() < until) {
      device->Update(0.01f);
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_TRUE(device->IsPlaying(music));
    EXPECT_TRUE(device->IsPlaying(muffled));
  }  // closing the device finishes the file

  std::optional<AudioClip> recorded = AudioClip::Load(wave);
  ASSERT_TRUE(recorded);
  ASSERT_EQ(recorded->channels(), 2);
  EXPECT_GT(recorded->length(), 0.5f);
  const std::vector<int16_t>& samples = recorded->samples();
  EXPECT_GT(test::Rms(samples, 2, 0), 0.05) << "the recording is silent";
  const double music = test::ToneLevel(samples, kMusicHz, recorded->sampleRate(), 2, 0);
  const double effect = test::ToneLevel(samples, kEffectHz, recorded->sampleRate(), 2, 0);
  EXPECT_GT(music, 0.1);
  EXPECT_LT(effect, music * 0.01) << "an effect was heard at master volume 0";
  // A 500 Hz second-order low-pass takes a 6 kHz tone down by about 43 dB.
  const double high = test::ToneLevel(samples, kMuffledHz, recorded->sampleRate(), 2, 0);
  EXPECT_LT(high, music * 0.02) << "the closed low-pass let the highs through";
  fs::remove_all(dir);
}

}  // namespace
}  // namespace td
