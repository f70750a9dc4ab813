/*
 * Blends colour keys and alpha keys apart from each other into one RGBA value. SetKeys copies the
 * keys into fixed arrays and sorts them by time, the order Blend's scan relies on. Evaluate clamps
 * its parameter and runs Blend once for each kind, so the two may differ in key count and times.
 */
#include "platform/particles/Gradient.h"

#include <algorithm>

namespace td {
namespace {

template <class Key, class Value, class Get>
Value Blend(const std::array<Key, Gradient::kMaxKeys>& keys, int count, float t, Value fallback, Get get) {
  if (count == 0) return fallback;
  if (t <= keys[0].time) return get(keys[0]);
  for (int i = 1; i < count; ++i) {
    const Key& a = keys[static_cast<size_t>(i - 1)];
    const Key& b = keys[static_cast<size_t>(i)];
    // With 0 at time 0.0 and 10 at 0.5, t = 0.25 gives f = 0.5 and the value 5.
    if (t <= b.time) {
      const float span = b.time - a.time;
      const float f = span > 0.0f ? (t - a.time) / span : 1.0f;
      return get(a) + (get(b) - get(a)) * f;
    }
  }
  return get(keys[static_cast<size_t>(count - 1)]);
}

}  // namespace

Gradient::Gradient() = default;

Gradient Gradient::Linear(const glm::vec4& start, const glm::vec4& end) {
  Gradient gradient;
  const ColorKey colors[2] = {{glm::vec3(start), 0.0f}, {glm::vec3(end), 1.0f}};
  const AlphaKey alphas[2] = {{start.a, 0.0f}, {end.a, 1.0f}};
  gradient.SetKeys(colors, 2, alphas, 2);
  return gradient;
}

void Gradient::SetKeys(const ColorKey* colors, int colorCount, const AlphaKey* alphas, int alphaCount) {
  // Clamped before copying: of ten keys, the first eight in the caller's order stay, and a
  // negative count acts as zero.
  colorCount_ = std::clamp(colorCount, 0, kMaxKeys);
  alphaCount_ = std::clamp(alphaCount, 0, kMaxKeys);
  for (int i = 0; i < colorCount_; ++i) colors_[static_cast<size_t>(i)] = colors[i];
  for (int i = 0; i < alphaCount_; ++i) alphas_[static_cast<size_t>(i)] = alphas[i];
  // Only the used part is sorted: the default keys past it have time 0 and would move to the
  // front.
  std::sort(colors_.begin(), colors_.begin() + colorCount_,
            [](const ColorKey& a, const ColorKey& b) { return a.time < b.time; });
  std::sort(alphas_.begin(), alphas_.begin() + alphaCount_,
            [](const AlphaKey& a, const AlphaKey& b) { return a.time < b.time; });
}

glm::vec4 Gradient::Evaluate(float t) const {
  const float at = std::clamp(t, 0.0f, 1.0f);
  const glm::vec3 color = Blend(colors_, colorCount_, at, glm::vec3(1.0f), [](const ColorKey& k) { return k.color; });
  const float alpha = Blend(alphas_, alphaCount_, at, 1.0f, [](const AlphaKey& k) { return k.alpha; });
  return glm::vec4(color, alpha);
}

}  // namespace td
