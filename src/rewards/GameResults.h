// GameResults: the results screen after a round. Grading and rewards grow here with the
// results; for now it records each round's outcome as the round hands it over.
#pragma once

#include "platform/scene/Component.h"

namespace td {

class GameResults : public Component {
 public:
  /// The live results screen of the game scene, or nullptr. Main thread only.
  static GameResults* Instance;

  void Awake() override;
  void OnDestroy() override;

  /// Opens the results of the round that just ended (reads IngameLogic's progress).
  void ShowResults();

  int showCount = 0;
  float lastProgress = 0.0f;    ///< percent, as the round reported it
  float lastBreaksDone = 0.0f;  ///< break value destroyed
};

}  // namespace td
