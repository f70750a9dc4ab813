// HelpLogic: the first-level tutorial. Its steps grow here with the tutorial; for now the
// round's requests to show it are counted.
#pragma once

#include "platform/scene/Component.h"

namespace td {

class HelpLogic : public Component {
 public:
  /// The live tutorial of the game scene, or nullptr. Main thread only.
  static HelpLogic* Instance;

  void Awake() override;
  void OnDestroy() override;

  /// Shows the tutorial if the player still needs it.
  void Show() { ++showCount; }
  /// A bomb was thrown: the first-level help hides if it is showing.
  void TrackTap() { ++trackTapCount; }

  int showCount = 0;
  int trackTapCount = 0;
};

}  // namespace td
