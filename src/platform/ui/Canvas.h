// Canvas: the root of a tree of UI nodes. A root canvas (no canvas above it) covers the
// screen: its node sits at the screen's centre, scaled by its CanvasScaler, so world space
// below it is screen pixels (origin bottom-left, y up). Canvases register with the UISystem.
#pragma once

#include "platform/scene/Component.h"

namespace td {

class CanvasScaler;
class RectTransform;
class UISystem;

class Canvas : public Component {
 public:
  /// Draw order among root canvases: higher draws later (on top); equal keeps hierarchy order.
  int sortingOrder = 0;

  void OnEnable() override;
  void OnDisable() override;

  /// True when no active canvas lies above this one.
  bool isRootCanvas() const;
  /// The scale factor used by the last layout (1 without a scaler).
  float scaleFactor() const { return scaleFactor_; }

 private:
  friend class UISystem;
  float scaleFactor_ = 1.0f;
  UISystem* system_ = nullptr;
};

}  // namespace td
