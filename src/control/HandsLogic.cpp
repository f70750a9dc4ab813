#include "control/HandsLogic.h"

namespace td {

HandsLogic* HandsLogic::Instance = nullptr;

void HandsLogic::Awake() { Instance = this; }

void HandsLogic::OnDestroy() {
  if (Instance == this) Instance = nullptr;
}

void HandsLogic::SetDetonator() {
  if (!isDetonator) return;
  isDetonator = false;
  ++detonatorPresses;
}

Node* HandsLogic::BombTransform() const {
  const int kind = static_cast<int>(handsType);
  if (kind < 0 || kind >= BombManager::kBombTypeCount) return nullptr;
  return bombThrowTransforms[static_cast<size_t>(kind)];
}

}  // namespace td
