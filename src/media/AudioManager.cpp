#include "media/AudioManager.h"

#include "platform/scene/Time.h"

namespace td {

AudioManager* AudioManager::Instance = nullptr;

void AudioManager::Awake() { Instance = this; }

void AudioManager::OnDestroy() {
  if (Instance == this) Instance = nullptr;
}

void AudioManager::Update() {
  if (breakThrottle_ > 0.0f) breakThrottle_ -= Time::deltaTime();
}

void AudioManager::PlayInterface(int id) {
  if (id < 0 || id >= kInterfaceSoundCount) return;
  ++interfacePlays[static_cast<size_t>(id)];
}

void AudioManager::PlayBreaks(const glm::vec3& position, BreakSndType type) {
  (void)type;
  ++breakRequests;
  if (breakThrottle_ > 0.0f) return;  // a throttled call is dropped, not delayed
  breakThrottle_ = kWorldSoundThrottle;
  ++breakPlays;
  lastBreakPosition = position;
}

}  // namespace td
