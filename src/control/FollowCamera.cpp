#include "control/FollowCamera.h"

#include <cmath>
#include <glm/gtc/quaternion.hpp>

#include "control/CameraShakeSource.h"
#include "platform/render/Camera.h"
#include "platform/scene/Node.h"
#include "platform/scene/Time.h"

namespace td {
namespace {

/// Share of a gap closed in SECONDS when 99 % of it closes in DAMPING seconds.
float Closed(float damping, float seconds) {
  constexpr float kLogResidual = -4.60517019f;  // ln(0.01)
  if (damping <= 0.0f) return 1.0f;
  if (seconds <= 0.0f) return 0.0f;
  return 1.0f - std::exp(kLogResidual * seconds / damping);
}

}  // namespace

void FollowCamera::Awake() { camera_ = node().GetComponent<Camera>(); }

void FollowCamera::Snap() {
  if (followTarget == nullptr) return;
  rotation_ = followTarget->rotation();
  position_ = followTarget->position() + rotation_ * followOffset;
  placed_ = true;
}

void FollowCamera::LateUpdate() { Step(Time::deltaTime()); }

void FollowCamera::Step(float seconds) {
  if (followTarget == nullptr) return;
  const glm::quat targetRotation = followTarget->rotation();
  const glm::vec3 desired = followTarget->position() + targetRotation * followOffset;
  if (!placed_) {
    Snap();
  } else {
    const glm::vec3 gap = glm::inverse(targetRotation) * (desired - position_);
    const glm::vec3 closed(gap.x * Closed(damping[0], seconds), gap.y * Closed(damping[1], seconds),
                           gap.z * Closed(damping[2], seconds));
    position_ += targetRotation * closed;
    rotation_ = glm::slerp(rotation_, targetRotation, Closed(damping[3], seconds));
  }
  glm::vec3 jolt(0.0f);
  float joltRoll = 0.0f;
  if (shakes != nullptr) {
    for (CameraShakeSource* source : *shakes) {
      source->Advance(seconds);
      jolt += source->offset();
      joltRoll += source->roll();
    }
  }
  node().SetPose(position_ + rotation_ * jolt, rotation_);
  if (camera_ != nullptr) camera_->roll = roll + joltRoll;
}

}  // namespace td
