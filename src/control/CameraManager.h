// CameraManager: owns the cameras of the rig: the follow offset between rig and game camera
// and its accelerating transitions, the camera's damping (snapped and restored on view
// changes), the field of view by screen shape, the far clip, the switch to the camera of the
// 3D menu items, shakes by index, a roll effect and slow motion with its recovery.
#pragma once

#include <array>
#include <glm/vec3.hpp>
#include <vector>

#include "control/CameraFraming.h"
#include "platform/scene/Component.h"

namespace td {

class Camera;
class CameraShakeSource;
class FollowCamera;
class Node;

class CameraManager : public Component {
 public:
  /// The live manager of the game scene, or nullptr. Main thread only.
  static CameraManager* Instance;

  static constexpr float kRestoreDelay = 0.1f;        ///< seconds from a snap to the restored damping
  static constexpr float kOffsetArrive = 0.1f;        ///< a transition ends this close (world units)
  static constexpr float kTimeScaleRecovery = 0.01f;  ///< added to the time scale each frame
  static constexpr float kRollDegrees = 30.0f;
  static constexpr float kWideAspect = 0.7f;  ///< width / height above which screens use the wide layout
  static constexpr float kBaseFieldOfView = 60.0f;
  static constexpr int kTargetFrameRate = 60;

  // The cameras' state.
  Node* thisTransform = nullptr;  ///< the game camera's node; nullptr without cameras
  glm::vec3 cur_offset_pos{0.0f};
  glm::vec3 tar_offset_pos{0.0f};
  bool isNewOffset = false;
  bool isSlowMo = false;
  bool isSlowMoActive = false;
  bool isRotation = false;
  float cur_rotate = 0.0f;
  float rotate_target = 0.0f;
  float zoomDistance = 0.0f;
  /// The screen is wider than kWideAspect: the screens use their wide (tablet) layout.
  bool isWideScreen = false;

  /// Cameras among the children in hierarchy order: 0 game, 1 second game view, 2 menu items.
  std::vector<Camera*> Cameras;
  /// Shake sources among the children in hierarchy order; shake id n is source n.
  std::vector<CameraShakeSource*> cam_impulse;
  /// The follow damping as set in the scene (x, y, z, angle), captured at creation.
  std::array<float, 5> cam_game_values{};
  float lerpSpeed = 0.0f;
  float tarLerpSpeed = 0.0f;
  glm::vec3 CamPos{0.0f};

  void Awake() override;
  void Start() override;
  void OnDestroy() override;
  void Update() override;

  /// Starts a transition of the follow offset to VALUE: smoothly, accelerating toward SPEED
  /// (rate per second), or at once. The offset already targeted changes nothing.
  void SetFollowOffset(const glm::vec3& value, bool smoothChange, float speed);
  /// All four damping values of the follow body become VALUE (0 snaps).
  void GameSceneSmooth(float value);
  /// Puts the captured damping back 0.1 s from now.
  void RestoreGameSceneSmooth();
  void RestoreSmooth();
  /// Far clip plane of the game cameras (world units).
  void SetDistance(float value);
  /// True shows only the menu-items camera; false the game cameras.
  void UICameraView(bool active);
  /// Fires shake source IMPUSLEID; an id without a source is ignored, and so is every shake
  /// while the player has switched shakes off.
  void Impulse(int impusleID);
  /// Time scale SCALE now; it recovers after TIME seconds of game time. Nothing while the
  /// player has switched slow motion off.
  void SlowMoActivate(float time, float scale);
  void OutSlowMo();
  void StartRotation();
  void BackRotation();
  /// Field of view by the screen's aspect, and whether the screens use their wide layout.
  void UpdateCameraResolution();
  /// 0 at the office view's normal offset, 1 fully zoomed toward its look offset.
  float ZoomValue() const;
  glm::vec3 CameraPosition() const { return CamPos; }

  /// The player's switches (the settings set them; both on by default). Switching shakes off
  /// stops a shake under way; switching slow motion off puts the time scale back at once.
  void SetShakeEnabled(bool enabled);
  void SetSlowMotionEnabled(bool enabled);
  bool shakeEnabled() const { return shakeEnabled_; }
  bool slowMotionEnabled() const { return slowMotionEnabled_; }

  /// The part of the screen the structure is framed in: in the menu below the currency bar and
  /// above the slot row and the Play button, in a round below the progress bar and above the
  /// bomb stacks. The screens scale by the height on a wide screen, so the fractions hold at
  /// every shape.
  static constexpr ScreenBand kMenuBand{0.11f, 0.62f, 0.04f};
  static constexpr ScreenBand kRoundBand{0.17f, 0.80f, 0.04f};
  /// The structure of the level shown, as a box in the world (the camera circles the world's
  /// origin, which it stands over): the menu and round views are framed to show it all. An
  /// empty box (BOXMAX below BOXMIN) frames nothing.
  void FrameStructure(const glm::vec3& boxMin, const glm::vec3& boxMax);
  /// The framing now in force (zero in the sliding views and without a structure).
  const Framing& framing() const { return framing_; }

  /// The vertical field of view for a screen of ASPECT (width / height), degrees.
  static float FieldOfViewFor(float aspect);
  /// The game camera's controller (nullptr without content).
  FollowCamera* body() const { return body_; }

 private:
  enum class FramedView { none, menu, round };
  /// The framing of the view now, when the view, the screen's shape or the structure changed.
  void RefreshFraming();

  FollowCamera* body_ = nullptr;
  glm::vec3 structureMin_{0.0f};
  glm::vec3 structureMax_{-1.0f};
  bool framingDue_ = false;
  FramedView framedView_ = FramedView::none;
  float framedAspect_ = 0.0f;
  Framing framing_{};
  bool shakeEnabled_ = true;
  bool slowMotionEnabled_ = true;
  float resolutionAspect_ = 0.0f;  ///< the aspect UpdateCameraResolution last read
};

}  // namespace td
