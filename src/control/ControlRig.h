// ControlRig: builds the player-control part of the game scene: the rig the game camera
// follows (with its spline follower), the look target, the cameras (game camera with its
// follow controller, the hands' camera, the menu-items camera) with the camera and touch
// managers, the shake sources, the first-person hands with their models, throw points and
// detonator, and the finger marker.
#pragma once

#include <cstdint>

namespace td {

class Camera;
class CameraManager;
class ControlManager;
class HandsLogic;
class Node;
class Scene;

struct ControlRig {
  /// Layer of the hands' models, drawn only by the hands' camera over the game picture.
  static constexpr int kHandsLayer = 18;
  /// The content's detonator layer when no layer table says otherwise.
  static constexpr int kDefaultDetonatorLayer = 15;

  Node* root = nullptr;
  Node* rig = nullptr;
  Node* lookTarget = nullptr;
  Node* cameras = nullptr;
  Camera* gameCamera = nullptr;
  Camera* handsCamera = nullptr;
  Camera* menuItemsCamera = nullptr;
  CameraManager* cameraManager = nullptr;
  ControlManager* control = nullptr;
  HandsLogic* hands = nullptr;
};

/// Builds the rig in SCENE; the detonator's collider goes on DETONATORLAYER. The components
/// wake together once the whole rig exists.
ControlRig BuildControlRig(Scene& scene, int detonatorLayer = ControlRig::kDefaultDetonatorLayer);

}  // namespace td
