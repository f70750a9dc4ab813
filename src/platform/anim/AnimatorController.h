// AnimatorController: the state machine an Animator runs, as content: layers of named states
// (each playing a clip at a speed), transitions between them on a trigger and/or at an exit
// time with a cross-fade, and the trigger names. Shared, read-only, by every animator using it.
#pragma once

#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "platform/anim/AnimationClip.h"

namespace td {

struct AnimatorState {
  std::string name;
  int clip = -1;  ///< index into clips, -1: an empty state
  float speed = 1.0f;
};

struct AnimatorTransition {
  int from = -1;  ///< state index, -1: from any state
  int to = 0;
  int trigger = -1;  ///< trigger index, -1: none
  bool hasExitTime = false;
  float exitTime = 1.0f;  ///< normalized time of the source state
  float duration = 0.0f;  ///< seconds of cross-fade
};

struct AnimatorLayer {
  std::string name;
  std::vector<AnimatorState> states;
  std::vector<AnimatorTransition> transitions;
  int defaultState = 0;
  float defaultTime = 0.0f;  ///< normalized time the default state starts at (1: at its end pose)
};

class AnimatorController {
 public:
  std::vector<AnimationClip> clips;
  std::vector<AnimatorLayer> layers;
  std::vector<std::string> triggers;
  static constexpr int kMaxTriggers = 64;

  /// Reads {"triggers": [...], "clips": {name: clip}, "layers": [{"name", "default", "defaultTime",
  /// "states": [{"name", "clip", "speed"}], "transitions": [{"from", "to", "trigger", "exitTime",
  /// "duration"}]}]}. Problems are warnings naming SOURCE; what is valid is kept.
  static std::shared_ptr<AnimatorController> FromJson(const nlohmann::json& json, const std::string& source);

  int FindTrigger(std::string_view name) const;
  int FindState(int layer, std::string_view name) const;
  int FindClip(std::string_view name) const;
};

}  // namespace td
