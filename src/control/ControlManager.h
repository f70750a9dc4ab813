// ControlManager: turns one finger into the game's gestures: a press-and-drag that steers the
// camera like a floating joystick, and a tap that acts on what lies under the finger, in four
// input modes (0 round, 1 world map, 2 offices, 3 menu and chest screens). Pausing input
// disables the manager for a while; a finger still held when it comes back is a new press.
// Keys and a controller play beside the finger (KeyBindings): they look around, throw at the
// middle of the screen and detonate; a small crosshair shows there while they are in use.
//
// Instance is set when the manager wakes and cleared when it goes. Main thread only.
#pragma once

#include <array>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "core/GameTypes.h"
#include "platform/input/Touch.h"
#include "platform/physics/RaycastHit.h"
#include "platform/render/Ray.h"
#include "platform/scene/Component.h"
#include "platform/scene/Event.h"

namespace td {

class BombControls;
class Camera;
class StateAnimator;
class TapTarget;
class UIManager;
class KeyInput;
class TouchInput;
class UISystem;
class Canvas;
class RectTransform;

class ControlManager : public Component {
 public:
  static ControlManager* Instance;

  static constexpr int kModes = 4;
  static constexpr float kRingLargest = 1024.0f;  ///< ring side at low sensitivity (UI pixels)
  static constexpr float kRingSmallest = 256.0f;  ///< at high sensitivity
  static constexpr float kSensitivityLow = 0.75f, kSensitivityHigh = 1.25f;
  static constexpr float kTapShare = 0.1f;        ///< tap distance as a share of the ring radius
  static constexpr float kAnchorRelax = 3.0f;     ///< anchor follows the finger at this rate a second
  static constexpr float kRoundHoldDelay = 0.2f;  ///< seconds held before the round camera pulls back
  static constexpr float kOfficeHoldDelay = 0.25f;
  static constexpr float kPickDistance = 256.0f;    ///< world units of a picking ray
  static constexpr float kAimDistance = 80.0f;      ///< a throw aims this far along the finger's ray
  static constexpr float kOfficePickHeight = 0.4f;  ///< share of the screen height of the office pick point
  /// Width of the UI's reference layout: the ring's size is in these units, the screen scales it.
  static constexpr float kReferenceWidth = 1080.0f;

  /// A rectangle on the screen (pixels, origin bottom-left): where the ring or marker is drawn.
  struct ScreenRect {
    glm::vec2 position{0.0f};
    glm::vec2 size{0.0f};
  };

  // The finger's state. Screen pixels, origin bottom-left.
  glm::vec2 fingerCurPos{0.0f};
  glm::vec2 fingerDownPos{0.0f};
  glm::vec2 fingerDownTapPos{0.0f};
  glm::vec2 deltaOffset{0.0f};
  glm::vec2 deltaOffsetTap{0.0f};
  glm::vec2 deltaOffsetClamped{0.0f};
  glm::vec2 deltaOffsetFinal{0.0f};
  float maxOffset = 0.0f;
  float tap_distance = 0.0f;
  /// The largest look input of each mode in a frame (a drag to the ring's edge), x and y.
  std::array<glm::vec2, kModes> offset_size{glm::vec2(0.01f, 3.0f), glm::vec2(3.0f, 3.0f), glm::vec2(3.0f, 3.0f),
                                            glm::vec2(0.0f, 0.0f)};

  // The joystick ring, the finger marker and the ring's parent scale (UI reference pixels to screen pixels).
  ScreenRect rect_input;
  ScreenRect rect_finger;
  float rect_parent_scale = 1.0f;
  StateAnimator* anim_finger = nullptr;  ///< states "hide", triggers "press", "release"; not owned
  bool ShowFinger = true;

