// StateAnimator: what the hands and the finger marker need of an animation state machine:
// named states entered by a trigger of the same name, a jump to a state at a normalized time,
// and whether a layer is cross-fading. PoseAnimator implements it on node poses.
#pragma once

#include <string_view>

#include "platform/scene/Component.h"

namespace td {

class StateAnimator : public Component {
 public:
  /// Starts the transition into the state called NAME; an unknown name changes nothing.
  virtual void SetTrigger(std::string_view name) = 0;
  /// Jumps to STATE on LAYER at NORMALIZEDTIME (0 start, 1 end), ending any transition.
  virtual void Play(std::string_view state, int layer, float normalizedTime) = 0;
  /// A cross-fade into another state is running on LAYER.
  virtual bool IsInTransition(int layer) const = 0;
  /// The state playing (or being faded into) on layer 0; "" before the first state.
  virtual std::string_view currentState() const = 0;
};

}  // namespace td
