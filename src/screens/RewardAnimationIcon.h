// RewardAnimationIcon: one small coin or gem icon of the reward effect. It appears near where
// a reward is paid, drifts toward a random point nearby with critically damped smoothing and
// fades out after half a second.
#pragma once

#include <glm/vec3.hpp>

#include "platform/scene/Component.h"

namespace td {

class Animator;
class RectTransform;

class RewardAnimationIcon : public Component {
 public:
  static constexpr float kShowTime = 0.5f;    ///< seconds before the fade starts
  static constexpr float kHideTime = 0.5f;    ///< seconds of the fade before the icon goes
  static constexpr float kSmoothTime = 0.5f;  ///< the drift's smoothing time
  /// A flight's smoothing time: the icon is all but there when its fade begins.
  static constexpr float kFlySmoothTime = 0.25f;
  static constexpr float kFlySpread = 12.0f;  ///< canvas units round the flight's end

  // Tuning (canvas units): the spread of the start around the position and of the drift.
  float start_min = -40.0f;
  float start_max = 40.0f;
  float random_min = -160.0f;
  float random_max = 160.0f;

  glm::vec3 targetPos{0.0f};
  glm::vec3 velocity{0.0f};  ///< the smoothing's state, canvas units per second
  float timer = 0.0f;
  bool isFading = false;
  Animator* anim = nullptr;  ///< states "show" and "hide"; on the same node, not owned

  void Awake() override;
  void Update() override;

  /// Places the icon at POSITION (canvas units) plus a random spread.
  void SetInitPos(const glm::vec3& position);
  /// Starts the drift and the show.
  void StartAnimation();
  /// Starts the show with a flight to TARGET (canvas units) in place of the drift.
  void StartAnimation(const glm::vec3& target);
  /// Goes at once, mid-drift or mid-fade.
  void Hide();
  /// The icon's place now (canvas units).
  glm::vec3 localPosition() const;

  /// Moves CURRENT toward TARGET with critically damped smoothing over SMOOTHTIME seconds,
  /// updating VELOCITY; DT seconds of this frame.
  static glm::vec3 SmoothDamp(const glm::vec3& current, const glm::vec3& target, glm::vec3& velocity, float smoothTime,
                              float dt);

 private:
  void Disable();
  void SetLocalPosition(const glm::vec3& position);

  RectTransform* rect_ = nullptr;
  float z_ = 0.0f;
  float smoothTime_ = kSmoothTime;
};

}  // namespace td
