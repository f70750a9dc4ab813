// RectTransform: a UI node's rectangle: anchors in the parent's rectangle, a pivot, an
// anchored position and a size delta, as canvases lay them out (canvas units, y up).
#pragma once

#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

#include "platform/scene/Component.h"

namespace td {

/// An axis-aligned rectangle: bottom-left corner and size.
struct UIRect {
  float x = 0.0f;
  float y = 0.0f;
  float width = 0.0f;
  float height = 0.0f;

  bool Contains(glm::vec2 point) const {
    return point.x >= x && point.x <= x + width && point.y >= y && point.y <= y + height;
  }
  glm::vec2 min() const { return {x, y}; }
  glm::vec2 max() const { return {x + width, y + height}; }
  glm::vec2 center() const { return {x + width * 0.5f, y + height * 0.5f}; }
  /// The overlap of two rectangles (zero size when they do not meet).
  static UIRect Intersect(const UIRect& a, const UIRect& b);
};

class RectTransform : public Component {
 public:
  // Authored layout. Anchors and pivot are fractions of the parent's rectangle / own rectangle.
  glm::vec2 anchorMin{0.5f, 0.5f};
  glm::vec2 anchorMax{0.5f, 0.5f};
  glm::vec2 pivot{0.5f, 0.5f};
  glm::vec2 anchoredPosition{0.0f};     ///< canvas units from the anchor reference point to the pivot
  glm::vec2 sizeDelta{100.0f, 100.0f};  ///< size beyond what the anchors span

  /// Anchors spanning the whole parent with no margin.
  void Stretch();

  /// The rectangle in the node's own space, relative to the pivot (valid after a layout pass).
  const UIRect& rect() const { return rect_; }
  /// Width and height in canvas units (after layout).
  glm::vec2 size() const { return {rect_.width, rect_.height}; }
  /// The rectangle in screen pixels (after layout): the bounding box of the transformed corners.
  const UIRect& screenRect() const { return screenRect_; }

  /// Computes the rectangle within PARENTRECT (the parent's own-space rectangle) and moves the
  /// node's local x and y to the pivot's place. Touches the node only when something changed.
  void ApplyLayout(const UIRect& parentRect);
  /// Sets the rectangle directly (a root canvas, sized by the screen).
  void SetRootRect(glm::vec2 size);
  /// Recomputes screenRect from the node's world matrix (world space = screen pixels).
  void UpdateScreenRect();

 private:
  UIRect rect_;
  UIRect screenRect_;
};

}  // namespace td
