#include "control/ControlManager.h"

#include <algorithm>

#include "platform/scene/Time.h"

namespace td {

ControlManager* ControlManager::Instance = nullptr;

void ControlManager::Awake() { Instance = this; }

void ControlManager::OnDestroy() {
  if (Instance == this) Instance = nullptr;
}

void ControlManager::PauseInput(float seconds) {
  lastPause = seconds;
  pausedUntil = std::max(pausedUntil, Time::time() + static_cast<double>(seconds));
}

bool ControlManager::IsPaused() const { return Time::time() < pausedUntil; }

}  // namespace td
