// UIImage: a tinted rectangle: a sprite of the renderer (a snapshot, a picture), an icon of
// the atlas (by name), or a solid rounded rectangle when it has neither. Named UIImage because
// Image is the renderer's pixel buffer.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "platform/ui/Graphic.h"

namespace td {

class Sprite;

class UIImage : public Graphic {
 public:
  float cornerRadius = 0.0f;   ///< canvas units, solid rectangles only
  bool preserveAspect = true;  ///< icons keep their square shape inside a wider or taller rectangle

  /// The icon shown; "" or an unknown name shows the solid rectangle (an unknown one with a warning).
  const std::string& sprite() const { return sprite_; }
  void SetSprite(std::string_view name);
  int spriteIndex() const { return spriteIndex_; }
  /// A renderer sprite shown instead of any icon (nullptr: back to the icon or the rectangle).
  const std::shared_ptr<Sprite>& textureSprite() const { return textureSprite_; }
  void SetSprite(std::shared_ptr<Sprite> sprite) { textureSprite_ = std::move(sprite); }

  void Populate(UIDrawList& list, const UIDrawContext& context) override;

 private:
  std::string sprite_;
  std::shared_ptr<Sprite> textureSprite_;
  int spriteIndex_ = -1;
  bool resolved_ = true;
};

}  // namespace td
