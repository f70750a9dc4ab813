// CameraLookAt: the look target, the point the camera rig faces. It has no state beyond its
// node; the static operations move the live target's node and do nothing without one.
#pragma once

#include <glm/vec3.hpp>

#include "platform/scene/Component.h"

namespace td {

class CameraLookAt : public Component {
 public:
  /// The live look target, set when it wakes and cleared when it goes. Main thread only.
  static CameraLookAt* Instance;

  /// The look target goes to (0, HEIGHT, 0).
  static void SetLookHeight(float height);
  static void SetLookPos(const glm::vec3& pos);
  /// Where the rig should face: the target's position, or the origin without one.
  static glm::vec3 Position();

  void Awake() override;
  void OnDestroy() override;
};

}  // namespace td
