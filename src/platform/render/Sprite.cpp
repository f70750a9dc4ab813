/*
 * Builds sprites over part of a texture and works out their size and texture coordinates. Create
 * turns away a missing texture, then clips the rectangle and corrects the scale, so the getters of
 * a sprite it made can divide by pixelsPerUnit_ and read texture_ unchecked.
 */
#include "platform/render/Sprite.h"

#include <algorithm>

#include "platform/system/Log.h"

namespace td {

std::shared_ptr<Sprite> Sprite::Create(std::shared_ptr<Texture> texture, PixelRect rect, glm::vec2 pivot,
                                       float pixelsPerUnit) {
  if (!texture) {
    Log::Warning("Sprite::Create: no texture");
    return nullptr;
  }
  const float w = static_cast<float>(texture->width()), h = static_cast<float>(texture->height());
  PixelRect clipped;
  // The origin is clamped first and the far edge is then held at or beyond it, so no size comes
  // out negative. On a texture 100 wide, x -10 with width 50 becomes x 0 with width 40.
  clipped.x = std::clamp(rect.x, 0.0f, w);
  clipped.y = std::clamp(rect.y, 0.0f, h);
  clipped.width = std::clamp(rect.x + rect.width, clipped.x, w) - clipped.x;
  clipped.height = std::clamp(rect.y + rect.height, clipped.y, h) - clipped.y;
  if (clipped.x != rect.x || clipped.y != rect.y || clipped.width != rect.width || clipped.height != rect.height) {
    Log::Warning("Sprite::Create: rectangle (%g, %g, %g x %g) clipped to the %d x %d texture", rect.x, rect.y,
                 rect.width, rect.height, texture->width(), texture->height());
  }
  // Negated so that NaN, which fails every comparison, is replaced too.
  if (!(pixelsPerUnit > 0.0f)) {
    Log::Warning("Sprite::Create: pixels per unit %g taken as 1", pixelsPerUnit);
    pixelsPerUnit = 1.0f;
  }
  auto sprite = std::make_shared<Sprite>();
  sprite->texture_ = std::move(texture);
  sprite->rect_ = clipped;
  sprite->pivot_ = pivot;
  sprite->pixelsPerUnit_ = pixelsPerUnit;
  return sprite;
}

glm::vec2 Sprite::size() const { return glm::vec2(rect_.width, rect_.height) / pixelsPerUnit_; }

glm::vec2 Sprite::uvMin() const {
  return glm::vec2(rect_.x / std::max(1, texture_->width()), rect_.y / std::max(1, texture_->height()));
}

glm::vec2 Sprite::uvMax() const {
  return glm::vec2((rect_.x + rect_.width) / std::max(1, texture_->width()),
                   (rect_.y + rect_.height) / std::max(1, texture_->height()));
}

}  // namespace td
