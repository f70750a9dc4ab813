// Graphic: the base of everything a canvas draws (images, labels). It holds a colour tint and
// whether it can be hit, and fills the draw list in its node's space.
#pragma once

#include <glm/vec4.hpp>

#include "platform/scene/Component.h"
#include "platform/ui/RectTransform.h"

namespace td {

class UIDrawList;
class UISystem;

/// What a graphic needs to draw itself this frame.
struct UIDrawContext {
  UISystem& system;
  float alpha = 1.0f;  ///< the product of the canvas groups above
};

class Graphic : public Component {
 public:
  glm::vec4 color{1.0f};      ///< tint, 0..1 per channel
  bool raycastTarget = true;  ///< takes part in hit tests and catches touches
  /// A second tint set by a Button for its pressed and disabled looks; kept apart from color
  /// so game code reading or writing color never sees it.
  glm::vec4 stateTint{1.0f};

  void Awake() override;
  RectTransform* rectTransform() const { return rectTransform_; }

  /// SCREENPOINT (pixels) inside this graphic's rectangle, through rotations and scales above.
  bool HitTest(glm::vec2 screenPoint) const;

  virtual void Populate(UIDrawList& list, const UIDrawContext& context) = 0;

 protected:
  /// COLOR times the state tint and ALPHA, as 8-bit channels.
  glm::u8vec4 FinalColor(const glm::vec4& tint, float alpha) const;
  /// Pixels per local unit of this node (its lossy x scale).
  float PixelScale() const;

 private:
  RectTransform* rectTransform_ = nullptr;
};

}  // namespace td
