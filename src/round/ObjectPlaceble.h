// ObjectPlaceble: a plain surface bombs stick to with no further consequence.
#pragma once

#include "platform/scene/Component.h"
#include "round/IPlaceble.h"

namespace td {

class ObjectPlaceble : public Component, public IPlaceble {
 public:
  float Velocity() override { return 0.0f; }
  /// Always holds the bomb; it stays until detonated, so nothing is remembered.
  bool AddBomb(IBomb*) override { return true; }
  void ClearBombs() override {}
};

}  // namespace td
