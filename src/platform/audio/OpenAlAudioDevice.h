// OpenAlAudioDevice: sound through OpenAL Soft, to the machine's sound device or, for
// checking a run, to a WAV file through OpenAL Soft's "wave" back end. Music is streamed
// here: decoded samples pass the player's biquad low-pass before they are queued, because
// OpenAL's own EFX low-pass has no cutoff to sweep. Master volume is applied per source
// (not as the listener gain, which would also scale the music that ignores it).
#pragma once

#include <memory>
#include <string>

#include "platform/audio/AudioDevice.h"

namespace td {

class OpenAlAudioDevice final : public AudioDevice {
 public:
  /// Opens the default sound device, or the wave writer into WAVEFILE when it is not empty.
  /// Returns nullptr and sets ERROR when no device can be opened. The wave writer needs
  /// its configuration before OpenAL's first use in the process, so it must be the first
  /// device opened.
  static std::unique_ptr<OpenAlAudioDevice> Open(const std::string& waveFile, std::string& error);
  ~OpenAlAudioDevice() override;

  const char* backendName() const override;

  /// Sound buffers of a music stream, and frames in each: 6 x 2048 frames (0.28 s at
  /// 44.1 kHz) bridge a long frame while keeping a cutoff change quick to be heard.
  static constexpr int kStreamBuffers = 6;
  static constexpr int kStreamFrames = 2048;
  /// One-shots that a flat player mixes at once.
  static constexpr int kFlatVoices = 4;

 private:
  /// Keeps OpenAL Soft's log and ALSA's error printing off stderr: the game warns once itself.
  static void QuietenAudioLibraries();

  struct Impl;
  explicit OpenAlAudioDevice(std::unique_ptr<Impl> impl);

  void OnClipAdded(int clipIndex, const AudioClip& clip) override;
  void OnPlayerCreated(int index) override;
  void ApplyGain(int index, float gain) override;
  void ApplyPosition(int index) override;
  void ApplyPlayClip(int index, int clipIndex) override;
  void ApplyPlayMusic(int index, MusicTrack& track) override;
  void ApplyStop(int index) override;
  void ApplyPause(int index, bool paused) override;
  void ApplyCutoff(int index, float cutoffHz) override;
  void ApplyListener() override;
  void OnUpdate() override;
  bool IsSounding(int index) const override;

  std::unique_ptr<Impl> impl_;
};

}  // namespace td
