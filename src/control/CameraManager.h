// CameraManager: the virtual camera's follow offset and damping. Shakes and lens changes grow
// here with the camera rig; for now it keeps the offset and damping the round asks for.
#pragma once

#include <glm/vec3.hpp>

#include "platform/scene/Component.h"

namespace td {

class CameraManager : public Component {
 public:
  /// The live manager of the game scene, or nullptr. Main thread only.
  static CameraManager* Instance;

  void Awake() override;
  void OnDestroy() override;

  /// Sets the follow damping (0: the camera snaps).
  void GameSceneSmooth(float damping) { smooth = damping; }
  /// Restores the usual damping 0.1 s later.
  void RestoreGameSceneSmooth();
  /// Moves the follow offset to OFFSET, at once or smoothly at SPEED (rate per second).
  void SetFollowOffset(const glm::vec3& offset, bool smoothChange, float speed);

  static constexpr float kDefaultSmooth = 1.0f;
  static constexpr float kRestoreDelay = 0.1f;

  float smooth = kDefaultSmooth;
  glm::vec3 followOffset{0.0f};
  bool followSmooth = false;
  float followSpeed = 0.0f;

 private:
  void RestoreSmoothNow() { smooth = kDefaultSmooth; }
};

}  // namespace td
