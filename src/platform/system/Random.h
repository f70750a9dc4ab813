// The game's one seeded random generator (xoshiro128**): the same seed gives the same
// sequence on every machine, so seeded runs and tests repeat exactly.
#pragma once

#include <cstdint>
#include <glm/vec3.hpp>

namespace td {

class Random {
 public:
  explicit Random(uint64_t seed = 1) { InitState(seed); }

  void InitState(uint64_t seed);

  /// Integer in [a, b); returns a when b <= a.
  int Range(int a, int b);
  /// Float in [a, b], both ends included.
  float Range(float a, float b);
  /// Float in [0, 1].
  float Value();
  /// Uniform point inside the unit sphere / direction on it.
  glm::vec3 InsideUnitSphere();
  glm::vec3 OnUnitSphere();

  uint32_t NextUint();

  /// The generator of the live game scene (set by Scene). Main thread only.
  static Random& Current();
  static void SetCurrent(Random* random);

 private:
  uint32_t state_[4];
};

}  // namespace td
