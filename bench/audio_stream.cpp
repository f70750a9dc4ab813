// audio_stream: the sound a busy round makes. 24 positional players taking 20 one-shots a
// second in turn, an interface player, and two music tracks streaming through the low-pass
// with the cutoff swept every frame, on OpenAL Soft (the null driver under run-bench).
// Frames are paced at 60 a second. Prints time per frame of the audio work and heap allocations per frame after a
// warm-up, and the low-pass's cost per second of stereo music.
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <thread>
#include <vector>

#include "platform/audio/AudioSystem.h"
#include "platform/audio/Biquad.h"
#include "platform/audio/WavFile.h"
#include "platform/system/CountingAllocator.h"
#include "support/FrameTimes.h"

namespace {

constexpr int kRate = 44100;
constexpr int kPositional = 24;
constexpr int kWarmupFrames = 60;
constexpr int kFrames = 300;  // paced to the clock: the mixer plays, and streams drain, in real time
constexpr float kFrame = 1.0f / 60.0f;

std::vector<int16_t> Tone(double hz, double seconds, int channels) {
  const int frames = static_cast<int>(seconds * kRate);
  std::vector<int16_t> samples(static_cast<size_t>(frames * channels));
  for (int i = 0; i < frames; ++i) {
    const auto v = static_cast<int16_t>(12000.0 * std::sin(6.283185307 * hz * i / kRate));
    for (int c = 0; c < channels; ++c) samples[static_cast<size_t>(i * channels + c)] = v;
  }
  return samples;
}

}  // namespace

int main() {
  namespace fs = std::filesystem;
  const fs::path dir = fs::temp_directory_path() / "td-bench-audio";
  fs::create_directories(dir);
  const std::vector<int16_t> song = Tone(330.0, 8.0, 2);
  const std::string songA = (dir / "a.wav").string();
  const std::string songB = (dir / "b.wav").string();
  td::WavFile::Write(songA, song.data(), static_cast<int64_t>(song.size()), 2, kRate);
  td::WavFile::Write(songB, song.data(), static_cast<int64_t>(song.size()), 2, kRate);

  std::unique_ptr<td::AudioDevice> device = td::AudioSystem::CreateDevice({.headless = false, .waveFile = {}});
  const td::AudioClipId clip = device->AddClip(td::AudioClip::FromSamples(Tone(220.0, 0.8, 1), 1, kRate));
  std::vector<td::AudioPlayerId> pool;
  for (int i = 0; i < kPositional; ++i) pool.push_back(device->CreatePlayer(td::AudioPlayerKind::positional));
  const td::AudioPlayerId ui = device->CreatePlayer(td::AudioPlayerKind::flat);
  const td::AudioPlayerId music[2] = {device->CreatePlayer(td::AudioPlayerKind::music),
                                      device->CreatePlayer(td::AudioPlayerKind::music)};
  device->PlayMusic(music[0], device->LoadMusic(songA));
  device->PlayMusic(music[1], device->LoadMusic(songB));

  int next = 0;
  td::bench::FrameTimes times(kFrames);
  uint64_t allocsBefore = 0;
  auto due = std::chrono::steady_clock::now();
  for (int frame = 0; frame < kWarmupFrames + kFrames; ++frame) {
    due += std::chrono::microseconds(16667);
    std::this_thread::sleep_until(due);
    if (frame == kWarmupFrames) allocsBefore = td::allocations::Count();
    const auto start = td::bench::Clock::now();
    if (frame % 3 == 0) {
      device->SetPosition(pool[static_cast<size_t>(next)], glm::vec3(static_cast<float>(next * 10 - 120), 5.0f, 80.0f));
      device->PlayOneShot(pool[static_cast<size_t>(next)], clip);
      next = (next + 1) % kPositional;
    }
    if (frame % 30 == 0) device->PlayOneShot(ui, clip);
    const float sweep = 0.5f + 0.5f * std::sin(static_cast<float>(frame) * 0.05f);
    for (const td::AudioPlayerId player : music) device->SetLowPassCutoff(player, 500.0f + 15500.0f * sweep);
    device->Update(kFrame);
    if (frame >= kWarmupFrames) times.Add(td::bench::MillisecondsSince(start));
  }
  const uint64_t allocs = td::allocations::Count() - allocsBefore;
  const td::bench::TimingSummary frameMs = times.Summary();
  std::printf("backend=%s positional=%d music_streams=2 frames=%d\n", device->backendName(), kPositional, kFrames);
  std::printf("audio_ms_per_frame mean=%.4f p50=%.4f p99=%.4f max=%.4f\n", frameMs.mean, frameMs.median, frameMs.p99,
              frameMs.worst);
  std::printf("allocations_per_frame=%.3f\n", static_cast<double>(allocs) / kFrames);

  // The low-pass alone: one second of stereo music, many times.
  std::vector<int16_t> second = Tone(1000.0, 1.0, 2);
  td::Biquad filter;
  filter.SetLowPass(2000.0f, kRate);
  constexpr int kRepeats = 200;
  const auto start = td::bench::Clock::now();
  for (int r = 0; r < kRepeats; ++r) filter.Process(second.data(), kRate, 2);
  const double ms = td::bench::MillisecondsSince(start);
  std::printf("lowpass_ms_per_stereo_second=%.4f (%.2f%% of one core)\n", ms / kRepeats, ms / kRepeats / 10.0);
  device.reset();
  fs::remove_all(dir);
  return 0;
}
