#include "meta/OfficeRoom.h"

#include "core/GameData.h"
#include "meta/OfficeManager.h"

namespace td {

void OfficeRoom::Select(bool follow) {
  const GameData* state = GameData::data;
  if (state == nullptr || OfficeManager::Instance == nullptr) return;
  if (id < 0 || id >= static_cast<int>(state->unlock_offices.size())) return;
  if (state->unlock_offices[static_cast<size_t>(id)] <= 0) return;  // a closed room stays closed
  OfficeManager::Instance->SelectRoomSpot(id, follow);
}

}  // namespace td
