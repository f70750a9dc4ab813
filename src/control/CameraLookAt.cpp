/*
 * Keeps one live look target, registered on waking, so that static calls can move or read its
 * node.
 */
#include "control/CameraLookAt.h"

#include "platform/scene/Node.h"

namespace td {

CameraLookAt* CameraLookAt::Instance = nullptr;

void CameraLookAt::Awake() { Instance = this; }

void CameraLookAt::OnDestroy() {
  // A target that woke later may hold Instance by now and must keep it.
  if (Instance == this) Instance = nullptr;
}

void CameraLookAt::SetLookHeight(float height) { SetLookPos(glm::vec3(0.0f, height, 0.0f)); }

void CameraLookAt::SetLookPos(const glm::vec3& pos) {
  if (Instance != nullptr) Instance->node().SetPosition(pos);
}

glm::vec3 CameraLookAt::Position() { return Instance != nullptr ? Instance->node().position() : glm::vec3(0.0f); }

}  // namespace td
