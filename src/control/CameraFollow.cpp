/*
 * Moves the camera's rig in one of two modes: along a spline path, with a height eased toward a
 * target, or freely over a bounded plane while sliding. The static functions forward to the single
 * live instance; most of them only change its state, and StepOnRig turns that state into a
 * position and rotation once per frame. The path mode places the rig through the spline follower,
 * which is disabled during sliding so that the two do not compete for the node. Both modes end by
 * turning the rig toward the point held by CameraLookAt.
 */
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

// Equal ends give 0 instead of a division by zero, which covers a level height that is still 0.
float InverseLerp01(float a, float b, float v) { return a != b ? std::clamp((v - a) / (b - a), 0.0f, 1.0f) : 0.0f; }
float Lerp01(float a, float b, float t) { return a + (b - a) * std::clamp(t, 0.0f, 1.0f); }

}  // namespace

CameraFollow* CameraFollow::Instance = nullptr;

void CameraFollow::Awake() {
  Instance = this;
  thisTransform = &node();
  splinePos = node().GetComponent<SplineFollower>();
}

void CameraFollow::OnDestroy() {
  // Clears the pointer only if it is still this rig's, so a rig that woke later stays registered.
  if (Instance == this) Instance = nullptr;
}

// Runs after every Update, so input given during the frame is already in the state being stepped.
void CameraFollow::LateUpdate() { StepOnRig(Time::deltaTime()); }

// The static operations: each acts on the live rig, and without one does nothing.
void CameraFollow::ResetCamera() {
  if (CameraFollow* rig = Instance) rig->ResetCameraOnRig();
}
void CameraFollow::BeginCamera() {
  if (CameraFollow* rig = Instance) rig->BeginCameraOnRig();
}
void CameraFollow::SetHeight(float height) {
  if (CameraFollow* rig = Instance) rig->SetHeightOnRig(height);
}
void CameraFollow::SetSplineFollow(const SplinePath* spline) {
  if (CameraFollow* rig = Instance) rig->SetSplineFollowOnRig(spline);
}
void CameraFollow::SetInput(const glm::vec2& input) {
  if (CameraFollow* rig = Instance) rig->SetInputOnRig(input);
}
void CameraFollow::RefreshLookPos() {
  if (CameraFollow* rig = Instance) rig->RefreshLookPosOnRig();
}
void CameraFollow::SetSlidingMode(bool isMap, const glm::vec3& start) {
  if (CameraFollow* rig = Instance) rig->SetSlidingModeOnRig(isMap, start);
}
void CameraFollow::StopSlidingMode() {
  if (CameraFollow* rig = Instance) rig->StopSlidingModeOnRig();
}
void CameraFollow::SetSlidingTarget(const glm::vec3& target) {
  if (CameraFollow* rig = Instance) rig->SetSlidingTargetOnRig(target);
}
void CameraFollow::Step(float seconds) {
  if (CameraFollow* rig = Instance) rig->StepOnRig(seconds);
}

// Computes the resting pose without touching the rig, using the same height and look formulas as
// the step and RefreshLookPosOnRig; they must change together. With a level height of 20 and a
// target of 10, the look point is at half of look_ver_height (10), so at 5. The position may
// already be written when the result is false.
bool CameraFollow::SettledPose(glm::vec3& position, glm::quat& rotation) {
  const CameraFollow* rig = Instance;
  if (rig == nullptr || rig->isSliding || rig->splinePos == nullptr || !rig->splinePos->hasPath()) return false;
  // The menu's rig drifts at the height it has; a round's rises to its target.
  const float height = rig->isWaiting ? rig->move_ver_cur : rig->move_ver_tar;
  position = rig->splinePos->Evaluate(rig->move_hor) + glm::vec3(0.0f, height, 0.0f);
  const float look = Lerp01(0.0f, rig->look_ver_height, InverseLerp01(0.0f, rig->move_ver_height, height));
  const glm::vec3 toward = glm::vec3(0.0f, look, 0.0f) - position;
  if (glm::dot(toward, toward) <= 1e-6f) return false;
  rotation = LookRotation(toward);
  return true;
}

void CameraFollow::ResetCameraOnRig() {
  move_ver_tar = kMenuHeight;
  // Height following starts slowly again; StepOnRig raises the rate only once the wait is over.
  smooth = kSmoothStart;
  isWaiting = true;
  isSliding = false;
}

void CameraFollow::BeginCameraOnRig() {
  isWaiting = false;
  // Only the target is set, so the rig eases to half the level height from wherever it is.
  move_ver_tar = move_ver_height * 0.5f;
  RefreshLookPosOnRig();
}

// Places the rig at once rather than easing: a height of 20 gives a current height of 10, a look
// maximum of 10 and a look height of 5. The target height is left alone.
void CameraFollow::SetHeightOnRig(float height) {
  move_ver_height = height;
  move_ver_cur = height * 0.5f;
  look_ver_height = height * 0.5f;
  RefreshLookPosOnRig();
}

