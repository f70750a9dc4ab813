#include "media/AudioManager.h"

#include "platform/scene/Time.h"

namespace td {

void AudioManager::Awake() { Instance = this; }

void AudioManager::OnDestroy() {
  if (Instance == this) Instance = nullptr;
}

void AudioManager::Update() {
  if (breakThrottle_ > 0.0f) breakThrottle_ -= Time::deltaTime();
  if (explosionThrottle_ > 0.0f) explosionThrottle_ -= Time::deltaTime();
}

void AudioManager::Request(Sound sound) {
  ++requests_[static_cast<size_t>(sound)];
  last_ = sound;
}

void AudioManager::PlayCoinsAdd() { Request(Sound::coinsAdd); }
void AudioManager::PlayCoinsDeduct() { Request(Sound::coinsDeduct); }
void AudioManager::PlayGemsAdd() { Request(Sound::gemsAdd); }
void AudioManager::PlayGemsDeduct() { Request(Sound::gemsDeduct); }

int AudioManager::totalRequests() const {
  int total = 0;
  for (int count : requests_) total += count;
  return total;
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

void AudioManager::PlayPutBomb(const glm::vec3& position, int expID) {
  (void)position;
  (void)expID;
  ++putBombPlays;
}

void AudioManager::PlayExplosion(const glm::vec3& position, int expID) {
  ++explosionRequests;
  if (explosionThrottle_ > 0.0f) return;  // a throttled call is dropped, not delayed
  explosionThrottle_ = kWorldSoundThrottle;
  ++explosionPlays;
  lastExplosionGroup = expID;
  lastExplosionPosition = position;
}

void AudioManager::PlayGasExplosion(const glm::vec3& position) {
  ++gasExplosionPlays;
  lastGasExplosionPosition = position;
}

}  // namespace td
