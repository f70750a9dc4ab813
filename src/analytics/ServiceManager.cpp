#include "analytics/ServiceManager.h"

namespace td {

ServiceManager* ServiceManager::Instance = nullptr;

void ServiceManager::Awake() { Instance = this; }

void ServiceManager::OnDestroy() {
  if (Instance == this) Instance = nullptr;
}

}  // namespace td