  bool isPressed = false;
  bool isTap = false;
  glm::vec2 cursorPosition{0.0f};
  Touch curTouch;
  int touchID = -1;
  Camera* cameraMain = nullptr;  ///< the first camera among the children (else the scene's main one)
  Camera* cameraUI = nullptr;    ///< draws the menu's 3D items; set in the scene
  std::array<RaycastHit, 2> hits{};
  Ray ray;
  /// What the last tap or drag picked in the 3D scene (a map spot, an office room, a chest).
  TapTarget* tapTarget = nullptr;
  /// The layer masks picking casts with: the detonator in rounds, the menu items elsewhere;
  /// handed in once the content's layer table is read.
  LayerMasks masks;
  glm::vec3 directionThrow{0.0f};
  int input_id = 3;
  /// Throws the player's taps asked for (the run report's count).
  int bombsThrown = 0;

  /// The round's bombs; not owned, nullptr: a tap in a round throws nothing.
  BombControls* bombs = nullptr;

  /// A tap in a round asked for a throw.
  Event<> bombTapped;

  /// Seconds the look keys take to reach their full turn (they ease in, as a drag does).
  static constexpr float kKeyLookEase = 0.15f;
  /// Keys or a controller were used last (not the finger or the mouse): the crosshair shows.
  bool keysInUse() const { return keysInUse_; }

  void Awake() override;
  /// Stops while the screens' overlay is up.
  void Start() override;
  void OnDestroy() override;
  void Update() override;

  void SetLayerMasks(const LayerMasks& layerMasks) { masks = layerMasks; }

  /// Stores the mode and prepares the controls.
  void SetInputID(int newID);
  /// Sizes the joystick from the player's sensitivity and shows the control overlay.
  void PrepareControls();
  /// Cancels pending calls, disables the manager and the UI event system, and if a press was in
  /// progress ends it (without its release) and hides the screen Control.
  void StopInput();
  /// StopInput, then input comes back by itself after PAUSETIME seconds (scaled game time).
  void PauseInput(float pauseTime);
  /// Gives input back; a finger on the screen becomes a new press. Nothing while enabled.
  void ControlActivate();
  /// A UI element lies under fingerCurPos.
  bool IsPointerOverUIObject() const;
  /// Input is stopped or paused now.
  bool IsPaused() const { return !enabled(); }

  /// The ring side (UI reference pixels) for SENSITIVITY.
  static float RingSide(float sensitivity);

 private:
  void UpdateInput();
  void SlideAction();
  void ReleaseAction();
  void TapAction();
  /// The round's answer to a tap or a throw key along CASTRAY: the detonator when it is hit
  /// (DETONATORFIRST), else a throw toward the ray.
  void RoundTap(const Ray& castRay, bool detonatorFirst);
  /// The keys' and the controller's look, throw and detonate, after the finger's.
  void UpdateKeys();
  /// Shows the crosshair of the in-game screen while keys play a round.
  void PlaceCrosshair();
  void TapBeginAction();
  void SetLookOffset();
  /// Casts RAY against MASK into hits; how many were written.
  int Cast(const Ray& ray, uint32_t mask);
  /// The tap target of the current input mode that RAY hits first on the menu-item layer.
  TapTarget* Pick(const Ray& ray);
  void OnOverlay(bool shown);

  void ShowControl();
  void HideControl();
  /// Finds the ring and the marker on the Control screen, once the screens exist.
  void FindControlScreen();
  /// Draws the ring and the marker where rect_input and rect_finger are.
  void PlaceControlScreen();

  TouchInput* input_ = nullptr;
  KeyInput* keys_ = nullptr;  ///< nullptr: a scene without keys
  bool keysInUse_ = false;
  glm::vec2 keyLook_{0.0f};    ///< the eased look of the keys, -1..1 each
  Node* crosshair_ = nullptr;  ///< the in-game screen's crosshair (not owned; nullptr without it)
  bool tapped_ = false;        ///< the press in progress (or just released) ended as a tap
  UISystem* ui_ = nullptr;     ///< the scene's UI (nullptr: no screens, nothing is over UI)
  // The Control screen's ring and marker and its canvas (not owned; nullptr without screens).
  RectTransform* ringRect_ = nullptr;
  RectTransform* fingerRect_ = nullptr;
  Canvas* controlCanvas_ = nullptr;
  UIManager* screens_ = nullptr;  ///< whose overlay is listened to; not owned
};

}  // namespace td
