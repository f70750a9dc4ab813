// OfficeRoom: one room of the office building. Touch input picks it by ray on the menu-item
// layer; its id indexes the saved office unlocks.
#pragma once

#include <glm/vec3.hpp>

#include "control/TapTarget.h"
#include "platform/scene/Component.h"

namespace td {

class OfficeRoom : public Component, public TapTarget {
 public:
  static constexpr int kInputMode = 2;
  /// Room id: its index among the office's rooms (0 to 15).
  int id = 0;
  /// Where the camera rig goes to show the room (world units; set in the scene).
  glm::vec3 position{0.0f};

  int ID() const { return id; }
  glm::vec3 RoomPosition() const { return position; }

  // Picked by touch input in the offices: a room that is open becomes the one shown, with the
  // camera gliding to it after a tap and staying put after a drag.
  int TapMode() const override { return kInputMode; }
  void OnTap() override { Select(true); }
  void OnDragPicked() override { Select(false); }

 private:
  void Select(bool follow);
};

}  // namespace td
