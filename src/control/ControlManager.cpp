/*
 * Turns one finger, or the keys and pad, into camera drags, taps on targets and bomb throws,
 * according to the mode in input_id. Update reads the touch, UpdateInput turns it into a drag
 * measured against a ring around an anchor, and SlideAction passes that to the camera rig.
 * Release, tap and keys are handled after that, in this order. StopInput and ControlActivate
 * switch the whole component off and on around overlays and pauses. PrepareControls must have set
 * the ring's radius before drags have any effect.
 */
#include "control/ControlManager.h"

#include <algorithm>
#include <glm/common.hpp>
#include <glm/geometric.hpp>

#include "control/BombControls.h"
#include "control/CameraFollow.h"
#include "control/CameraManager.h"
#include "control/KeyBindings.h"
#include "control/StateAnimator.h"
#include "control/TapTarget.h"
#include "core/GameData.h"
#include "core/StaticValues.h"
#include "platform/input/KeyInput.h"
#include "platform/input/TouchInput.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/render/Camera.h"
#include "platform/scene/Node.h"
#include "platform/scene/Scene.h"
#include "platform/scene/Time.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UISystem.h"
#include "screens/UIAnimation.h"
#include "screens/UIManager.h"

namespace td {
namespace {

// Values of input_id. They also index offset_size and are compared with a target's TapMode, so the
// numbers must agree in all three places.
constexpr int kRound = 0, kMap = 1, kOffices = 2, kMenu = 3;
constexpr std::string_view kTriggerPress = "press";
constexpr std::string_view kTriggerRelease = "release";
constexpr std::string_view kStateHide = "hide";

float InverseLerp01(float a, float b, float v) { return a != b ? std::clamp((v - a) / (b - a), 0.0f, 1.0f) : 0.0f; }

bool IsDown(const TouchInput* input) { return input != nullptr && input->touchCount() > 0; }

}  // namespace

ControlManager* ControlManager::Instance = nullptr;

void ControlManager::Awake() {
  Instance = this;
  input_ = scene().GetSystem<TouchInput>();
  keys_ = scene().GetSystem<KeyInput>();
  ui_ = scene().GetSystem<UISystem>();
  cameraMain = node().GetComponentInChildren<Camera>(true);
}

void ControlManager::Start() {
  // A screens_ already set means the signal is connected; a second connection would handle each
  // overlay twice.
  if (screens_ != nullptr || UIManager::Instance == nullptr) return;
  screens_ = UIManager::Instance;
  screens_->overlayShown.Connect<&ControlManager::OnOverlay>(this);
}

void ControlManager::OnDestroy() {
  // Disconnects only while the same UIManager is still the live one; if it went first, screens_ no
  // longer points to a living object.
  if (screens_ != nullptr && UIManager::Instance == screens_) screens_->overlayShown.Disconnect(this);
  screens_ = nullptr;
  if (Instance == this) Instance = nullptr;
}

void ControlManager::OnOverlay(bool shown) {
  if (shown) {
    StopInput();
  } else {
    PauseInput(UIManager::kOverlayInputPause);
  }
}

// A higher sensitivity gives a smaller ring, so the same finger movement covers a larger share of
// the radius and turns the camera more.
float ControlManager::RingSide(float sensitivity) {
  const float t = InverseLerp01(kSensitivityLow, kSensitivityHigh, sensitivity);
  return kRingLargest + (kRingSmallest - kRingLargest) * t;
}

void ControlManager::SetInputID(int newID) {
  // Clamped because input_id is used unchecked as an index into offset_size.
  input_id = std::clamp(newID, 0, kModes - 1);
  PrepareControls();
}

void ControlManager::PrepareControls() {
  const float sensitivity = GameData::data != nullptr ? GameData::data->control_sensetivity.Get() : 1.0f;
  const float side = RingSide(sensitivity);
  rect_input.size = glm::vec2(side);
  FindControlScreen();
  if (ringRect_ != nullptr) ringRect_->sizeDelta = rect_input.size;
  // The ring is laid out in the UI's reference pixels; the canvas scales them to the screen.
  const Camera* view = cameraMain != nullptr ? cameraMain : Camera::Main(scene());
  if (controlCanvas_ != nullptr) {
    rect_parent_scale = controlCanvas_->scaleFactor();
  } else if (view != nullptr) {
    rect_parent_scale = static_cast<float>(view->pixelWidth()) / kReferenceWidth;
  }
  // Touches come in screen pixels, so the radius is converted to them: a ring 400 units wide at a
  // scale of 1.5 gives 300 pixels. The tap distance is a share of this radius and so follows both
  // sensitivity and screen size.
  maxOffset = rect_input.size.x * 0.5f * rect_parent_scale;
  tap_distance = maxOffset * kTapShare;
  // Anchor and finger are put on the same point, so a change of mode or ring size starts without a
  // leftover drag.
  fingerDownPos = fingerCurPos = cursorPosition;
  ShowControl();
  if (!ShowFinger && anim_finger != nullptr) anim_finger->Play(kStateHide, 0, 0.0f);
}

void ControlManager::StopInput() {
  // Cancels everything pending: a hold waiting to move the camera, and an earlier pause's
  // ControlActivate, which would otherwise switch the input back on too soon.
  CancelInvoke();
  SetEnabled(false);
  keyLook_ = glm::vec2(0.0f);
  if (crosshair_ != nullptr) crosshair_->SetActive(false);
  if (ui_ != nullptr) ui_->eventSystem().SetEnabled(false);
  isTap = false;  // a press cut short by a stop is no tap either
  if (isPressed) {
    isPressed = false;
    HideControl();
  }
}

void ControlManager::PauseInput(float pauseTime) {
  // StopInput has to come first, as it cancels the pending calls, this one included.
  StopInput();
  Invoke("ControlActivate", &ControlManager::ControlActivate, pauseTime);
}

void ControlManager::ControlActivate() {
  // Input that is already on is left alone; going on would turn a finger in mid-drag into a new
  // press.
  if (enabled()) return;
  if (ui_ != nullptr) ui_->eventSystem().SetEnabled(true);
  const glm::vec2 pointer = input_ != nullptr ? input_->pointerPosition() : cursorPosition;
  // The pointer may have travelled while input was off. Starting anchor and finger from its
  // present place keeps that distance from counting as a drag.
  cursorPosition = fingerDownPos = fingerCurPos = pointer;
  if (IsDown(input_)) {
    // The held finger is taken as a new press where it is now.
    curTouch = input_->GetTouch(0);
    curTouch.phase = TouchPhase::began;
    touchID = curTouch.fingerId;
    if (!isPressed) ShowControl();
    if (ShowFinger) rect_input.position = cursorPosition;
  }
  // Takes up the began phase set above at once, so a held finger is registered as a press before
  // the first Update.
  UpdateInput();
  SetEnabled(true);
}

bool ControlManager::IsPointerOverUIObject() const {
  return ui_ != nullptr && ui_->IsPointerOverUIObject(fingerCurPos);
}

void ControlManager::FindControlScreen() {
  // The found ring marks the search as done. Until the Control screen exists the method returns
  // early and is simply tried again by Update.
  if (ringRect_ != nullptr || UIManager::Instance == nullptr) return;
  const UIAnimation* screen = UIManager::Screen(UIManager::id::Control);
  if (screen == nullptr) return;
  Node& root = screen->node();
  controlCanvas_ = root.GetComponent<Canvas>();
  if (Node* ring = root.Find("Panel/Input")) ringRect_ = ring->GetComponent<RectTransform>();
  if (Node* marker = root.Find("Panel/Finger")) fingerRect_ = marker->GetComponent<RectTransform>();
}

void ControlManager::PlaceControlScreen() {
  if (ui_ == nullptr || controlCanvas_ == nullptr) return;
  // Both are anchored at the middle of a panel spanning the screen; positions are canvas units.
  const float scale = controlCanvas_->scaleFactor() > 0.0f ? controlCanvas_->scaleFactor() : 1.0f;
  // Example: on a 1080 by 1920 screen at a scale of 1.5, a finger at (810, 960) lies 270 pixels
  // right of the middle and is placed at (180, 0).
  const glm::vec2 middle = ui_->screenSize() * 0.5f;
  if (ringRect_ != nullptr) ringRect_->anchoredPosition = (rect_input.position - middle) / scale;
  if (fingerRect_ != nullptr) fingerRect_->anchoredPosition = (rect_finger.position - middle) / scale;
}

void ControlManager::ShowControl() {
  if (UIManager::Instance != nullptr) UIManager::ShowUI(UIManager::id::Control, false);
}

void ControlManager::HideControl() {
  if (UIManager::Instance != nullptr) UIManager::HideUI(UIManager::id::Control, false);
}

void ControlManager::Update() {
  // The ring and marker of the Control screen take the marker animation's scale, so they stay
  // hidden until a press and shrink away on release; without a marker animation they are hidden.
  FindControlScreen();
  const float shown = ShowFinger && anim_finger != nullptr ? anim_finger->node().localScale().x : 0.0f;
  const glm::vec3 markerScale(shown, shown, 1.0f);
  if (ringRect_ != nullptr && ringRect_->node().localScale() != markerScale)
    ringRect_->node().SetLocalScale(markerScale);
  if (fingerRect_ != nullptr && fingerRect_->node().localScale() != markerScale)
    fingerRect_->node().SetLocalScale(markerScale);
  const bool down = IsDown(input_);
  if (down) {
    curTouch = input_->GetTouch(0);
    cursorPosition = curTouch.position;
    // Another finger has become the first touch without a release in between. Moving the anchor to
    // it keeps the distance between the two fingers from being read as a drag.
    if (curTouch.fingerId != touchID) {
      fingerCurPos = fingerDownPos = cursorPosition;
      touchID = curTouch.fingerId;
    }
  }
  UpdateInput();
  SlideAction();
  // The press ends in the first frame without a touch. A tap is recognised earlier, while the
  // ended touch is still listed, so TapAction has run by the time ReleaseAction reads tapped_.
  if (!down && isPressed) {
    isPressed = false;
    if (ShowFinger && anim_finger != nullptr) anim_finger->SetTrigger(kTriggerRelease);
    ReleaseAction();
  }
  if (curTouch.phase == TouchPhase::ended && isTap) {
    isTap = false;
    tapped_ = true;
    TapAction();
  }
  // Comes after SlideAction, which sends the finger's drag every frame, pressed or not; a held
  // key's input must be the later one to count.
  UpdateKeys();
}

void ControlManager::UpdateKeys() {
  if (keys_ == nullptr) return;
  if (keys_->ChangedThisFrame()) keysInUse_ = true;
  if (IsDown(input_) && curTouch.phase == TouchPhase::began) keysInUse_ = false;  // the finger is back
  const KeyInput& keys = *keys_;
  auto held = [&](KeyAction action) { return ActionHeld(keys, action) ? 1.0f : 0.0f; };
  // Opposite keys cancel out. Keys and both sticks are added up and then clamped per axis, so
  // using two devices together turns no faster than one at full reach.
  glm::vec2 look(held(KeyAction::lookRight) - held(KeyAction::lookLeft),
                 held(KeyAction::lookUp) - held(KeyAction::lookDown));
  look += glm::vec2(keys.Axis(PadAxis::leftX), keys.Axis(PadAxis::leftY));
  look += glm::vec2(keys.Axis(PadAxis::rightX), keys.Axis(PadAxis::rightY));
  look = glm::clamp(look, glm::vec2(-1.0f), glm::vec2(1.0f));
  keyLook_ = glm::mix(keyLook_, look, std::clamp(Time::deltaTime() / kKeyLookEase, 0.0f, 1.0f));
  // The easing only approaches zero, so a small remainder is cut off. Otherwise keys let go would
  // keep overriding the finger's fading drag.
  if (glm::length(look) == 0.0f && glm::length(keyLook_) < 0.01f) keyLook_ = glm::vec2(0.0f);
  const bool looks = input_id == kRound || input_id == kMap || input_id == kOffices;
  // A key held toward a side is a drag to that side of the ring held there; the finger wins.
  if (looks && !isPressed && keyLook_ != glm::vec2(0.0f)) {
    const glm::vec2 s = offset_size[static_cast<size_t>(input_id)];
    CameraFollow::SetInput(-keyLook_ * s);
  }
  if (input_id == kRound && cameraMain != nullptr && bombs != nullptr) {
    // Detonating goes first: with both actions pressed in one frame no bomb is thrown.
    if (ActionPressed(keys, KeyAction::detonate)) {
      bombs->ExplodeBombs();
    } else if (ActionPressed(keys, KeyAction::throwBomb)) {
      const glm::vec2 middle(static_cast<float>(cameraMain->pixelWidth()) * 0.5f,
                             static_cast<float>(cameraMain->pixelHeight()) * 0.5f);
      // Throws through the middle of the screen, where no finger points. The detonator is not
      // tested, since the keys have their own action for it.
      RoundTap(cameraMain->ScreenPointToRay(middle), false);
    }
  }
  PlaceCrosshair();
}

void ControlManager::PlaceCrosshair() {
  if (crosshair_ == nullptr && UIManager::Instance != nullptr) {
    if (const UIAnimation* screen = UIManager::Screen(UIManager::id::IngameHUD)) {
      crosshair_ = screen->node().Find("Panel/Crosshair");
    }
  }
  if (crosshair_ == nullptr) return;
  const bool shown = keysInUse_ && input_id == kRound;
  // Compared with the node's real state, not a remembered one, because StopInput hides the
  // crosshair on its own.
  if (crosshair_->activeSelf() != shown) crosshair_->SetActive(shown);
}

void ControlManager::UpdateInput() {
  const bool down = IsDown(input_);
  if (down) fingerCurPos = cursorPosition;
  if (down && curTouch.phase == TouchPhase::began) {
    // A began phase during a press does not start a second hold timer or a new tap; it only moves
    // the anchors below.
    if (!isPressed) {
      isPressed = true;
      isTap = true;
      tapped_ = false;
      TapBeginAction();
    }
    // Two anchors are kept: fingerDownPos drifts after the finger, while fingerDownTapPos stays
    // put, so a slow drag still adds up to more than the tap distance.
    fingerDownPos = fingerDownTapPos = fingerCurPos;
    if (ShowFinger) {
      rect_input.position = cursorPosition;
      if (anim_finger != nullptr) anim_finger->SetTrigger(kTriggerPress);
    }
  }
  if (isTap) {
    deltaOffsetTap = fingerCurPos - fingerDownTapPos;
    if (glm::length(deltaOffsetTap) > tap_distance) isTap = false;  // a drag for good
  }
  deltaOffset = fingerCurPos - fingerDownPos;
  const float length = glm::length(deltaOffset);
  deltaOffsetClamped = length > maxOffset && length > 0.0f ? deltaOffset * (maxOffset / length) : deltaOffset;
  // Beyond the ring the anchor is dragged along, exactly the radius behind the finger.
  if (length > maxOffset) fingerDownPos += deltaOffset - deltaOffsetClamped;
  const glm::vec2 s = offset_size[static_cast<size_t>(input_id)];
  const float r = maxOffset;
  for (int axis = 0; axis < 2; ++axis) {
    const float t = InverseLerp01(-r, r, deltaOffsetClamped[axis]);
    // Maps -r..r to s..-s, so the sign is reversed: with r = 100 and s = 90, a drag of 50 gives t
    // = 0.75 and 90 - 180 * 0.75 = -45. A radius of zero, before PrepareControls, gives no drag.
    deltaOffsetFinal[axis] = r > 0.0f ? s[axis] + (-s[axis] - s[axis]) * t : 0.0f;
  }
  if (ShowFinger) {
    rect_finger.position = cursorPosition;
    rect_input.position = fingerDownPos;
    PlaceControlScreen();
  }
  // A finger held still lets the look decay: to keep turning, the player keeps sliding.
  fingerDownPos = glm::mix(fingerDownPos, fingerCurPos, std::clamp(Time::deltaTime() * kAnchorRelax, 0.0f, 1.0f));
}

void ControlManager::SlideAction() {
  if (input_id == kRound || input_id == kMap || input_id == kOffices) CameraFollow::SetInput(deltaOffsetFinal);
}

// The farther view waits for a hold, so a short tap, whose release cancels the call, does not move
// the camera.
void ControlManager::TapBeginAction() {
  if (input_id == kRound) Invoke("SetLookOffset", &ControlManager::SetLookOffset, kRoundHoldDelay);
  if (input_id == kOffices) Invoke("SetLookOffset", &ControlManager::SetLookOffset, kOfficeHoldDelay);
}

// Looks at the mode again because it may have changed since the press. In a round whose last bomb
// is in play the offset is left as it is, and ReleaseAction makes the same exception.
void ControlManager::SetLookOffset() {
  CameraManager* camera = CameraManager::Instance;
  if (camera == nullptr) return;
  if (input_id == kOffices) camera->SetFollowOffset(StaticValues::CameraOfficeLookOffset, true, 12.0f);
  if (input_id == kRound && !(bombs != nullptr && bombs->IsLast()))
    camera->SetFollowOffset(StaticValues::CameraIngameLookOffset, true, 1.0f);
}

void ControlManager::ReleaseAction() {
  CameraManager* camera = CameraManager::Instance;
  if (input_id == kRound) {
    CancelInvoke("SetLookOffset");
    if (camera != nullptr && !(bombs != nullptr && bombs->IsLast()))
      camera->SetFollowOffset(StaticValues::CameraIngameOffset, true, 3.0f);
    return;
  }
  if (input_id != kOffices) return;
  CancelInvoke("SetLookOffset");
  if (camera != nullptr) camera->SetFollowOffset(StaticValues::CameraOfficeOffset, true, 12.0f);
  // After a drag the room nearest the middle of the screen becomes the selected one. A tap has
  // picked its own room already: the release that follows it must not put back the one in the
  // middle (which it would, the camera having barely begun its glide to the tapped room).
  if (tapped_ || IsPointerOverUIObject() || cameraMain == nullptr) return;
  const glm::vec2 point(static_cast<float>(cameraMain->pixelWidth()) * 0.5f,
                        static_cast<float>(cameraMain->pixelHeight()) * kOfficePickHeight);
  tapTarget = Pick(cameraMain->ScreenPointToRay(point));
  if (tapTarget != nullptr) tapTarget->OnDragPicked();
}

// Looks only at the first hit and searches upward from its collider, so a target may have
// colliders on child nodes. A target of another mode is refused, even when the ray meets it.
TapTarget* ControlManager::Pick(const Ray& castRay) {
  if (Cast(castRay, masks.layerMenuItem) == 0) return nullptr;
  TapTarget* target = hits[0].collider->node().GetComponentInParent<TapTarget>();
  return target != nullptr && target->TapMode() == input_id ? target : nullptr;
}

// Writes into the shared hits, which the next cast overwrites; the entries may be read only when
// the returned count is above zero.
int ControlManager::Cast(const Ray& castRay, uint32_t mask) {
  const PhysicsWorld* world = scene().GetSystem<PhysicsWorld>();
  if (world == nullptr) return 0;
  return world->Raycast(castRay.origin, castRay.direction, kPickDistance, mask, hits);
}

void ControlManager::TapAction() {
  // A tap on a UI element belongs to that element and must not also throw a bomb or pick a target
  // behind it.
  if (IsPointerOverUIObject()) return;
  Camera* view = input_id == kMenu ? cameraUI : cameraMain;
  if (view == nullptr) view = Camera::Main(scene());
  if (view == nullptr) return;
  ray = view->ScreenPointToRay(cursorPosition);
  switch (input_id) {
    case kRound: RoundTap(ray, true); return;
    case kMap:
    case kOffices:
    case kMenu:
      tapTarget = Pick(ray);
      if (tapTarget != nullptr) tapTarget->OnTap();
      return;
    default: return;
  }
}

// Used by finger taps and the throw key alike. A finger on the detonator sets off the bombs and
// throws none; anything else it points at is a throw.
void ControlManager::RoundTap(const Ray& castRay, bool detonatorFirst) {
  ray = castRay;
  const int count = detonatorFirst ? Cast(ray, masks.layerDetonator) : 0;
  if (bombs == nullptr) return;
  if (count > 0) {
    bombs->ExplodeBombs();
    return;
  }
  // An aim point along the finger's ray: a tap on empty sky still throws toward the finger.
  const glm::vec3 aim = ray.origin + ray.direction * kAimDistance;
  // The throw starts at the bomb's place, not at the camera, so its direction is worked out anew
  // toward the aim point; the ray's own direction would miss it sideways. The vector keeps its
  // full length here.
  directionThrow = aim - bombs->BombThrowStartPos();
  bombs->SetBomb(directionThrow);
  ++bombsThrown;
  // Raised last, so listeners find the bomb set and bombsThrown already counting it.
  bombTapped.Raise();
}

}  // namespace td
