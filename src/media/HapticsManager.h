// HapticsManager: vibration pulses, switched by the vibration setting. The device pulse grows
// here with the settings; for now the requests are counted.
#pragma once

#include "platform/scene/Component.h"

namespace td {

class HapticsManager : public Component {
 public:
  /// The live manager of the game scene, or nullptr. Main thread only.
  static HapticsManager* Instance;

  void Awake() override;
  void OnDestroy() override;

  void Light() { ++lightPulses; }
  void Medium() { ++mediumPulses; }
  void Heavy() { ++heavyPulses; }

  int lightPulses = 0;
  int mediumPulses = 0;
  int heavyPulses = 0;
};

}  // namespace td
