// DisableAnimator: placed in content next to an animator; an animation event at the end of a
// clip calls disableAnimator() so the finished animator stops costing a frame update.
#pragma once

#include "platform/scene/Component.h"

namespace td {

class DisableAnimator : public Component {
 public:
  /// Switches the animator on this node off (nothing when there is none).
  void disableAnimator();

  void Awake() override;

  /// The animator on this node, found at creation (nullptr when there is none).
  Component* animator = nullptr;
};

}  // namespace td
