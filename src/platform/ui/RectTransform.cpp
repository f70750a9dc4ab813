/*
 * Works out a rectangle from anchors, pivot and size delta, and places the node so that its origin
 * is the pivot. ApplyLayout reads the parent's finished rectangle, so parents are laid out before
 * their children. UpdateScreenRect starts from rect_ and the world transform, so it comes after
 * ApplyLayout or SetRootRect and after the ancestors have moved.
 */
#include "platform/ui/RectTransform.h"

#include <algorithm>
#include <glm/common.hpp>

#include "platform/scene/Node.h"

namespace td {

UIRect UIRect::Intersect(const UIRect& a, const UIRect& b) {
  const float x0 = std::max(a.x, b.x);
  const float y0 = std::max(a.y, b.y);
  const float x1 = std::min(a.x + a.width, b.x + b.width);
  const float y1 = std::min(a.y + a.height, b.y + b.height);
  return {x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
}

void RectTransform::Stretch() {
  anchorMin = {0.0f, 0.0f};
  anchorMax = {1.0f, 1.0f};
  sizeDelta = {0.0f, 0.0f};
  anchoredPosition = {0.0f, 0.0f};
}

void RectTransform::ApplyLayout(const UIRect& parentRect) {
  const glm::vec2 parentMin = parentRect.min();
  const glm::vec2 parentSize{parentRect.width, parentRect.height};
  const glm::vec2 anchorLow = parentMin + anchorMin * parentSize;
  const glm::vec2 anchorHigh = parentMin + anchorMax * parentSize;
  // Anchors 0 and 1 in a 300 wide parent with a delta of -20 give 280; a delta of -400 stops at
  // zero.
  const glm::vec2 size = glm::max(anchorHigh - anchorLow + sizeDelta, glm::vec2(0.0f));
  rect_ = {-pivot.x * size.x, -pivot.y * size.y, size.x, size.y};
  const glm::vec2 place = glm::mix(anchorLow, anchorHigh, pivot) + anchoredPosition;
  const glm::vec3& current = node().localPosition();
  // Only x and y belong to the layout, so z is carried over.
  if (current.x != place.x || current.y != place.y) node().SetLocalPosition({place.x, place.y, current.z});
}

void RectTransform::SetRootRect(glm::vec2 size) { rect_ = {-pivot.x * size.x, -pivot.y * size.y, size.x, size.y}; }

void RectTransform::UpdateScreenRect() {
  const glm::vec3 corners[4] = {
      node().TransformPoint({rect_.x, rect_.y, 0.0f}),
      node().TransformPoint({rect_.x + rect_.width, rect_.y, 0.0f}),
      node().TransformPoint({rect_.x, rect_.y + rect_.height, 0.0f}),
      node().TransformPoint({rect_.x + rect_.width, rect_.y + rect_.height, 0.0f}),
  };
  glm::vec2 low{corners[0]};
  glm::vec2 high{corners[0]};
  for (const glm::vec3& corner : corners) {
    low = glm::min(low, glm::vec2(corner));
    high = glm::max(high, glm::vec2(corner));
  }
  screenRect_ = {low.x, low.y, high.x - low.x, high.y - low.y};
}

}  // namespace td
