// The audio device's state, as the silent back end keeps it: master volume and the players
// exempt from it, one-shot lifetimes, pause and resume, and handles that do not exist.
#include <gtest/gtest.h>

#include "AudioTestSignals.h"
#include "platform/audio/AudioListener.h"
#include "platform/audio/AudioLowPassFilter.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/AudioSystem.h"
#include "platform/audio/SilentAudioDevice.h"
#include "platform/scene/Scene.h"
#include "support/LogCapture.h"

namespace td {
namespace {

// Checks the silent device's bookkeeping: gains, playing state and positions, with no sound
// needed. Clips, tracks and players are reached through ids, and time passes only when a test
// calls Update or, in the last test, runs scene frames through AudioSystem and its components.
// This half-second mono clip is the shared material, and its length decides when the one-shots are
// expected to end.
AudioClip HalfSecondTone() { return AudioClip::FromSamples(test::Tone(440.0, 0.5), 1, 44100); }

TEST(AudioDeviceTest, MasterVolumeScalesPlayersThatDoNotIgnoreIt) {
  SilentAudioDevice device;
  const AudioPlayerId world = device.CreatePlayer(AudioPlayerKind::positional);
  const AudioPlayerId ui = device.CreatePlayer(AudioPlayerKind::flat);
  const AudioPlayerId music = device.CreatePlayer(AudioPlayerKind::music);
  device.SetIgnoreMasterVolume(music, true);
  device.SetVolume(ui, 0.5f);
  device.SetVolume(music, 0.8f);

  // Master volume multiplies each player's own volume, except for the exempt music player, which
  // keeps its 0.8.
  device.SetMasterVolume(0.0f);
  EXPECT_EQ(device.EffectiveGain(world), 0.0f);
  EXPECT_EQ(device.EffectiveGain(ui), 0.0f);
  EXPECT_FLOAT_EQ(device.EffectiveGain(music), 0.8f);

  // The players' own volumes survived the zero: ui comes back as 0.5 * 0.5 = 0.25.
  device.SetMasterVolume(0.5f);
  EXPECT_FLOAT_EQ(device.EffectiveGain(world), 0.5f);
  EXPECT_FLOAT_EQ(device.EffectiveGain(ui), 0.25f);
  EXPECT_FLOAT_EQ(device.EffectiveGain(music), 0.8f);

  device.SetMasterVolume(7.0f);  // clamped
  EXPECT_FLOAT_EQ(device.EffectiveGain(world), 1.0f);
}

TEST(AudioDeviceTest, OneShotsEndAfterTheirClipAndPausingHoldsThem) {
  SilentAudioDevice device;
  const AudioClipId clip = device.AddClip(HalfSecondTone());
  const AudioPlayerId player = device.CreatePlayer(AudioPlayerKind::positional);
  EXPECT_FALSE(device.IsPlaying(player));
  device.PlayOneShot(player, clip);
  EXPECT_TRUE(device.IsPlaying(player));
  // Leaves 0.2 s of the half-second clip to play.
  device.Update(0.3f);
  device.Pause(player);
  // A paused player reports that it is not playing, just as a finished one does; only the Resume
  // below shows that the clip was held.
  EXPECT_FALSE(device.IsPlaying(player));
  device.Update(5.0f);  // paused: no time passes for it
  device.Resume(player);
  EXPECT_TRUE(device.IsPlaying(player));
  // 0.25 s is more than the 0.2 s left, so the clip ends.
  device.Update(0.25f);
  EXPECT_FALSE(device.IsPlaying(player));
  // Counts starts, so resuming adds nothing.
  EXPECT_EQ(device.player(player).playCount, 1);
}

TEST(AudioDeviceTest, MissingClipsAndHandlesAreSilenceNotCrashes) {
  SilentAudioDevice device;
  LogCapture log;
  const AudioClipId missing = device.LoadClip("/nonexistent/Sounds/boom.wav");
  EXPECT_FALSE(missing.valid());
  EXPECT_EQ(log.Count(LogLevel::warning, "/nonexistent/Sounds/boom.wav"), 1);
  EXPECT_FALSE(device.LoadMusic("/nonexistent/Sounds/Music/track.wav").valid());

  const AudioPlayerId player = device.CreatePlayer(AudioPlayerKind::flat);
  // Four requests with bad ids: a clip that failed to load, a default player id, a track that was
  // never loaded and a player that was never created. None may start the real player or raise its
  // count.
  device.PlayOneShot(player, missing);
  device.PlayOneShot(AudioPlayerId{}, device.AddClip(HalfSecondTone()));
  device.PlayMusic(player, MusicTrackId{3});
  device.SetVolume(AudioPlayerId{99}, 1.0f);
  EXPECT_FALSE(device.IsPlaying(player));
  EXPECT_EQ(device.player(player).playCount, 0);

  while (device.playerCount() < AudioDevice::kMaxPlayers) device.CreatePlayer(AudioPlayerKind::flat);
  // The loop above filled every slot up to kMaxPlayers, counting the player made earlier. One more
  // gets an invalid id and a single warning.
  EXPECT_FALSE(device.CreatePlayer(AudioPlayerKind::flat).valid());
  EXPECT_EQ(log.Count(LogLevel::warning, "players"), 1);
}

TEST(AudioDeviceTest, SourcesFollowTheirNodesAndFiltersSetTheMusicCutoff) {
  Scene scene;
  // Headless with no wave file selects the silent back end, so the test does not depend on sound
  // hardware.
  AudioSystem& audio =
      scene.AddSystem(std::make_unique<AudioSystem>(AudioSystem::CreateDevice({.headless = true, .waveFile = {}})));
  EXPECT_STREQ(audio.device().backendName(), "silent");
  const AudioClipId clip = audio.device().AddClip(HalfSecondTone());

  Node& emitter = scene.CreateNode("emitter");
  AudioSource& source = emitter.AddComponent<AudioSource>(AudioPlayerKind::positional);
  emitter.SetPosition({10.0f, 2.0f, -4.0f});
  source.PlayOneShot(clip);  // placed before it plays, not a frame later
  // No frame has run yet, so the position cannot have come from a per-frame update.
  EXPECT_EQ(audio.device().player(source.playerId()).position, glm::vec3(10.0f, 2.0f, -4.0f));
  EXPECT_TRUE(source.isPlaying());

  Node& musicNode = scene.CreateNode("music");
  AudioSource& music = musicNode.AddComponent<AudioSource>(AudioPlayerKind::music);
  AudioLowPassFilter& filter = musicNode.AddComponent<AudioLowPassFilter>();
  // Reaches the player of the source on the same node at once, without waiting for a frame.
  filter.SetCutoffFrequency(500.0f);
  EXPECT_EQ(audio.device().player(music.playerId()).cutoffHz, 500.0f);

  Node& camera = scene.CreateNode("camera");
  camera.AddComponent<AudioListener>();
  camera.SetPosition({1.0f, 50.0f, 3.0f});
  // Frames drive both results below: the listener takes the camera's position, and 40 / 60 s
  // outlasts the clip.
  for (int i = 0; i < 40; ++i) scene.Frame(1.0f / 60.0f);
  EXPECT_EQ(audio.device().listenerPosition(), glm::vec3(1.0f, 50.0f, 3.0f));
  EXPECT_FALSE(source.isPlaying());  // 0.67 s of frames: the half-second clip is over
}

}  // namespace
}  // namespace td
