/*
 * Registers the canvas with the scene's UISystem while enabled, and tells whether it is a root.
 */
#include "platform/ui/Canvas.h"

#include "platform/scene/Node.h"
#include "platform/scene/Scene.h"
#include "platform/ui/UISystem.h"

namespace td {

void Canvas::OnEnable() {
  system_ = scene().GetSystem<UISystem>();
  if (system_ != nullptr) system_->AddCanvas(*this);
}

// Uses the system remembered by OnEnable, so removal goes to the one that added it.
void Canvas::OnDisable() {
  if (system_ != nullptr) system_->RemoveCanvas(*this);
  system_ = nullptr;
}

bool Canvas::isRootCanvas() const {
  for (Node* above = node().parent(); above != nullptr; above = above->parent()) {
    if (Canvas* canvas = above->GetComponent<Canvas>(); canvas != nullptr && canvas->isActiveAndEnabled()) {
      return false;
    }
  }
  return true;
}

}  // namespace td
