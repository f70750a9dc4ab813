#include "ui/HelpLogic.h"

namespace td {

HelpLogic* HelpLogic::Instance = nullptr;

void HelpLogic::Awake() { Instance = this; }

void HelpLogic::OnDestroy() {
  if (Instance == this) Instance = nullptr;
}

}  // namespace td
