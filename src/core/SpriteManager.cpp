/*
 * Keeps the skins' icons in one row per category and hands them out by category and index, with
 * the bonus bomb's icon apart. Prepare gives the rows their lengths with empty places, and a
 * lookup returns nullptr for an empty place as for a bad index.
 */
#include "core/SpriteManager.h"

#include "platform/render/Sprite.h"

namespace td {

SpriteManager* SpriteManager::Instance = nullptr;

void SpriteManager::Awake() { Instance = this; }

void SpriteManager::OnDestroy() {
  if (Instance == this) Instance = nullptr;
}

void SpriteManager::Prepare(const std::array<int, kSkinCategories>& counts) {
  for (int c = 0; c < kSkinCategories; ++c) {
    std::vector<std::shared_ptr<Sprite>>& row = spr_skins[static_cast<size_t>(c)];
    // Resizing alone would keep old sprites in the places that remain.
    row.clear();
    row.resize(static_cast<size_t>(counts[static_cast<size_t>(c)] > 0 ? counts[static_cast<size_t>(c)] : 0));
  }
}

const Sprite* SpriteManager::Skin(int category, int index) const {
  if (category < 0 || category >= kSkinCategories || index < 0) return nullptr;
  const auto& row = spr_skins[static_cast<size_t>(category)];
  return static_cast<size_t>(index) < row.size() ? row[static_cast<size_t>(index)].get() : nullptr;
}

std::shared_ptr<Sprite> SpriteManager::SkinShared(int category, int index) const {
  if (category < 0 || category >= kSkinCategories || index < 0) return nullptr;
  const auto& row = spr_skins[static_cast<size_t>(category)];
  return static_cast<size_t>(index) < row.size() ? row[static_cast<size_t>(index)] : nullptr;
}

// A row of length 0 passes, so with no rows sized the bonus icon alone decides.
bool SpriteManager::Complete() const {
  for (const auto& row : spr_skins) {
    for (const auto& sprite : row) {
      if (sprite == nullptr) return false;
    }
  }
  return spr_bonus != nullptr;
}

}  // namespace td
