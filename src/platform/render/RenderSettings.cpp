/*
 * Keeps named shader values in a fixed array whose first globalCount_ entries are live, and blends
 * the ambient colour. Setters go through Slot, which finds or adds an entry; getters go through
 * Find and fall back when the name is absent. A float is stored as the x of the entry's vector, so
 * float and vector setters overwrite each other, while a texture sits beside them.
 */
#include "platform/render/RenderSettings.h"

#include <glm/common.hpp>
#include <glm/vec3.hpp>
#include <utility>

#include "platform/system/Log.h"

namespace td {

const RenderSettings::Global* RenderSettings::Find(std::string_view name) const {
  for (int i = 0; i < globalCount_; ++i) {
    if (globals_[static_cast<size_t>(i)].name == name) return &globals_[static_cast<size_t>(i)];
  }
  return nullptr;
}

RenderSettings::Global* RenderSettings::Slot(std::string_view name) {
  if (const Global* found = Find(name)) return const_cast<Global*>(found);
  // Checked after the lookup, so a full table still updates names it already holds.
  if (globalCount_ == kMaxGlobals) {
    Log::Warning("render settings: no room for global shader value '%.*s' (at most %d)", static_cast<int>(name.size()),
                 name.data(), kMaxGlobals);
    return nullptr;
  }
  Global& added = globals_[static_cast<size_t>(globalCount_++)];
  added.name = name;
  return &added;
}

void RenderSettings::SetGlobalFloat(std::string_view name, float value) {
  if (Global* slot = Slot(name)) slot->value = glm::vec4(value, 0.0f, 0.0f, 0.0f);
}

void RenderSettings::SetGlobalVector(std::string_view name, const glm::vec4& value) {
  if (Global* slot = Slot(name)) slot->value = value;
}

void RenderSettings::SetGlobalTexture(std::string_view name, std::shared_ptr<CubeMap> cube) {
  // For a new name even a null cube takes an entry: HasGlobal is then true and GetGlobalVector
  // returns zeros, not its fallback.
  if (Global* slot = Slot(name)) slot->cube = std::move(cube);
}

float RenderSettings::GetGlobalFloat(std::string_view name, float fallback) const {
  const Global* found = Find(name);
  return found != nullptr ? found->value.x : fallback;
}

glm::vec4 RenderSettings::GetGlobalVector(std::string_view name, const glm::vec4& fallback) const {
  const Global* found = Find(name);
  return found != nullptr ? found->value : fallback;
}

const CubeMap* RenderSettings::GetGlobalTexture(std::string_view name) const {
  const Global* found = Find(name);
  return found != nullptr ? found->cube.get() : nullptr;
}

bool RenderSettings::HasGlobal(std::string_view name) const { return Find(name) != nullptr; }

void RenderSettings::ClearGlobal(std::string_view name) {
  const Global* found = Find(name);
  if (found == nullptr) return;
  // The last value takes the freed slot; the order of the values means nothing.
  Global& slot = globals_[static_cast<size_t>(found - globals_.data())];
  Global& last = globals_[static_cast<size_t>(globalCount_ - 1)];
  if (&slot != &last) std::swap(slot, last);
  // Slot rewrites only the name when it reuses this entry, so a value or cube left here would
  // reappear under the next name.
  last.value = glm::vec4(0.0f);
  last.cube.reset();
  --globalCount_;
}

glm::vec4 RenderSettings::AmbientFor(const glm::vec3& normal) const {
  const float up = glm::clamp(normal.y, -1.0f, 1.0f);
  // A normal with y = -0.25 gives three quarters equator and one quarter ground.
  return up >= 0.0f ? glm::mix(ambientEquatorColor, ambientSkyColor, up)
                    : glm::mix(ambientEquatorColor, ambientGroundColor, -up);
}

}  // namespace td
