#include "levels/LevelManager.h"

namespace td {

LevelManager* LevelManager::Instance = nullptr;

void LevelManager::Awake() { Instance = this; }

void LevelManager::OnDestroy() {
  if (Instance == this) Instance = nullptr;
}

void LevelManager::LoadLevel() { ++loadLevelRequests; }

}  // namespace td
