// A machine with no usable sound device: the game plays silently, with one warning.
// Its own binary: OpenAL Soft reads its driver list once a process.
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/audio/AudioSystem.h"
#include "support/LogCapture.h"

namespace td {
namespace {

TEST(AudioNoDeviceTest, NoSoundDevicePlaysSilentlyWithOneWarning) {
  setenv("ALSOFT_DRIVERS", "no-such-driver", 1);  // no back end OpenAL Soft knows: nothing opens
  LogCapture log;
  std::unique_ptr<AudioDevice> device = AudioSystem::CreateDevice({.headless = false, .waveFile = {}});
  ASSERT_NE(device, nullptr);
  EXPECT_STREQ(device->backendName(), "silent");
  EXPECT_EQ(log.Count(LogLevel::warning), 1);
  EXPECT_EQ(log.Count(LogLevel::warning, "playing silently"), 1);
  // And it still plays, silently, keeping its state.
  const AudioPlayerId player = device->CreatePlayer(AudioPlayerKind::flat);
  device->PlayOneShot(player, device->AddClip(AudioClip::FromSamples(std::vector<int16_t>(4410, 100), 1, 44100)));
  EXPECT_TRUE(device->IsPlaying(player));
}

}  // namespace
}  // namespace td
