/*
 * Computes the pixels per canvas unit from the ratios of screen to reference size.
 */
#include "platform/ui/CanvasScaler.h"

#include <algorithm>
#include <cmath>

namespace td {

void CanvasScaler::SetMatchWidthOrHeight(float match) { match_ = std::clamp(match, 0.0f, 1.0f); }

float CanvasScaler::ScaleFactor(glm::vec2 screenSize) const {
  if (screenSize.x <= 0.0f || screenSize.y <= 0.0f || referenceResolution.x <= 0.0f || referenceResolution.y <= 0.0f) {
    return 1.0f;
  }
  const float logWidth = std::log2(screenSize.x / referenceResolution.x);
  const float logHeight = std::log2(screenSize.y / referenceResolution.y);
  // For 2160x1920 against 1080x1920 the logs are 1 and 0; a match of 0.5 gives 2^0.5, about 1.41.
  // With keepReferenceInside the smaller ratio, 1, caps it.
  const float matched = std::exp2(logWidth + (logHeight - logWidth) * match_);
  if (!keepReferenceInside) return matched;
  return std::min(matched, std::min(screenSize.x / referenceResolution.x, screenSize.y / referenceResolution.y));
}

}  // namespace td
