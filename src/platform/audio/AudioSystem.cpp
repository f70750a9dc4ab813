/*
 * Chooses the sound back end at startup, hands the scene's system to whoever asks for it, and
 * passes the frame time on to the device.
 */
#include "platform/audio/AudioSystem.h"

#include <cstring>

#include "platform/audio/OpenAlAudioDevice.h"
#include "platform/audio/SilentAudioDevice.h"
#include "platform/scene/Scene.h"
#include "platform/system/Log.h"

namespace td {

AudioSystem::AudioSystem(std::unique_ptr<AudioDevice> device) : device_(std::move(device)) {}

std::unique_ptr<AudioDevice> AudioSystem::CreateDevice(const AudioOptions& options) {
  if (options.headless && options.waveFile.empty()) return std::make_unique<SilentAudioDevice>();
  std::string error;
  // An empty waveFile opens the default sound device; on failure ERROR holds the reason for the
  // warning below.
  if (std::unique_ptr<OpenAlAudioDevice> device = OpenAlAudioDevice::Open(options.waveFile, error)) {
    return device;
  }
  Log::Warning("audio: %s; playing silently", error.c_str());
  return std::make_unique<SilentAudioDevice>();
}

AudioSystem* AudioSystem::Of(Scene& scene) { return scene.GetSystem<AudioSystem>(); }

// Asks the device that really opened, not the options: a failed wave writer leaves the silent one,
// and this is false.
bool AudioSystem::recordsToFile() const { return std::strcmp(device_->backendName(), "wave") == 0; }

void AudioSystem::EndFrame() { device_->Update(Time::unscaledDeltaTime()); }

}  // namespace td
