#include "round/bombs/BombManager.h"

#include <algorithm>

#include "levels/LevelManager.h"
#include "platform/system/Log.h"
#include "round/LevelInfo.h"

namespace td {

BombManager* BombManager::Instance = nullptr;

void BombManager::Awake() {
  Instance = this;
  currentBombs.reserve(kMaxStacks);
}

void BombManager::OnDestroy() {
  if (Instance == this) Instance = nullptr;
}

void BombManager::PrepareBombs() {
  currentBombs.clear();
  const LevelInfo* level = LevelManager::Instance != nullptr ? LevelManager::Instance->CurLvlInfo : nullptr;
  if (level == nullptr) {
    Log::Warning("BombManager: no current level; the round has no bomb stacks");
    return;
  }
  const size_t count = std::min(level->LevelBombs.size(), static_cast<size_t>(kMaxStacks));
  if (count < level->LevelBombs.size()) {
    Log::Warning("BombManager: level has %zu bomb stacks, keeping the first %d", level->LevelBombs.size(), kMaxStacks);
  }
  for (size_t i = 0; i < count; ++i) {
    BombInfo info = level->LevelBombs[i];
    info.bombLeft = info.bombCount;
    currentBombs.push_back(info);
  }
}

}  // namespace td
