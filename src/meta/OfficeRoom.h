// OfficeRoom: one room of the office building. Touch input picks it by ray on the menu-item
// layer; its id indexes the saved office unlocks.
#pragma once

#include <glm/vec3.hpp>

#include "platform/scene/Component.h"

namespace td {

class OfficeRoom : public Component {
 public:
  /// Room id: its index among the office's rooms (0 to 15).
  int id = 0;
  /// Where the camera rig goes to show the room (world units; set in the scene).
  glm::vec3 position{0.0f};

  int ID() const { return id; }
  glm::vec3 RoomPosition() const { return position; }
};

}  // namespace td
