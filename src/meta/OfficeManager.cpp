#include "meta/OfficeManager.h"

#include "control/CameraFollow.h"
#include "core/GameData.h"
#include "meta/OfficeRoom.h"
#include "platform/scene/Node.h"
#include "platform/system/Assert.h"

namespace td {

OfficeManager* OfficeManager::Instance = nullptr;

void OfficeManager::Awake() {
  Instance = this;
  rooms.clear();
  node().GetComponentsInChildren<OfficeRoom>(rooms, true);
  for (size_t i = 0; i < rooms.size(); ++i) rooms[i]->id = static_cast<int>(i);
}

void OfficeManager::OnDestroy() {
  if (Instance == this) Instance = nullptr;
}

void OfficeManager::SelectRoomSpot(int id, bool follow) {
  if (id < 0 || id >= static_cast<int>(rooms.size())) return;
  cur_office = id;
  if (follow) CameraFollow::SetSlidingTarget(RoomPosition());
}

glm::vec3 OfficeManager::RoomPosition() const {
  if (cur_office < 0 || cur_office >= static_cast<int>(rooms.size())) return glm::vec3(0.0f);
  return rooms[static_cast<size_t>(cur_office)]->RoomPosition();
}

void OfficeManager::ResetIncomes() {
  GameData* data = GameData::data;
  TD_ASSERT(data != nullptr);
  if (data == nullptr) return;
  for (ProtectedBool& income : data->office_incomes) income = true;
  data->office_incomesChanged = true;
}

}  // namespace td
