// LevelTransform: one of the three stack slots under which the level manager puts a level.
#pragma once

#include "platform/scene/Component.h"

namespace td {

class Node;

class LevelTransform : public Component {
 public:
  void Awake() override;

  /// Own node, set at creation; a level of this slot is instantiated under it.
  Node* thisTransform = nullptr;
};

}  // namespace td
