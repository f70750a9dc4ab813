// OfficeRoom: one room of the office building. It opens with stars (once the unlock has been
// taken), each upgrade bought switches on its next piece of furniture, and its floating label
// says what it costs to open or what it holds and pays. Touch input picks it by ray on the
// menu-item layer in the office view; its id indexes the saved office values.
#pragma once

#include <glm/vec3.hpp>
#include <string>
#include <vector>

#include "control/TapTarget.h"
#include "platform/scene/Component.h"

namespace td {

class Node;
class OfficeUpgrade;
class WorldLabel;

class OfficeRoom : public Component, public TapTarget {
 public:
  static constexpr int kInputMode = 2;
  /// The camera target lies this far below the label (world units).
  static constexpr float kLabelRise = 16.0f;

  /// Stars needed to open the room (set with the building).
  int unlock_scores = 0;
  /// The room's name in the player's language (the term "room" + two-digit id).
  std::string office_name;
  WorldLabel* text = nullptr;  ///< the room's label, among its children; not owned
  Node* obj_roof = nullptr;    ///< covers the room while it is closed; not owned
  /// Its furniture in the order upgrades switch it on (children in hierarchy order); not owned.
  std::vector<OfficeUpgrade*> upgrades;
  /// The camera target for the room: the label's position lowered by kLabelRise.
  glm::vec3 position{0.0f};

  /// Room id: its index among the office's rooms (0 to 15). Setting it names the room.
  int ID() const { return id_; }
  void SetId(int id);
  /// Finds its label, roof and furniture among its children and hides the furniture; the
  /// office calls it once the building is put together.
  void Gather();

  /// Shows the room as the game state has it: its threshold and roof below the stars it needs,
  /// its roof and no label until it is opened, else its furniture bought so far and its label
  /// with the income waiting or the upgrades bought.
  void PrepareRoom();
  /// Furniture 0 .. level - 1 shown, without effects.
  void RereshUpgrades();
  /// The piece just bought (number level - 1) comes on with its effect.
  void SetUpgrade();
  glm::vec3 UpgradePosition() const;
  glm::vec3 RoomPosition() const { return position; }
  int UpgradeCount() const { return static_cast<int>(upgrades.size()); }

  // Picked by touch input in the offices: a room that is open becomes the one shown, with the
  // camera gliding to it after a tap and staying put after a drag.
  int TapMode() const override { return kInputMode; }
  void OnTap() override { Select(true); }
  void OnDragPicked() override { Select(false); }

 private:
  void Select(bool follow);
  int id_ = 0;
};

}  // namespace td
