// PoseAnimator: a small state machine of authored poses for the hands and the finger marker.
// Each state is a short clip of up to kMaxKeys keyed local poses (position, rotation, scale)
// with an optional idle sway; a trigger cross-fades from the pose shown now into the state of
// that name, and a state may hand over to another one when its clip ends. One layer. States
// are added at load; nothing allocates per frame.
#pragma once

#include <array>
#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "control/StateAnimator.h"

namespace td {

class PoseAnimator : public StateAnimator {
 public:
  static constexpr int kMaxKeys = 4;

  struct Key {
    float time = 0.0f;  ///< seconds from the state's start
    glm::vec3 position{0.0f};
    glm::vec3 eulerDegrees{0.0f};
    glm::vec3 scale{1.0f};
  };
  struct State {
    std::string name;
    std::array<Key, kMaxKeys> keys{};
    int keyCount = 1;
    float swayAmplitude = 0.0f;  ///< world units of the idle sway (0: still)
    float swayPeriod = 2.0f;     ///< seconds per sway cycle
    std::string next;            ///< state entered when the clip ends ("" stays on its last key)
  };

  /// Seconds a trigger's cross-fade takes.
  float fadeSeconds = 0.12f;

  /// Adds STATE (load time). The first state added is the default one.
  void AddState(State state);
  bool HasState(std::string_view name) const { return Find(name) >= 0; }

  void SetTrigger(std::string_view name) override;
  void Play(std::string_view state, int layer, float normalizedTime) override;
  bool IsInTransition(int layer) const override;
  std::string_view currentState() const override;
  /// Seconds since the current state began.
  float stateTime() const { return time_; }

  void Start() override;
  void LateUpdate() override;
  /// Advances by SECONDS and poses the node.
  void Step(float seconds);

 private:
  struct Pose {
    glm::vec3 position{0.0f};
    glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
    glm::vec3 scale{1.0f};
  };
  int Find(std::string_view name) const;
  float Length(int state) const;
  Pose Sample(int state, float time) const;
  void Enter(int state, float time, bool fade);
  void Apply();

  std::vector<State> states_;
  std::vector<int> nextIndex_;  ///< per state: index of its next state or -1
  int state_ = -1;
  float time_ = 0.0f;
  Pose from_;          ///< the pose a cross-fade starts from
  float fade_ = 1.0f;  ///< 0..1 through the cross-fade; 1 when none runs
};

}  // namespace td
