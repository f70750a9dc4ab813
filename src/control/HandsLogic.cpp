#include "control/HandsLogic.h"

namespace td {

HandsLogic* HandsLogic::Instance = nullptr;

void HandsLogic::Awake() { Instance = this; }

void HandsLogic::OnDestroy() {
  if (Instance == this) Instance = nullptr;
}

}  // namespace td
