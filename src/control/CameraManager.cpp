#include "control/CameraManager.h"

namespace td {

CameraManager* CameraManager::Instance = nullptr;

void CameraManager::Awake() { Instance = this; }

void CameraManager::OnDestroy() {
  if (Instance == this) Instance = nullptr;
}

void CameraManager::RestoreGameSceneSmooth() {
  CancelInvoke("RestoreSmoothNow");
  Invoke("RestoreSmoothNow", &CameraManager::RestoreSmoothNow, kRestoreDelay);
}

void CameraManager::SetFollowOffset(const glm::vec3& offset, bool smoothChange, float speed) {
  followOffset = offset;
  followSmooth = smoothChange;
  followSpeed = speed;
}

}  // namespace td
