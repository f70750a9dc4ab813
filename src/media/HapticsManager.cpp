#include "media/HapticsManager.h"

namespace td {

HapticsManager* HapticsManager::Instance = nullptr;

void HapticsManager::Awake() { Instance = this; }

void HapticsManager::OnDestroy() {
  if (Instance == this) Instance = nullptr;
}

}  // namespace td
