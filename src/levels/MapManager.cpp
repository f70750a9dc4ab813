#include "levels/MapManager.h"

#include "control/CameraFollow.h"
#include "levels/MapCountrySpot.h"
#include "platform/scene/Node.h"

namespace td {

MapManager* MapManager::Instance = nullptr;

void MapManager::Awake() {
  Instance = this;
  spots.clear();
  node().GetComponentsInChildren<MapCountrySpot>(spots, true);
  for (size_t i = 0; i < spots.size(); ++i) spots[i]->id = static_cast<int>(i);
}

void MapManager::OnDestroy() {
  if (Instance == this) Instance = nullptr;
}

void MapManager::SelectCountrySpot(int id) {
  if (id < 0 || id >= static_cast<int>(spots.size())) return;
  TempCountry = id;
  CameraFollow::SetSlidingTarget(SpotPosition());
}

glm::vec3 MapManager::SpotPosition() const {
  if (TempCountry < 0 || TempCountry >= static_cast<int>(spots.size())) return glm::vec3(0.0f);
  return spots[static_cast<size_t>(TempCountry)]->node().position();
}

}  // namespace td
