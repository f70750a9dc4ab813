/*
 * Stores a material's named shader values in a small fixed array, searched from the front by name.
 * Floats and vectors share the same slots, and a name once added stays, so the array only fills
 * up.
 */
#include "platform/render/Material.h"

#include <utility>

#include "platform/system/Log.h"

namespace td {
namespace {

uint32_t g_nextMaterialId = 1;  // main thread only, like every renderer object

}  // namespace

Material::Material(const glm::vec4& c, std::string n) : name(std::move(n)), color(c), id_(g_nextMaterialId++) {}

const Material::Property* Material::Find(std::string_view key) const {
  for (int i = 0; i < propertyCount_; ++i) {
    if (properties_[static_cast<size_t>(i)].name == key) return &properties_[static_cast<size_t>(i)];
  }
  return nullptr;
}

// Finds the value under KEY or adds a zeroed one. When all eight slots are taken, a new name gets
// nullptr, which both setters ignore, while known names can still be changed.
glm::vec4* Material::Slot(std::string_view key) {
  if (const Property* found = Find(key)) return &const_cast<Property*>(found)->value;
  if (propertyCount_ == kMaxProperties) {
    Log::Warning("material '%s': no room for shader value '%.*s' (at most %d)", name.c_str(),
                 static_cast<int>(key.size()), key.data(), kMaxProperties);
    return nullptr;
  }
  Property& added = properties_[static_cast<size_t>(propertyCount_++)];
  added.name = key;
  return &added.value;
}

void Material::SetFloat(std::string_view key, float value) {
  // A float lives in x: GetFloat on a vector (2, 3, 4, 5) gives 2.
  if (glm::vec4* slot = Slot(key)) *slot = glm::vec4(value, 0.0f, 0.0f, 0.0f);
}

void Material::SetVector(std::string_view key, const glm::vec4& value) {
  if (glm::vec4* slot = Slot(key)) *slot = value;
}

float Material::GetFloat(std::string_view key, float fallback) const {
  const Property* found = Find(key);
  return found != nullptr ? found->value.x : fallback;
}

glm::vec4 Material::GetVector(std::string_view key, const glm::vec4& fallback) const {
  const Property* found = Find(key);
  return found != nullptr ? found->value : fallback;
}

bool Material::HasProperty(std::string_view key) const { return Find(key) != nullptr; }

}  // namespace td
