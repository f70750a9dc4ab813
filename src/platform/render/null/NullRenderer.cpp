#include "platform/render/null/NullRenderer.h"

#include "platform/render/RenderSettings.h"

namespace td {
namespace {

constexpr size_t kTrackedTargets = 64;  // snapshot cameras and the screen; more are forgotten oldest first

}  // namespace

NullRenderer::NullRenderer(GraphicsApi standsInFor) : api_(standsInFor) { clears_.reserve(kTrackedTargets); }

void NullRenderer::DrawView(const RenderView& view) {
  ++viewsDrawn_;
  if (view.clear == CameraClear::depthOnly) return;
  glm::vec4 color = view.background;
  // With a sky the picture's average is near the horizon colour of the sky.
  if (view.clear == CameraClear::skybox && view.settings != nullptr) {
    if (const CubeMap* sky = view.settings->GetGlobalTexture(shader_globals::kSkybox)) {
      color = sky->Sample(glm::vec3(0.0f, 0.1f, 1.0f));
    }
  }
  for (auto& entry : clears_) {
    if (entry.first == view.target) {
      entry.second = color;
      return;
    }
  }
  if (clears_.size() == kTrackedTargets) clears_.erase(clears_.begin());
  clears_.emplace_back(view.target, color);
}

bool NullRenderer::ReadPixels(const RenderTexture& target, Image& out) {
  glm::vec4 color(0.0f, 0.0f, 0.0f, 1.0f);
  for (const auto& entry : clears_) {
    if (entry.first == &target) color = entry.second;
  }
  out = Image::Filled(target.width(), target.height(), ToColor32(color));
  return true;
}

}  // namespace td
