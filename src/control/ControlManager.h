// ControlManager: touch input's mode and pause. The touch handling of each mode grows here
// with touch input; the round already sets the mode and blocks input for a while.
#pragma once

#include "platform/scene/Component.h"

namespace td {

class ControlManager : public Component {
 public:
  /// The live manager of the game scene, or nullptr. Main thread only.
  static ControlManager* Instance;

  void Awake() override;
  void OnDestroy() override;

  /// Input mode: 0 round, 1 world map, 2 offices, 3 menu and chest screens.
  void SetInputID(int id) { inputID = id; }
  /// Blocks all input for SECONDS of game time from now (a longer pause already running is kept).
  void PauseInput(float seconds);
  /// Input is blocked by a pause now.
  bool IsPaused() const;

  int inputID = 3;
  double pausedUntil = 0.0;  ///< scaled game time at which the pause ends
  float lastPause = 0.0f;    ///< seconds asked by the latest PauseInput
};

}  // namespace td
