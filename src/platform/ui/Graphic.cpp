/*
 * Ties a graphic to its node's rectangle, which Awake finds or adds and HitTest then reads, and
 * turns tints and node scale into values for drawing.
 */
#include "platform/ui/Graphic.h"

#include <cmath>
#include <glm/common.hpp>

#include "platform/scene/Node.h"

namespace td {

void Graphic::Awake() {
  rectTransform_ = node().GetComponent<RectTransform>();
  if (rectTransform_ == nullptr) rectTransform_ = &node().AddComponent<RectTransform>();
}

bool Graphic::HitTest(glm::vec2 screenPoint) const {
  if (rectTransform_ == nullptr) return false;
  const glm::vec3 local = node().InverseTransformPoint({screenPoint.x, screenPoint.y, 0.0f});
  return rectTransform_->rect().Contains({local.x, local.y});
}

glm::u8vec4 Graphic::FinalColor(const glm::vec4& tint, float alpha) const {
  glm::vec4 value = glm::clamp(tint * stateTint, glm::vec4(0.0f), glm::vec4(1.0f));
  // Alpha is applied after the clamp, so an overbright tint still fades: alpha 1.5 is cut to 1,
  // then halved by 0.5.
  value.a *= alpha;
  return glm::u8vec4(glm::round(value * 255.0f));
}

float Graphic::PixelScale() const { return std::abs(node().lossyScale().x); }

}  // namespace td
