// SkinsManager: the worn skins and their icons. Buying and wearing skins grow here with the
// skins; for now it holds the bomb icons the HUD shows, by bomb kind.
#pragma once

#include <array>

#include "platform/scene/Component.h"
#include "round/bombs/BombManager.h"

namespace td {

class Sprite;

class SkinsManager : public Component {
 public:
  /// The live manager of the game scene, or nullptr. Main thread only.
  static SkinsManager* Instance;

  void Awake() override;
  void OnDestroy() override;

  /// Icon of each bomb kind in its worn skin; not owned (the sprite atlas owns them).
  std::array<const Sprite*, BombManager::kBombTypeCount> spr_bombs{};
};

}  // namespace td
