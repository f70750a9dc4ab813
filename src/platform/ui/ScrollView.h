// ScrollView: a vertical list seen through the view's own rectangle. The content is a child
// anchored to the view's top; verticalNormalizedPosition 1 shows its top, 0 its bottom.
// A drag moves it; a disabled scroll view ignores drags and keeps its position.
#pragma once

#include <string>

#include "platform/scene/Component.h"
#include "platform/ui/PointerHandler.h"

namespace td {

class RectTransform;

class ScrollView : public Component, public PointerHandler {
 public:
  RectTransform* content = nullptr;
  std::string contentPath;  ///< layouts: the content's path below the view, found when it wakes

  void Awake() override;

  float verticalNormalizedPosition() const { return position_; }
  /// Clamped to [0, 1].
  void SetVerticalNormalizedPosition(float position);

  /// How far the content can move, in canvas units (content height beyond the view's).
  float ScrollableHeight() const;
  /// Places the content for the current position; the layout pass calls it before the children.
  void ApplyContentPosition();

  void OnDestroy() override;

  bool acceptsDrag() const override { return isActiveAndEnabled() && content != nullptr; }
  void OnDrag(const PointerEventData& event) override;

 private:
  float position_ = 1.0f;
};

}  // namespace td
