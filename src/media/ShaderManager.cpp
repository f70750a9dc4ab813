/*
 * Sets where the fog starts and ends as global shader floats in the scene's render settings, first
 * with the default distance in Awake and then on each SetFog call. Without a render system the fog
 * calls do nothing.
 */
#include "media/ShaderManager.h"

#include "platform/render/RenderSettings.h"
#include "platform/render/RenderSystem.h"
#include "platform/scene/Scene.h"

namespace td {

ShaderManager* ShaderManager::Instance = nullptr;

void ShaderManager::Awake() {
  Instance = this;
  SetFog(kDefaultFog);
}

void ShaderManager::OnDestroy() {
  // A manager that is no longer the registered one leaves Instance alone, so destroying an old one
  // does not unregister its successor.
  if (Instance == this) Instance = nullptr;
}

void ShaderManager::SetFog(int value) {
  RenderSystem* render = scene().GetSystem<RenderSystem>();
  if (render == nullptr) return;
  render->settings().SetGlobalFloat(shader_globals::kFogStart, 0.0f);
  render->settings().SetGlobalFloat(shader_globals::kFogEnd, static_cast<float>(value));
}

void ShaderManager::SkyFog() {
  RenderSystem* render = scene().GetSystem<RenderSystem>();
  if (render != nullptr) render->settings().ClearGlobal(shader_globals::kFogColor);
}

}  // namespace td
