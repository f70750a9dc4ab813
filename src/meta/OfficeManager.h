// OfficeManager: the office building. It holds the rooms (room id = index among its children)
// and the room shown, and resets the rooms' daily incomes; furnishing, collecting and the
// office screen grow here with the offices.
#pragma once

#include <glm/vec3.hpp>
#include <vector>

#include "platform/scene/Component.h"

namespace td {

class OfficeRoom;

class OfficeManager : public Component {
 public:
  /// The live offices of the game scene, or nullptr. Main thread only.
  static OfficeManager* Instance;

  void Awake() override;
  void OnDestroy() override;

  /// Makes room ID the one shown; with FOLLOW the camera glides to it.
  void SelectRoomSpot(int id, bool follow);
  /// Camera target of the room shown (the origin without rooms).
  glm::vec3 RoomPosition() const;

  /// A new day: every room's income is waiting to be collected, rooms not yet opened
  /// included. It changes only the saved income flags, so it needs no office scene.
  static void ResetIncomes();

  /// Rooms among the children in hierarchy order; not owned.
  std::vector<OfficeRoom*> rooms;
  int cur_office = 0;
};

}  // namespace td
