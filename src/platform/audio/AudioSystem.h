// AudioSystem: the scene's sound output. It owns the audio device for the scene's life,
// lets it end finished sounds and refill music every frame, and picks the back end:
// a WAV file when asked, silence for headless runs, else the sound device (or silence,
// with one warning, on a machine that has none).
#pragma once

#include <memory>
#include <string>

#include "platform/audio/AudioDevice.h"
#include "platform/scene/SceneSystem.h"

namespace td {

class Scene;

struct AudioOptions {
  bool headless = false;  ///< no sound device: the silent back end, unless WAVEFILE is set
  std::string waveFile;   ///< non-empty: the mixed sound goes to this WAV file (--audio-wave)
};

class AudioSystem final : public SceneSystem {
 public:
  explicit AudioSystem(std::unique_ptr<AudioDevice> device);

  /// The device OPTIONS ask for. Never null: a device that cannot open gives the silent one.
  static std::unique_ptr<AudioDevice> CreateDevice(const AudioOptions& options);

  /// The scene's audio system, or nullptr when the scene has none (sounds are then skipped).
  static AudioSystem* Of(Scene& scene);

  AudioDevice& device() const { return *device_; }
  /// True when sound is recorded to a file: the wave writer mixes in real time, so a
  /// headless run should pace its frames to the clock for the recording to match the game.
  bool recordsToFile() const;

  void EndFrame() override;

 private:
  std::unique_ptr<AudioDevice> device_;
};

}  // namespace td
