// SkinsManager: the skins: per skin type (bomb kinds 0 to 4, hands 5) the materials of its
// skins by skin id, the bomb icons and the chest materials. Buying and wearing skins and the
// skins screen grow here with the skins.
#pragma once

#include <array>
#include <memory>
#include <vector>

#include "core/GameTypes.h"
#include "platform/scene/Component.h"

namespace td {

class Material;
class Sprite;

class SkinsManager : public Component {
 public:
  /// Skin types: the bomb kinds gen .. rocket, then the hands.
  static constexpr int kSkinTypes = kUpgradableBombTypes + 1;
  static constexpr int kHandsSkin = kUpgradableBombTypes;
  static constexpr int kChestTypes = 5;

  /// The live manager of the game scene, or nullptr. Main thread only.
  static SkinsManager* Instance;

  /// The skins of one type.
  struct SkinObjects {
    /// Materials by skin id (shared with the renderers that wear them).
    std::vector<std::shared_ptr<Material>> mat;
  };

  /// Every type starts with skin 0, a plain material that keeps the models' own colours.
  void Awake() override;
  void OnDestroy() override;

  /// The material of skin ID of TYPE, or skin 0 for an id it does not have; nullptr for a bad type.
  std::shared_ptr<Material> SkinMaterial(int type, int id) const;

  std::array<SkinObjects, kSkinTypes> skins;
  /// Chest materials by chest type.
  std::array<std::shared_ptr<Material>, kChestTypes> mat_chests{};
  /// Icon of each bomb kind in its worn skin; not owned (the sprite atlas owns them).
  std::array<const Sprite*, kBombTypeCount> spr_bombs{};
};

}  // namespace td
