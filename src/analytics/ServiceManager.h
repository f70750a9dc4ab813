// ServiceManager: the game-start and game-finish events of the publisher's analytics. The
// SDK call grows here with the analytics; for now the events are counted.
#pragma once

#include "platform/scene/Component.h"

namespace td {

class ServiceManager : public Component {
 public:
  /// The live manager of the game scene, or nullptr. Main thread only.
  static ServiceManager* Instance;

  void Awake() override;
  void OnDestroy() override;

  void GameStart() { ++gameStarts; }
  void GameFinish() { ++gameFinishes; }

  int gameStarts = 0;
  int gameFinishes = 0;
};

}  // namespace td
