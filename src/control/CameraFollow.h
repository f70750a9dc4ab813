// CameraFollow: moves the rig, the node the game camera follows: along the level's camera path
// in rounds and in the menu (orbit by the look input, height smoothed toward its target), or
// over a bounded plane in the sliding views of the map and the offices. The component on the
// rig holds the view's state and runs the per-frame step; the static operations act on the
// live rig and do nothing while there is none (a scene without the player's view).
#pragma once

#include <glm/gtc/quaternion.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "platform/scene/Component.h"

namespace td {

class Node;
class SplineFollower;
class SplinePath;

class CameraFollow : public Component {
 public:
  // Tuning of the path view and the sliding views.
  static constexpr float kMenuHeight = 35.0f;  ///< rig height above the path in the menu
  static constexpr float kMenuDrift = 0.05f;   ///< path fractions a second (a loop in 20 s)
  static constexpr float kSmoothStart = 1.0f;  ///< height-following rate after a reset
  static constexpr float kSmoothEnd = 10.0f;   ///< the rate it rises toward
  static constexpr float kGlideRate = 5.0f;    ///< sliding glide, per second
  static constexpr float kGlideArrive = 0.5f;  ///< the glide ends this close (world units)
  static constexpr float kSlideMinX = -115.0f, kSlideMaxX = 100.0f;
  static constexpr float kSlideMinZ = -90.0f, kSlideMaxZ = 60.0f;
  static constexpr float kSlidingFarClip = 256.0f;
  static inline const glm::vec3 LookOffsetMap{0.0f, -512.0f, 190.0f};
  static inline const glm::vec3 LookOffsetOffice{0.0f, -512.0f, 350.0f};

  /// The live rig's follower, set when the rig wakes and cleared when it goes. Main thread only.
  static CameraFollow* Instance;

  // The view's state (the rig's own).
  Node* thisTransform = nullptr;        ///< the rig's node, set when it wakes
  SplineFollower* splinePos = nullptr;  ///< the rig's spline follower; nullptr without one
  float move_hor = 0.0f;                ///< fraction along the path, 0..1
  float move_ver_cur = 0.0f;            ///< height above the path now
  float move_ver_tar = 0.0f;            ///< height it approaches
  float move_ver_height = 0.0f;         ///< allowed height range (the level height)
  float look_ver_pos = 0.0f;            ///< look target height
  float look_ver_height = 0.0f;         ///< its maximum
  float smooth = kSmoothStart;
  float deltaTime = 0.0f;
  bool isWaiting = false;
  bool isSliding = false;
  bool isSlidingTarget = false;
  glm::vec3 deltaOffset{0.0f};
  glm::vec3 currentPosition{0.0f};
  glm::vec3 targetPosition{0.0f};
  glm::vec3 lookOffset{0.0f};

  // The operations on the live rig.
  /// Menu idle: the rig drifts along the path at the menu height.
  static void ResetCamera();
  /// Round start: the player's input drives the rig from half the level height.
  static void BeginCamera();
  /// HEIGHT: the level height (world units).
  static void SetHeight(float height);
  /// Binds the rig to the level's camera path (not owned) and rebuilds the follower at once.
  static void SetSplineFollow(const SplinePath* spline);
  /// The frame's look input: path fraction and height outside sliding views, plane motion in them.
  static void SetInput(const glm::vec2& input);
  static void RefreshLookPos();
  /// The sliding view of the map (ISMAP) or the offices, starting over START: the selected
  /// spot or room, which the map or the offices hand in.
  static void SetSlidingMode(bool isMap, const glm::vec3& start);
  static void StopSlidingMode();
  static void SetSlidingTarget(const glm::vec3& target);
  /// One frame of SECONDS (the component steps its own rig after every Update).
  static void Step(float seconds);
  /// Where the live rig comes to rest in the path view at its present fraction of the path:
  /// at the height it approaches (the menu's stays where it is), facing the look target for
  /// that height. False in a sliding view, without a rig or without a path.
  static bool SettledPose(glm::vec3& position, glm::quat& rotation);

  void Awake() override;
  void OnDestroy() override;
  void LateUpdate() override;

 private:
  void ResetCameraOnRig();
  void BeginCameraOnRig();
  void SetHeightOnRig(float height);
  void SetSplineFollowOnRig(const SplinePath* spline);
  void SetInputOnRig(const glm::vec2& input);
  void RefreshLookPosOnRig();
  void SetSlidingModeOnRig(bool isMap, const glm::vec3& start);
  void StopSlidingModeOnRig();
  void SetSlidingTargetOnRig(const glm::vec3& target);
  void StepOnRig(float seconds);
  void FaceLookTarget();
};

}  // namespace td