void CameraFollow::SetSplineFollowOnRig(const SplinePath* spline) {
  if (splinePos == nullptr) return;
  splinePos->SetSpline(spline);
  splinePos->motionOffset = glm::vec2(0.0f, move_ver_cur);
  splinePos->SetPercent(move_hor);
  // Comes last because the direction is taken from the rig's position, which the new path may have
  // changed.
  FaceLookTarget();
}

void CameraFollow::SetInputOnRig(const glm::vec2& input) {
  if (isSliding) {
    // Replaces the previous drag instead of adding to it; the step applies it each frame until the
    // next input arrives.
    deltaOffset = glm::vec3(input.x, input.y, 0.0f);
    return;
  }
  // May leave the range 0 to 1 here; the step wraps it.
  move_hor += input.x;
  // The inner max keeps the upper bound from falling below the lower one, which std::clamp does
  // not allow.
  move_ver_tar = std::clamp(move_ver_tar + input.y, 0.0f, std::max(0.0f, move_ver_height));
  RefreshLookPosOnRig();
}

// Maps the current height to a look height, so the view rises with the rig. The step does not call
// this, so a height it has eased shows in the look point after the next call, for instance from
// the next input.
void CameraFollow::RefreshLookPosOnRig() {
  look_ver_pos = Lerp01(0.0f, look_ver_height, InverseLerp01(0.0f, move_ver_height, move_ver_cur));
  CameraLookAt::SetLookHeight(look_ver_pos);
}

void CameraFollow::SetSlidingModeOnRig(bool isMap, const glm::vec3& start) {
  // A second call while sliding changes nothing, not even the start position; the mode has to be
  // stopped first.
  if (isSliding) return;
  isSliding = true;
  if (CameraManager* manager = CameraManager::Instance) manager->SetDistance(kSlidingFarClip);
  thisTransform->SetPosition(start);
  if (CameraManager* manager = CameraManager::Instance)
    manager->SetFollowOffset(isMap ? StaticValues::CameraMapOffset : StaticValues::CameraOfficeOffset, false, 2.0f);
  lookOffset = isMap ? LookOffsetMap : LookOffsetOffice;
  if (splinePos != nullptr) splinePos->SetEnabled(false);
  thisTransform->SetRotation(glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
  currentPosition = thisTransform->position();
}

void CameraFollow::StopSlidingModeOnRig() {
  if (!isSliding) return;
  isSliding = false;
  isSlidingTarget = false;
  if (splinePos != nullptr) splinePos->SetEnabled(true);
  RefreshLookPosOnRig();
}

void CameraFollow::SetSlidingTargetOnRig(const glm::vec3& target) {
  if (!isSliding) return;
  // The glide starts from where the rig really is, and a new target replaces one still being
  // approached.
  currentPosition = thisTransform->position();
  targetPosition = target;
  isSlidingTarget = true;
}

void CameraFollow::StepOnRig(float seconds) {
  deltaTime = seconds;
  if (isSliding) {
    CameraLookAt::SetLookPos(thisTransform->position() + lookOffset);
    if (isSlidingTarget) {
      // Covers a share of the remaining distance: about 8% in a frame of 1/60 s, and all of it
      // from 0.2 s up, where the clamp keeps it from overshooting.
      currentPosition = glm::mix(currentPosition, targetPosition, std::clamp(seconds * kGlideRate, 0.0f, 1.0f));
      if (glm::distance(currentPosition, targetPosition) < kGlideArrive) isSlidingTarget = false;
    } else {
      // Dragging stays inside the bounds; a place a glide reached beyond them is kept (a drag
      // may bring the rig back in, never farther out), so a selected spot outside is not left.
      const glm::vec3 from = currentPosition;
      currentPosition += glm::vec3(deltaOffset.x, 0.0f, deltaOffset.y);
      // The bounds widen to the starting place when that lies outside: from x = 120 a drag of +5
      // stays at 120, while -5 gives 115, which is then the limit for the next frame.
      currentPosition.x = std::clamp(currentPosition.x, std::min(kSlideMinX, from.x), std::max(kSlideMaxX, from.x));
      currentPosition.z = std::clamp(currentPosition.z, std::min(kSlideMinZ, from.z), std::max(kSlideMaxZ, from.z));
    }
    thisTransform->SetPosition(currentPosition);
    FaceLookTarget();
    return;
  }
  if (isWaiting) {
    move_hor += seconds * kMenuDrift;
  } else {
    // The rate itself eases toward its end value, from 1 to 1.15 in the first 1/60 s, so the
    // height starts gently and follows faster later.
    smooth = Lerp01(smooth, kSmoothEnd, seconds);
    move_ver_cur = Lerp01(move_ver_cur, move_ver_tar, smooth * seconds);
  }
  // Wraps to the opposite end of the path and drops the excess: 1.03 becomes 0, and -0.02 becomes
  // 1.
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
  if (CameraLookAt::Instance == nullptr) return;
  const glm::vec3 toward = CameraLookAt::Position() - thisTransform->position();
  // Closer than 0.001 units there is no usable direction, so the rig keeps its last rotation.
  if (glm::dot(toward, toward) > 1e-6f) thisTransform->SetRotation(LookRotation(toward));
}

}  // namespace td
