// CameraLookAt: the look target, the point the camera rig faces. It has no state beyond its
// node, which is held in a static and moved through static operations.
#pragma once

#include <glm/vec3.hpp>

#include "platform/scene/Component.h"

namespace td {

class Node;

class CameraLookAt : public Component {
 public:
  /// The look target's node while one lives, else nullptr. Main thread only.
  static Node* thisTransform;

  /// The look target goes to (0, HEIGHT, 0).
  static void SetLookHeight(float height);
  static void SetLookPos(const glm::vec3& pos);
  /// Where the rig should face: the target's position, or the origin without one.
  static glm::vec3 Position();

  void Awake() override;
  void OnDestroy() override;
};

}  // namespace td
