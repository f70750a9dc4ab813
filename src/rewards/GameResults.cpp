#include "rewards/GameResults.h"

#include "round/IngameLogic.h"

namespace td {

GameResults* GameResults::Instance = nullptr;

void GameResults::Awake() { Instance = this; }

void GameResults::OnDestroy() {
  if (Instance == this) Instance = nullptr;
}

void GameResults::ShowResults() {
  ++showCount;
  if (IngameLogic::Instance != nullptr) {
    lastProgress = IngameLogic::Instance->GetProgress();
    lastBreaksDone = IngameLogic::Instance->GetBreaksDone();
  }
}

}  // namespace td
