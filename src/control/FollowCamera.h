// FollowCamera: the game camera's controller. Its body follows a target (the rig) at a
// follow offset in the target's heading frame (its turn about world up), damped per axis of that frame; its aim copies
// the target's rotation, with angular damping. Running shakes are added on top, and the lens roll is written to the
// camera on its node.
#pragma once

#include <array>
#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>
#include <vector>

#include "platform/scene/Component.h"

namespace td {

class Camera;
class CameraShakeSource;
class Node;

class FollowCamera : public Component {
 public:
  /// Damping slots: x, y and z of the target's frame, then the angle.
  static constexpr int kDampingSlots = 4;

  /// The node followed (not owned; it must outlive this component or be reset).
  Node* followTarget = nullptr;
  /// Where the camera sits relative to the target, in the target's heading frame: x right, y world
  /// up, z along the target's horizontal forward (world units).
  glm::vec3 followOffset{0.0f};
  /// Seconds to close 99 % of a gap on each axis and in angle; 0 snaps.
  std::array<float, kDampingSlots> damping{1.0f, 1.0f, 1.0f, 1.0f};
  /// Lens roll in degrees, before the shakes' own.
  float roll = 0.0f;
  /// Shake sources whose jolts are added (not owned; the camera manager keeps the list).
  const std::vector<CameraShakeSource*>* shakes = nullptr;
  /// The framing of the view (the camera manager sets it so the structure shows clear of the
  /// screens): world units farther back than the follow offset along the heading, and degrees
  /// the aim tips down from the target's. Both are approached with the body's damping.
  float framePullBack = 0.0f;
  float framePitchDown = 0.0f;

  /// The heading of ROTATION alone: the turn about the world's up axis that points the same way
  /// horizontally (the frame of the follow offset).
  static glm::quat Heading(const glm::quat& rotation);

  /// Places the camera on its target now, as if it had always been there.
  void Snap();

  void Awake() override;
  void LateUpdate() override;
  /// One damped step of SECONDS.
  void Step(float seconds);

  /// The damped pose, without the shakes.
  const glm::vec3& bodyPosition() const { return position_; }

 private:
  glm::vec3 Offset() const { return followOffset - glm::vec3(0.0f, 0.0f, framePullBack); }

  Camera* camera_ = nullptr;
  glm::vec3 position_{0.0f};
  glm::quat rotation_{1.0f, 0.0f, 0.0f, 0.0f};
  float pitchNow_ = 0.0f;  ///< the framing's tip of the aim as far as it has come, degrees
  bool placed_ = false;
};

}  // namespace td
