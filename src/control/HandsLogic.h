// HandsLogic: the first-person hands. Their models and animations grow here with the hands;
// for now they keep the bomb kind held and count the round's requests.
#pragma once

#include "platform/scene/Component.h"
#include "round/bombs/BombManager.h"

namespace td {

class HandsLogic : public Component {
 public:
  /// The live hands of the game scene, or nullptr. Main thread only.
  static HandsLogic* Instance;

  void Awake() override;
  void OnDestroy() override;

  void PrepareHands() { ++prepareCount; }
  /// Shows the hands holding a bomb of TYPE.
  void SetHandsType(BombManager::BombType type) { handsType = type; }
  /// The success gesture at the end of a won round.
  void FinishSuccess() { ++finishSuccessCount; }

  BombManager::BombType handsType = BombManager::BombType::gen;
  int prepareCount = 0;
  int finishSuccessCount = 0;
};

}  // namespace td
