#include "core/SkinsManager.h"

#include "platform/render/Material.h"

namespace td {

SkinsManager* SkinsManager::Instance = nullptr;

void SkinsManager::Awake() {
  Instance = this;
  for (SkinObjects& type : skins) {
    if (type.mat.empty()) type.mat.push_back(std::make_shared<Material>(glm::vec4(1.0f), "skin0"));
  }
}

void SkinsManager::OnDestroy() {
  if (Instance == this) Instance = nullptr;
}

std::shared_ptr<Material> SkinsManager::SkinMaterial(int type, int id) const {
  if (type < 0 || type >= kSkinTypes) return nullptr;
  const auto& mats = skins[static_cast<size_t>(type)].mat;
  if (mats.empty()) return nullptr;
  if (id < 0 || id >= static_cast<int>(mats.size())) return mats.front();
  return mats[static_cast<size_t>(id)];
}

}  // namespace td
