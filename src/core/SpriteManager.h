// SpriteManager: the icons photographed at start-up: every skin of every skin type, the bonus
// bomb (which has no skins) and, once the chests are modelled, every chest type. The skins
// screen, the HUD, the upgrades and the chest screens show them. The snapshot routine fills it;
// until it has, the entries are nullptr.
#pragma once

#include <array>
#include <memory>
#include <vector>

#include "platform/scene/Component.h"

namespace td {

class Sprite;

class SpriteManager : public Component {
 public:
  static constexpr int kSkinCategories = 6;  ///< the bomb kinds gen .. rocket, then the hands
  static constexpr int kChestTypes = 5;

  /// The live manager of the game scene, or nullptr. Main thread only.
  static SpriteManager* Instance;

  void Awake() override;
  void OnDestroy() override;

  /// Makes room for COUNTS[c] icons of each category (the catalogue's skin counts); earlier
  /// icons are dropped.
  void Prepare(const std::array<int, kSkinCategories>& counts);
  /// The icon of skin INDEX of CATEGORY, or nullptr (not photographed, or out of range).
  const Sprite* Skin(int category, int index) const;
  std::shared_ptr<Sprite> SkinShared(int category, int index) const;
  /// Every entry the catalogue names has its icon.
  bool Complete() const;

  /// By category and skin index; each category as long as its skins.
  std::array<std::vector<std::shared_ptr<Sprite>>, kSkinCategories> spr_skins;
  /// By chest type; photographed with the chests' model.
  std::array<std::shared_ptr<Sprite>, kChestTypes> spr_chests{};
  /// The bonus bomb, which has no skins.
  std::shared_ptr<Sprite> spr_bonus;
};

}  // namespace td
