/*
 * Turns the saved state of one office room into what the player sees: roof, label and furniture.
 * Gather must run first, since it collects the children the other methods use. PrepareRoom then
 * redraws the whole room, while SetUpgrade adds just the newest piece. Levels, income and unlock
 * flags are read from OfficeManager on each call, so the room keeps no copy.
 */
#include "meta/OfficeRoom.h"

#include <cstdio>

#include "core/GameData.h"
#include "core/NumberFormat.h"
#include "meta/OfficeManager.h"
#include "meta/OfficeUpgrade.h"
#include "platform/scene/Node.h"
#include "platform/system/Assert.h"
#include "platform/system/Localization.h"
#include "platform/ui/WorldLabel.h"

namespace td {

void OfficeRoom::SetId(int id) {
  id_ = id;
  office_name = OfficeManager::RoomTitle(id);
}

void OfficeRoom::Gather() {
  text = node().GetComponentInChildren<WorldLabel>(true);
  obj_roof = node().Find("Roof");
  upgrades.clear();
  node().GetComponentsInChildren<OfficeUpgrade>(upgrades, true);
  for (OfficeUpgrade* upgrade : upgrades) upgrade->Gather();
  // With the label at height 20 the target is at height 4.
  position = text != nullptr ? text->node().position() - glm::vec3(0.0f, kLabelRise, 0.0f) : node().position();
}

void OfficeRoom::PrepareRoom() {
  const OfficeManager* office = OfficeManager::Instance;
  const GameData* state = GameData::data;
  TD_ASSERT(office != nullptr && state != nullptr);
  const int n = UpgradeCount();
  std::string label;
  // Stars are tested before the unlock flag, so an opened room whose threshold lies above the
  // current stars is drawn closed.
  if (state->stars < unlock_scores) {
    if (obj_roof != nullptr) obj_roof->SetActive(true);
    label = NumberFormat::UpdateNumber(unlock_scores) + "<sprite=3>";
  } else if (!office->IsRoomUnlocked(id_)) {
    // Past its threshold but not yet announced: it stays closed until the unlock is taken.
    if (obj_roof != nullptr) obj_roof->SetActive(true);
  } else {
    if (obj_roof != nullptr) obj_roof->SetActive(false);
    RereshUpgrades();
    const int level = office->RoomLevel(id_);
    label = office_name + "\n";
    if (office->IncomeWaiting(id_)) {
      label += "+" + std::to_string(office->IncomeValue(id_)) + "<sprite=1>";
    } else {
      label += "<color=yellow>" + std::to_string(level) + "<color=white>/" + std::to_string(n);
    }
  }
  if (text != nullptr) text->SetText(label);
}

void OfficeRoom::RereshUpgrades() {
  const int level = OfficeManager::Instance != nullptr ? OfficeManager::Instance->RoomLevel(id_) : 0;
  // Activation returns at once for a piece already shown, so repeated redraws are harmless.
  for (int i = 0; i < level && i < UpgradeCount(); ++i) upgrades[static_cast<size_t>(i)]->Activation(false);
}

void OfficeRoom::SetUpgrade() {
  const int level = OfficeManager::Instance != nullptr ? OfficeManager::Instance->RoomLevel(id_) : 0;
  if (level < 1 || level > UpgradeCount()) return;
  // The level must already be raised: at level 3 this shows upgrades[2]. Calling RereshUpgrades
  // first would mark that piece active and suppress its burst.
  upgrades[static_cast<size_t>(level - 1)]->Activation(true);
}

glm::vec3 OfficeRoom::UpgradePosition() const {
  const int level = OfficeManager::Instance != nullptr ? OfficeManager::Instance->RoomLevel(id_) : 0;
  // The piece the next upgrade brings; a full room has none, and the room itself is the target.
  if (level < 0 || level >= UpgradeCount()) return position;
  // At level 3 the next piece is upgrades[3], the fourth.
  return upgrades[static_cast<size_t>(level)]->Position;
}

void OfficeRoom::Select(bool follow) {
  OfficeManager* office = OfficeManager::Instance;
  if (office == nullptr || !office->IsRoomUnlocked(id_)) return;  // a closed room stays closed
  office->SelectRoomSpot(id_, follow);
}

}  // namespace td
