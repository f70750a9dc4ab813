/*
 * Draws one quad per image, choosing the first source available: a renderer sprite that has a
 * texture, then an atlas icon, then a solid rounded rectangle. SetSprite with a name only stores
 * it; the atlas search waits for the next Populate, where the draw context gives access to the
 * icons.
 */
#include "platform/ui/UIImage.h"

#include <algorithm>

#include "platform/render/Sprite.h"
#include "platform/scene/Node.h"
#include "platform/system/Log.h"
#include "platform/ui/IconAtlas.h"
#include "platform/ui/UIDrawList.h"
#include "platform/ui/UISystem.h"

namespace td {

void UIImage::SetSprite(std::string_view name) {
  sprite_.assign(name);
  spriteIndex_ = -1;
  resolved_ = name.empty();
}

void UIImage::Populate(UIDrawList& list, const UIDrawContext& context) {
  const RectTransform* rt = rectTransform();
  if (rt == nullptr) return;
  const IconAtlas& icons = context.system.icons();
  if (!resolved_) {
    // Marked before the search, so an unknown name warns once and not on every frame.
    resolved_ = true;
    spriteIndex_ = icons.Find(sprite_);
    if (spriteIndex_ < 0) Log::Warning("UIImage %s: unknown icon '%s'", node().name().c_str(), sprite_.c_str());
  }
  const glm::u8vec4 rgba = FinalColor(color, context.alpha);
  const glm::mat4& toScreen = node().localToWorld();
  if (textureSprite_ != nullptr && textureSprite_->texture() != nullptr) {
    UIRect area = rt->rect();
    const glm::vec2 size = textureSprite_->size();
    // The smaller ratio fits the whole sprite inside and the rest is split evenly: a 50 by 50
    // sprite in a 200 by 100 area gets a fit of 2 and is drawn 100 by 100, shifted 50 to the
    // right. The size checks keep the divisions away from zero.
    if (preserveAspect && size.x > 0.0f && size.y > 0.0f) {
      const float fit = std::min(area.width / size.x, area.height / size.y);
      area = {area.x + (area.width - size.x * fit) * 0.5f, area.y + (area.height - size.y * fit) * 0.5f, size.x * fit,
              size.y * fit};
    }
    list.AddTexturedQuad(toScreen, area, textureSprite_->uvMin(), textureSprite_->uvMax(), rgba,
                         *textureSprite_->texture());
  } else if (spriteIndex_ >= 0) {
    UIRect area = rt->rect();
    if (preserveAspect) {
      const float side = std::min(area.width, area.height);
      area = {area.x + (area.width - side) * 0.5f, area.y + (area.height - side) * 0.5f, side, side};
    }
    list.AddQuad(toScreen, area, icons.uvMin(spriteIndex_), icons.uvMax(spriteIndex_), rgba, UIFill::icon, 0.0f,
                 PixelScale());
  } else {
    list.AddQuad(toScreen, rt->rect(), icons.whiteUv(), icons.whiteUv(), rgba, UIFill::roundedRect, cornerRadius,
                 PixelScale());
  }
}

}  // namespace td
