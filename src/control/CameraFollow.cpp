#include "control/CameraFollow.h"

#include <algorithm>
#include <glm/common.hpp>
#include <glm/geometric.hpp>

#include "control/CameraLookAt.h"
#include "control/CameraManager.h"
#include "control/SplineFollower.h"
#include "core/StaticValues.h"
#include "platform/render/Camera.h"
#include "platform/scene/Node.h"
#include "platform/scene/Time.h"

namespace td {
namespace {

float InverseLerp01(float a, float b, float v) { return a != b ? std::clamp((v - a) / (b - a), 0.0f, 1.0f) : 0.0f; }
float Lerp01(float a, float b, float t) { return a + (b - a) * std::clamp(t, 0.0f, 1.0f); }

}  // namespace

void CameraFollow::Awake() {
  thisTransform = &node();
  splinePos = node().GetComponent<SplineFollower>();
  move_hor = 0.0f;
  move_ver_cur = move_ver_tar = move_ver_height = 0.0f;
  look_ver_pos = look_ver_height = 0.0f;
  smooth = kSmoothStart;
  deltaTime = 0.0f;
  isWaiting = isSliding = isSlidingTarget = false;
  deltaOffset = currentPosition = targetPosition = lookOffset = glm::vec3(0.0f);
}

void CameraFollow::OnDestroy() {
  if (thisTransform == &node()) {
    thisTransform = nullptr;
    splinePos = nullptr;
  }
}

void CameraFollow::LateUpdate() { Step(Time::deltaTime()); }

void CameraFollow::ResetCamera() {
  move_ver_tar = kMenuHeight;
  smooth = kSmoothStart;
  isWaiting = true;
  isSliding = false;
}

void CameraFollow::BeginCamera() {
  isWaiting = false;
  move_ver_tar = move_ver_height * 0.5f;
  RefreshLookPos();
}

void CameraFollow::SetHeight(float height) {
  move_ver_height = height;
  move_ver_cur = height * 0.5f;
  look_ver_height = height * 0.5f;
  RefreshLookPos();
}

void CameraFollow::SetSplineFollow(const SplinePath* spline) {
  if (splinePos == nullptr) return;
  splinePos->SetSpline(spline);
  splinePos->motionOffset = glm::vec2(0.0f, move_ver_cur);
  splinePos->SetPercent(move_hor);
  FaceLookTarget();
}

void CameraFollow::SetInput(const glm::vec2& input) {
  if (isSliding) {
    deltaOffset = glm::vec3(input.x, input.y, 0.0f);
    return;
  }
  move_hor += input.x;
  move_ver_tar = std::clamp(move_ver_tar + input.y, 0.0f, std::max(0.0f, move_ver_height));
  RefreshLookPos();
}

void CameraFollow::RefreshLookPos() {
  look_ver_pos = Lerp01(0.0f, look_ver_height, InverseLerp01(0.0f, move_ver_height, move_ver_cur));
  CameraLookAt::SetLookHeight(look_ver_pos);
}

void CameraFollow::SetSlidingMode(bool isMap, const glm::vec3& start) {
  if (isSliding) return;
  isSliding = true;
  if (CameraManager* manager = CameraManager::Instance) manager->SetDistance(kSlidingFarClip);
  if (thisTransform != nullptr) thisTransform->SetPosition(start);
  if (CameraManager* manager = CameraManager::Instance)
    manager->SetFollowOffset(isMap ? StaticValues::CameraMapOffset : StaticValues::CameraOfficeOffset, false, 2.0f);
  lookOffset = isMap ? LookOffsetMap : LookOffsetOffice;
  if (splinePos != nullptr) splinePos->SetEnabled(false);
  if (thisTransform != nullptr) thisTransform->SetRotation(glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
  currentPosition = thisTransform != nullptr ? thisTransform->position() : start;
}

void CameraFollow::StopSlidingMode() {
  if (!isSliding) return;
  isSliding = false;
  isSlidingTarget = false;
  if (splinePos != nullptr) splinePos->SetEnabled(true);
  RefreshLookPos();
}

void CameraFollow::SetSlidingTarget(const glm::vec3& target) {
  if (!isSliding) return;
  if (thisTransform != nullptr) currentPosition = thisTransform->position();
  targetPosition = target;
  isSlidingTarget = true;
}

void CameraFollow::Step(float seconds) {
  deltaTime = seconds;
  if (isSliding) {
    if (thisTransform != nullptr) CameraLookAt::SetLookPos(thisTransform->position() + lookOffset);
    if (isSlidingTarget) {
      currentPosition = glm::mix(currentPosition, targetPosition, std::clamp(seconds * kGlideRate, 0.0f, 1.0f));
      if (glm::distance(currentPosition, targetPosition) < kGlideArrive) isSlidingTarget = false;
    } else {
      // Dragging stays inside the bounds; a place a glide reached beyond them is kept (a drag
      // may bring the rig back in, never farther out), so a selected spot outside is not left.
      const glm::vec3 from = currentPosition;
      currentPosition += glm::vec3(deltaOffset.x, 0.0f, deltaOffset.y);
      currentPosition.x = std::clamp(currentPosition.x, std::min(kSlideMinX, from.x), std::max(kSlideMaxX, from.x));
      currentPosition.z = std::clamp(currentPosition.z, std::min(kSlideMinZ, from.z), std::max(kSlideMaxZ, from.z));
    }
    if (thisTransform != nullptr) thisTransform->SetPosition(currentPosition);
    FaceLookTarget();
    return;
  }
  if (isWaiting) {
    move_hor += seconds * kMenuDrift;
  } else {
    smooth = Lerp01(smooth, kSmoothEnd, seconds);
    move_ver_cur = Lerp01(move_ver_cur, move_ver_tar, smooth * seconds);
  }
  if (move_hor > 1.0f) move_hor = 0.0f;
  if (move_hor < 0.0f) move_hor = 1.0f;
  if (splinePos != nullptr && splinePos->enabled()) {
    splinePos->motionOffset = glm::vec2(0.0f, move_ver_cur);
    splinePos->SetPercent(move_hor);
  }
  FaceLookTarget();
}

void CameraFollow::FaceLookTarget() {
  // The rig faces the look target; the camera's aim copies the rig's rotation.
  if (thisTransform == nullptr || CameraLookAt::thisTransform == nullptr) return;
  const glm::vec3 toward = CameraLookAt::Position() - thisTransform->position();
  if (glm::dot(toward, toward) > 1e-6f) thisTransform->SetRotation(LookRotation(toward));
}

}  // namespace td
