/*
 * Drives the game cameras by writing into the follow body: offset, damping, roll and the framing
 * correction. Requests such as SetFollowOffset, SlowMoActivate or StartRotation mostly set targets
 * and flags, and Update eases toward them each frame. Awake must find the cameras, shake sources
 * and body first, since the other methods work on those. The field of view is settled before the
 * framing, which is fitted through that lens.
 */
#include "control/CameraManager.h"

#include <algorithm>
#include <cmath>
#include <glm/common.hpp>
#include <glm/geometric.hpp>

#include "control/CameraFollow.h"
#include "control/CameraShakeSource.h"
#include "control/FollowCamera.h"
#include "control/HandsLogic.h"
#include "core/StaticValues.h"
#include "platform/render/Camera.h"
#include "platform/render/RenderSystem.h"
#include "platform/scene/Node.h"
#include "platform/scene/Scene.h"
#include "platform/scene/Time.h"
#include "platform/system/Random.h"
#include "screens/UIManager.h"

namespace td {
namespace {

// A may be larger than B: from 1 down to 0.1, a value of 0.55 gives -0.45 / -0.9 = 0.5. Equal ends
// give 0 instead of a division by zero.
float InverseLerp01(float a, float b, float v) { return a != b ? std::clamp((v - a) / (b - a), 0.0f, 1.0f) : 0.0f; }

constexpr int kGameCamera = 0;
constexpr int kSecondGameCamera = 1;
constexpr int kMenuItemsCamera = 2;
constexpr float kZoomDistanceShare = 0.8f;
constexpr float kZoomStart = 3.0f;  ///< office offset gap below which the view counts as not zoomed

}  // namespace

CameraManager* CameraManager::Instance = nullptr;

void CameraManager::Awake() {
  Instance = this;
  Cameras.clear();
  node().GetComponentsInChildren<Camera>(Cameras, true);
  cam_impulse.clear();
  node().GetComponentsInChildren<CameraShakeSource>(cam_impulse, true);
  body_ = node().GetComponentInChildren<FollowCamera>(true);
  thisTransform = Cameras.empty() ? nullptr : &Cameras[kGameCamera]->node();
  cur_offset_pos = tar_offset_pos = body_ != nullptr ? body_->followOffset : glm::vec3(0.0f);
  if (body_ != nullptr) {
    body_->shakes = &cam_impulse;
    // Captured before GameSceneSmooth can overwrite the damping, so RestoreSmooth has the original
    // values to copy back.
    for (int i = 0; i < FollowCamera::kDampingSlots; ++i)
      cam_game_values[static_cast<size_t>(i)] = body_->damping[static_cast<size_t>(i)];
  }
  zoomDistance =
      kZoomDistanceShare * glm::distance(StaticValues::CameraOfficeOffset, StaticValues::CameraOfficeLookOffset);
  if (RenderSystem* render = scene().GetSystem<RenderSystem>()) render->settings().targetFrameRate = kTargetFrameRate;
  // Keeping the screen awake is the window's business (the app turns the screen saver off);
  // opaque draws are sorted by material, never by distance, so there is no sorting to switch off.
}

void CameraManager::Start() { UpdateCameraResolution(); }

void CameraManager::OnDestroy() {
  if (Instance == this) Instance = nullptr;
}

// A new target starts from where the body is now, even in the middle of another transition, and
// the speed builds up again from zero, so the camera does not jump.
void CameraManager::SetFollowOffset(const glm::vec3& value, bool smoothChange, float speed) {
  if (value == tar_offset_pos) return;
  tarLerpSpeed = speed;
  lerpSpeed = 0.0f;
  cur_offset_pos = body_ != nullptr ? body_->followOffset : cur_offset_pos;
  tar_offset_pos = value;
  if (smoothChange) {
    isNewOffset = true;
  } else {
    isNewOffset = false;
    if (body_ != nullptr) body_->followOffset = value;
    cur_offset_pos = value;
  }
}

void CameraManager::Update() {
  const float dt = Time::deltaTime();
  // Any window size: a screen of another shape (a resized window, full screen) gets its own
  // field of view and scaling rule at once.
  if (!Cameras.empty() && Cameras[kGameCamera]->aspect() != resolutionAspect_) UpdateCameraResolution();
  if (isNewOffset) {
    // The speed itself eases toward its target, which gives a soft start. With a target speed of 3
    // and frames of 0.02 s, it is 0.06 after the first frame and about 0.119 after the second; the
    // first step covers only 0.12% of the gap.
    lerpSpeed += (tarLerpSpeed - lerpSpeed) * std::clamp(dt, 0.0f, 1.0f);
    cur_offset_pos = glm::mix(cur_offset_pos, tar_offset_pos, std::clamp(lerpSpeed * dt, 0.0f, 1.0f));
    if (body_ != nullptr) body_->followOffset = cur_offset_pos;
    // Each step covers a share of what is left, so the offset would creep on for long without this
    // arrival distance.
    if (glm::distance(cur_offset_pos, tar_offset_pos) < kOffsetArrive) isNewOffset = false;
  }
  // A paused game (no game time this frame) keeps its slow motion where it was.
  if (isSlowMo && dt > 0.0f) {
    // Per frame, not per second: the recovery takes the same number of frames at any frame time.
    const float scale = Time::timeScale() + kTimeScaleRecovery;
    // From a scale of 0.3 the recovery takes about 70 frames. The last step sets exactly 1 rather
    // than overshooting.
    if (scale >= 1.0f) {
      Time::SetTimeScale(1.0f);
      isSlowMo = false;
      isSlowMoActive = false;
    } else {
      Time::SetTimeScale(scale);
    }
  }
  if (isRotation) {
    // Each frame closes a share DT of the remaining angle, so the roll starts quickly and flattens
    // out; it runs until BackRotation clears the flag.
    cur_rotate += (rotate_target - cur_rotate) * std::clamp(dt, 0.0f, 1.0f);
    if (body_ != nullptr) body_->roll = cur_rotate;
  }
  // Runs after the aspect check above, so a reshaped screen is fitted with its new field of view.
  RefreshFraming();
  if (thisTransform != nullptr) CamPos = thisTransform->position();
}

void CameraManager::FrameStructure(const glm::vec3& boxMin, const glm::vec3& boxMax) {
  structureMin_ = boxMin;
  structureMax_ = boxMax;
  framingDue_ = true;
  RefreshFraming();
}

// Called every frame, but the fit, a costly search, is worked only when the view, the aspect or
// the structure has changed. FrameStructure sets framingDue_ because a new box alone would not
// show in the other two comparisons.
void CameraManager::RefreshFraming() {
  if (body_ == nullptr || Cameras.empty()) return;
  const CameraFollow* rig = CameraFollow::Instance;
  const FramedView view = rig == nullptr || rig->isSliding ? FramedView::none
                          : rig->isWaiting                 ? FramedView::menu
                                                           : FramedView::round;
  const float aspect = Cameras[kGameCamera]->aspect();
  if (!framingDue_ && view == framedView_ && aspect == framedAspect_) return;
  framingDue_ = false;
  framedView_ = view;
  framedAspect_ = aspect;
  framing_ = Framing{};
  glm::vec3 rigAt(0.0f);
  glm::quat rigTurn(1.0f, 0.0f, 0.0f, 0.0f);
  // The members start as an empty box (top -1, bottom 0), so nothing is framed before
  // FrameStructure. SettledPose comes last and fills the rig's pose used below.
  const bool framed =
      view != FramedView::none && structureMax_.y >= structureMin_.y && CameraFollow::SettledPose(rigAt, rigTurn);
  if (framed) {
    // Fitted from the view's own resting offset: the held finger's farther look offset then
    // shows it all too, and the pull-back does not breathe while the player looks around.
    const bool menu = view == FramedView::menu;
    const glm::vec3 offset = menu ? StaticValues::CameraMenuOffset : StaticValues::CameraIngameOffset;
    const glm::vec3 eye = rigAt + FollowCamera::Heading(rigTurn) * offset;
    framing_ = CameraFraming::Fit(structureMin_, structureMax_, eye, rigTurn, Cameras[kGameCamera]->fieldOfView, aspect,
                                  menu ? kMenuBand : kRoundBand);
  }
  // Written in the unframed case too: the zero correction then clears the one of the previous
  // view.
  body_->framePullBack = framing_.pullBack;
  body_->framePitchDown = framing_.pitchDown;
}

void CameraManager::GameSceneSmooth(float value) {
  if (body_ == nullptr) return;
  for (float& d : body_->damping) d = value;
}

void CameraManager::RestoreGameSceneSmooth() {
  // Drops a restore still waiting, so a second snap gets its full delay instead of being undone
  // early by the first one's timer.
  CancelInvoke("RestoreSmooth");
  Invoke("RestoreSmooth", &CameraManager::RestoreSmooth, kRestoreDelay);
}

void CameraManager::RestoreSmooth() {
  if (body_ == nullptr) return;
  for (int i = 0; i < FollowCamera::kDampingSlots; ++i)
    body_->damping[static_cast<size_t>(i)] = cam_game_values[static_cast<size_t>(i)];
}

void CameraManager::SetDistance(float value) {
  for (int i : {kGameCamera, kSecondGameCamera}) {
    if (i < static_cast<int>(Cameras.size())) Cameras[static_cast<size_t>(i)]->farClipPlane = value;
  }
}

void CameraManager::UICameraView(bool active) {
  const int count = static_cast<int>(Cameras.size());
  for (int i = 0; i < count && i <= kMenuItemsCamera; ++i) {
    const bool menuItems = i == kMenuItemsCamera;
    Cameras[static_cast<size_t>(i)]->SetEnabled(menuItems ? active : !active);
  }
}

void CameraManager::Impulse(int impusleID) {
  if (!shakeEnabled_) return;
  if (impusleID < 0 || impusleID >= static_cast<int>(cam_impulse.size())) return;
  cam_impulse[static_cast<size_t>(impusleID)]->GenerateImpulse();
}

void CameraManager::SlowMoActivate(float time, float scale) {
  if (!slowMotionEnabled_) return;
  // A running slow motion is replaced: its timer goes, and isSlowMo is cleared so that Update does
  // not raise the new scale before TIME is over. isSlowMoActive stays set through the recovery,
  // until the scale is back at 1.
  CancelInvoke("OutSlowMo");
  isSlowMo = false;
  isSlowMoActive = true;
  Invoke("OutSlowMo", &CameraManager::OutSlowMo, time);
  Time::SetTimeScale(scale);
}

void CameraManager::OutSlowMo() { isSlowMo = true; }

void CameraManager::SetShakeEnabled(bool enabled) {
  shakeEnabled_ = enabled;
  if (enabled) return;
  for (CameraShakeSource* shake : cam_impulse) shake->Stop();
}

void CameraManager::SetSlowMotionEnabled(bool enabled) {
  slowMotionEnabled_ = enabled;
  // Without a slow motion under way the time scale is left alone, as it may have been set for
  // another reason.
  if (enabled || !isSlowMoActive) return;
  CancelInvoke("OutSlowMo");
  Time::SetTimeScale(1.0f);
  isSlowMo = isSlowMoActive = false;
}

void CameraManager::StartRotation() {
  cur_rotate = 0.0f;
  rotate_target = Random::Current().Range(0, 100) < 50 ? -kRollDegrees : kRollDegrees;
  isRotation = true;
}

void CameraManager::BackRotation() {
  isRotation = false;
  cur_rotate = 0.0f;
  if (body_ != nullptr) body_->roll = 0.0f;
}

// Narrow screens get a taller view: 48 degrees at an aspect of 1 or more, 64.5 at 0.55, and 81 at
// 0.1 or less.
float CameraManager::FieldOfViewFor(float aspect) {
  const float t = InverseLerp01(1.0f, 0.1f, aspect);
  return kBaseFieldOfView * (0.8f + (1.35f - 0.8f) * t);
}

void CameraManager::UpdateCameraResolution() {
  const Camera* game = Cameras.empty() ? nullptr : Cameras[kGameCamera];
  const float aspect = game != nullptr ? game->aspect() : 0.0f;
  // Without a usable aspect the last field of view and layout stay in force.
  if (aspect <= 0.0f) return;
  resolutionAspect_ = aspect;
  const float fov = FieldOfViewFor(aspect);
  for (int i : {kGameCamera, kSecondGameCamera}) {
    if (i < static_cast<int>(Cameras.size())) Cameras[static_cast<size_t>(i)]->fieldOfView = fov;
  }
  isWideScreen = aspect > kWideAspect;
  UIManager::SetScreen(isWideScreen);
  if (HandsLogic::Instance != nullptr) HandsLogic::Instance->FitToView(fov, aspect);
}

float CameraManager::ZoomValue() const {
  // zoomDistance is 80% of the way between the two office offsets, so the value reaches 1 before
  // the camera arrives. With offsets 20 apart it is 16, and a gap of 9.5 gives 6.5 / 13 = 0.5.
  return InverseLerp01(kZoomStart, zoomDistance, glm::distance(StaticValues::CameraOfficeOffset, cur_offset_pos));
}

}  // namespace td
