// Chest: a chest in the menu's 3D scene. Touch input opens it with a tap while it is ready;
// the reveal and its rewards grow here with the chests.
#pragma once

#include "control/TapTarget.h"
#include "platform/scene/Component.h"

namespace td {

class Chest : public Component, public TapTarget {
 public:
  static constexpr int kInputMode = 3;
  /// Chest type it opens as (ChestManager's common 0 .. fantastic 4).
  int chestType = 0;
  /// A tap may open it.
  bool isReadyToOpen = false;
  /// The chest has been opened and is revealing its reward.
  bool isOpening = false;

  /// Opens the chest; unless OPEN, only when it is ready.
  void ChestOpen(bool open);
  /// VALUE locks the chest against taps.
  void ChestLock(bool value) { isReadyToOpen = !value; }

  // Picked by touch input on the chest screens: a ready chest opens.
  int TapMode() const override { return kInputMode; }
  void OnTap() override {
    if (isReadyToOpen) ChestOpen(false);
  }
};

}  // namespace td
