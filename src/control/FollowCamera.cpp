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

// The follow offset lives in this frame, so a rig tilted down at the building does not swing
// the camera up over it ("behind" stays level, "up" stays up).
glm::quat FollowCamera::Heading(const glm::quat& rotation) {
  const glm::vec3 forward = rotation * glm::vec3(0.0f, 0.0f, 1.0f);
  const float level = std::hypot(forward.x, forward.z);
  // Looking straight up or down has no heading: keep the whole rotation then.
  if (level < 1e-4f) return rotation;
  return glm::angleAxis(std::atan2(forward.x, forward.z), glm::vec3(0.0f, 1.0f, 0.0f));
}

void FollowCamera::Awake() { camera_ = node().GetComponent<Camera>(); }

void FollowCamera::Snap() {
  if (followTarget == nullptr) return;
  rotation_ = followTarget->rotation();
  position_ = followTarget->position() + Heading(rotation_) * Offset();
  pitchNow_ = framePitchDown;
  placed_ = true;
}

void FollowCamera::LateUpdate() { Step(Time::deltaTime()); }

void FollowCamera::Step(float seconds) {
  if (followTarget == nullptr) return;
  const glm::quat targetRotation = followTarget->rotation();
  const glm::quat heading = Heading(targetRotation);
  const glm::vec3 desired = followTarget->position() + heading * Offset();
  if (!placed_) {
    Snap();
  } else {
    const glm::vec3 gap = glm::inverse(heading) * (desired - position_);
    const glm::vec3 closed(gap.x * Closed(damping[0], seconds), gap.y * Closed(damping[1], seconds),
                           gap.z * Closed(damping[2], seconds));
    position_ += heading * closed;
    rotation_ = glm::slerp(rotation_, targetRotation, Closed(damping[3], seconds));
    pitchNow_ += (framePitchDown - pitchNow_) * Closed(damping[3], seconds);
  }
  // Tipping about the camera's own right axis keeps the horizon level.
  const glm::quat aim = rotation_ * glm::angleAxis(glm::radians(pitchNow_), glm::vec3(1.0f, 0.0f, 0.0f));
  glm::vec3 jolt(0.0f);
  float joltRoll = 0.0f;
  if (shakes != nullptr) {
    for (CameraShakeSource* source : *shakes) {
      source->Advance(seconds);
      jolt += source->offset();
      joltRoll += source->roll();
    }
  }
  node().SetPose(position_ + aim * jolt, aim);
  if (camera_ != nullptr) camera_->roll = roll + joltRoll;
}

}  // namespace td
