// PrizeManager: the pictures of the shop's prize packs by prize type (a pack of coins, a pack
// of gems). Nothing in the game reads them yet; they are the shop's icons for packs to come.
#pragma once

#include <array>

#include "platform/scene/Component.h"

namespace td {

class PrizeManager : public Component {
 public:
  /// The live manager of the game scene, or nullptr. Main thread only.
  static PrizeManager* Instance;

  enum class PrizeType : int { coins_pack = 0, gems_pack = 1 };
  static constexpr int kPrizeTypes = 2;

  /// The icons of the UI atlas by prize type.
  std::array<const char*, kPrizeTypes> spr_prize{"coin", "gem"};

  void Awake() override { Instance = this; }
  void OnDestroy() override {
    if (Instance == this) Instance = nullptr;
  }
};

}  // namespace td
