// HandsLogic: the first-person hands. Their models and animations grow here with the hands;
// for now they keep the bomb kind held, the detonator's state, the throw anchors and count the
// round's requests.
#pragma once

#include <array>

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
  /// A bomb was thrown.
  void HandsThrow() { ++throwCount; }
  /// A generic bomb was placed while no detonation runs: the detonator comes up.
  void ShowDetonator() { isDetonator = true; }
  /// The placed bombs are being fired: the detonator's button is pressed if it is up.
  void SetDetonator();
  /// Every stack is used up.
  void SetNoBombs() { noBombs = true; }
  /// The anchor a bomb of the held kind is thrown from (nullptr when the scene set none).
  Node* BombTransform() const;

  /// Throw anchors by bomb kind, set in the scene; not owned.
  std::array<Node*, BombManager::kBombTypeCount> bombThrowTransforms{};
  BombManager::BombType handsType = BombManager::BombType::gen;
  bool isDetonator = false;
  bool noBombs = false;
  int prepareCount = 0;
  int finishSuccessCount = 0;
  int throwCount = 0;
  int detonatorPresses = 0;
};

}  // namespace td
