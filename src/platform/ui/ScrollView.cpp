/*
 * Keeps a scroll position from 0 to 1 and turns it into the content's vertical offset; drags are
 * converted into changes of that position. The travel is computed from the view's current
 * rectangle on each use, so a resized view needs ApplyContentPosition again. Destroying the view
 * makes the event system forget it.
 */
#include "platform/ui/ScrollView.h"

#include <algorithm>
#include <cmath>

#include "platform/scene/Node.h"
#include "platform/scene/Scene.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UISystem.h"

namespace td {

void ScrollView::OnDestroy() {
  if (UISystem* system = scene().GetSystem<UISystem>()) system->eventSystem().Forget(*this);
}

void ScrollView::Awake() {
  if (content == nullptr && !contentPath.empty()) {
    if (Node* target = node().Find(contentPath)) content = target->GetComponent<RectTransform>();
  }
}

void ScrollView::SetVerticalNormalizedPosition(float position) {
  // A position that is not finite goes to the top.
  position_ = std::isfinite(position) ? std::clamp(position, 0.0f, 1.0f) : 1.0f;
  ApplyContentPosition();
}

float ScrollView::ScrollableHeight() const {
  const RectTransform* view = node().GetComponent<RectTransform>();
  if (view == nullptr || content == nullptr) return 0.0f;
  // The content's height as the layout will make it inside the view.
  const float height = (content->anchorMax.y - content->anchorMin.y) * view->rect().height + content->sizeDelta.y;
  return std::max(0.0f, height - view->rect().height);
}

void ScrollView::ApplyContentPosition() {
  if (content == nullptr) return;
  // With 300 units of travel, position 1 gives 0 and 0.25 gives 225.
  content->anchoredPosition.y = (1.0f - position_) * ScrollableHeight();
}

void ScrollView::OnDrag(const PointerEventData& event) {
  const float scrollable = ScrollableHeight();
  // Returning here also keeps the division below from meeting a zero travel.
  if (scrollable <= 0.0f || !isActiveAndEnabled()) return;
  // Screen pixels to canvas units through the view's scale; dragging up shows what lies below.
  const float scale = std::abs(node().lossyScale().y);
  const float units = scale > 0.0f ? event.delta.y / scale : 0.0f;
  SetVerticalNormalizedPosition(position_ - units / scrollable);
}

}  // namespace td
