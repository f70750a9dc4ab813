#include "rewards/SkinsManager.h"

namespace td {

SkinsManager* SkinsManager::Instance = nullptr;

void SkinsManager::Awake() { Instance = this; }

void SkinsManager::OnDestroy() {
  if (Instance == this) Instance = nullptr;
}

}  // namespace td
