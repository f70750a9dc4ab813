// CanvasGroup: an alpha for a node and everything under it, and whether that part of the UI
// takes touches. A group at alpha 0 is neither drawn nor hit: a hidden screen catches nothing.
#pragma once

#include "platform/scene/Component.h"

namespace td {

class CanvasGroup : public Component {
 public:
  float alpha = 1.0f;          ///< 0..1, multiplied into every graphic below
  bool blocksRaycasts = true;  ///< false: the graphics below are drawn but never hit
  bool interactable = true;    ///< false: buttons and sliders below ignore presses

  /// Below this a group counts as invisible (an animated fade ends at exactly 0, but be lenient).
  static constexpr float kInvisibleAlpha = 0.001f;
};

}  // namespace td
