// SkinsManager: the worn skins and their icons. Buying and wearing skins grow here with the
// skins; for now it holds the bomb icons the HUD shows, by bomb kind, and the skin materials
// bombs and hands draw with.
#pragma once

#include <array>
#include <memory>
#include <vector>

#include "platform/scene/Component.h"
#include "round/bombs/BombManager.h"

namespace td {

class Material;
class Sprite;

class SkinsManager : public Component {
 public:
  /// The live manager of the game scene, or nullptr. Main thread only.
  static SkinsManager* Instance;

  void Awake() override;
  void OnDestroy() override;

  /// Icon of each bomb kind in its worn skin; not owned (the sprite atlas owns them).
  std::array<const Sprite*, BombManager::kBombTypeCount> spr_bombs{};

  /// Skin categories: the bomb kinds gen to rocket, then the hands.
  static constexpr int kSkinCategories = 6;
  /// The materials of one category's skins, by skin id.
  struct SkinObjects {
    std::vector<std::shared_ptr<Material>> mat;
  };
  std::array<SkinObjects, kSkinCategories> skins;

  /// Material of skin INDEX of CATEGORY, or nullptr when the category has no such skin.
  const std::shared_ptr<Material>* SkinMaterial(int category, int index) const;
};

}  // namespace td
