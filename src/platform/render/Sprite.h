// Sprite: a rectangle of a texture with a pivot and a pixels-per-unit scale, as the UI
// shows it. Snapshots make them from render-target read-backs.
#pragma once

#include <glm/vec2.hpp>
#include <memory>

#include "platform/render/Texture.h"

namespace td {

/// A rectangle in pixels, origin bottom-left.
struct PixelRect {
  float x = 0.0f;
  float y = 0.0f;
  float width = 0.0f;
  float height = 0.0f;
};

class Sprite {
 public:
  /// A sprite over RECT of TEXTURE. PIVOT is relative to the rectangle ((0, 0) bottom-left,
  /// (1, 1) top-right). A rectangle reaching outside the texture is clipped to it, a
  /// pixels-per-unit of 0 or less is taken as 1; both with a warning. Nullptr without a texture.
  static std::shared_ptr<Sprite> Create(std::shared_ptr<Texture> texture, PixelRect rect, glm::vec2 pivot,
                                        float pixelsPerUnit);

  const std::shared_ptr<Texture>& texture() const { return texture_; }
  const PixelRect& rect() const { return rect_; }
  glm::vec2 pivot() const { return pivot_; }
  float pixelsPerUnit() const { return pixelsPerUnit_; }
  /// Size in world or canvas units: the rectangle over pixels per unit.
  glm::vec2 size() const;
  /// Texture coordinates of the rectangle's bottom-left and top-right corners.
  glm::vec2 uvMin() const;
  glm::vec2 uvMax() const;

 private:
  std::shared_ptr<Texture> texture_;
  PixelRect rect_;
  glm::vec2 pivot_{0.5f};
  float pixelsPerUnit_ = 100.0f;
};

}  // namespace td
