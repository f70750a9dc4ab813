/*
 * Keeps a light on the render system's list while it is enabled, looking the system up when no
 * pointer is held yet.
 */
#include "platform/render/Light.h"

#include "platform/render/RenderSystem.h"
#include "platform/scene/Node.h"
#include "platform/scene/Scene.h"

namespace td {

glm::vec3 Light::direction() const { return node().forward(); }

void Light::OnEnable() {
  if (system_ == nullptr) system_ = node().scene().GetSystem<RenderSystem>();
  if (system_ != nullptr) system_->Add(*this);
}

void Light::OnDisable() {
  if (system_ != nullptr) system_->Remove(*this);
}

void Light::OnDestroy() {
  if (system_ != nullptr) system_->Remove(*this);
  // With the pointer cleared, the destructor does not remove the light again.
  system_ = nullptr;
}

Light::~Light() {
  if (system_ != nullptr) system_->Remove(*this);
}

}  // namespace td
