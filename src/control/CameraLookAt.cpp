#include "control/CameraLookAt.h"

#include "platform/scene/Node.h"

namespace td {

Node* CameraLookAt::thisTransform = nullptr;

void CameraLookAt::Awake() { thisTransform = &node(); }

void CameraLookAt::OnDestroy() {
  if (thisTransform == &node()) thisTransform = nullptr;
}

void CameraLookAt::SetLookHeight(float height) { SetLookPos(glm::vec3(0.0f, height, 0.0f)); }

void CameraLookAt::SetLookPos(const glm::vec3& pos) {
  if (thisTransform != nullptr) thisTransform->SetPosition(pos);
}

glm::vec3 CameraLookAt::Position() { return thisTransform != nullptr ? thisTransform->position() : glm::vec3(0.0f); }

}  // namespace td
