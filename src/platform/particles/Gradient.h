// Gradient: a colour over a 0..1 parameter (a particle's age over its lifetime), from colour
// keys and alpha keys blended linearly. A value type of fixed size: copying one never allocates.
#pragma once

#include <array>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

namespace td {

class Gradient {
 public:
  static constexpr int kMaxKeys = 8;

  struct ColorKey {
    glm::vec3 color{1.0f};
    float time = 0.0f;  ///< 0..1
  };
  struct AlphaKey {
    float alpha = 1.0f;
    float time = 0.0f;  ///< 0..1
  };

  /// White and opaque over the whole range.
  Gradient();
  /// From START to END, colour and alpha.
  static Gradient Linear(const glm::vec4& start, const glm::vec4& end);

  /// Sets the keys (at most kMaxKeys of each, sorted by time here; extra keys are dropped).
  /// No keys of a kind means white, or opaque.
  void SetKeys(const ColorKey* colors, int colorCount, const AlphaKey* alphas, int alphaCount);

  /// The colour at T (clamped to 0..1); before the first key and after the last the end keys hold.
  glm::vec4 Evaluate(float t) const;

  int colorKeyCount() const { return colorCount_; }
  int alphaKeyCount() const { return alphaCount_; }

 private:
  std::array<ColorKey, kMaxKeys> colors_{};
  std::array<AlphaKey, kMaxKeys> alphas_{};
  int colorCount_ = 0;
  int alphaCount_ = 0;
};

}  // namespace td
