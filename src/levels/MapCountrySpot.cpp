#include "levels/MapCountrySpot.h"

#include "levels/MapManager.h"

namespace td {

void MapCountrySpot::OnTap() {
  if (IsAvailable() && MapManager::Instance != nullptr) MapManager::Instance->SelectCountrySpot(ID());
}

}  // namespace td
