#include "media/AudioManager.h"

namespace td {

void AudioManager::Awake() { Instance = this; }

void AudioManager::OnDestroy() {
  if (Instance == this) Instance = nullptr;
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

}  // namespace td
