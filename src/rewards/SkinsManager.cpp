/*
 * Publishes the live skins manager and gives bounds-checked access to the skin materials.
 */
#include "rewards/SkinsManager.h"

namespace td {

SkinsManager* SkinsManager::Instance = nullptr;

void SkinsManager::Awake() { Instance = this; }

void SkinsManager::OnDestroy() {
  if (Instance == this) Instance = nullptr;
}

const std::shared_ptr<Material>* SkinsManager::SkinMaterial(int category, int index) const {
  if (category < 0 || category >= kSkinCategories || index < 0) return nullptr;
  const auto& materials = skins[static_cast<size_t>(category)].mat;
  if (static_cast<size_t>(index) >= materials.size() || materials[static_cast<size_t>(index)] == nullptr) return nullptr;
  // Points into the vector itself, so the result goes stale once that category's mat reallocates.
  return &materials[static_cast<size_t>(index)];
}

}  // namespace td
