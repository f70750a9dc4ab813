/*
 * Turns a 64-bit seed into four 32-bit state words and derives integers, floats and points from
 * the one stream that NextUint steps. Each draw advances the shared state, so adding or dropping a
 * call shifts every later result. SetCurrent must have run before Current is used.
 */
#include "platform/system/Random.h"

#include <cmath>
#include <glm/geometric.hpp>

#include "platform/system/Assert.h"

namespace td {
namespace {

Random* g_current = nullptr;

uint32_t Rotl(uint32_t x, int k) { return (x << k) | (x >> (32 - k)); }

uint64_t SplitMix(uint64_t& x) {
  uint64_t z = (x += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

}  // namespace

void Random::InitState(uint64_t seed) {
  uint64_t a = SplitMix(seed);
  uint64_t b = SplitMix(seed);
  state_[0] = static_cast<uint32_t>(a);
  state_[1] = static_cast<uint32_t>(a >> 32);
  state_[2] = static_cast<uint32_t>(b);
  state_[3] = static_cast<uint32_t>(b >> 32);
  // An all-zero state would stay zero under the shifts and XORs and yield 0 forever.
  if ((state_[0] | state_[1] | state_[2] | state_[3]) == 0) state_[0] = 1;
}

uint32_t Random::NextUint() {
  const uint32_t result = Rotl(state_[1] * 5, 7) * 9;
  const uint32_t t = state_[1] << 9;
  state_[2] ^= state_[0];
  state_[3] ^= state_[1];
  state_[1] ^= state_[2];
  state_[0] ^= state_[3];
  state_[2] ^= t;
  state_[3] = Rotl(state_[3], 11);
  return result;
}

int Random::Range(int a, int b) {
  if (b <= a) return a;
  // Widened to 64 bits because b - a can exceed an int.
  const uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(b) - a);
  // Multiply-shift maps 32 random bits onto the span without modulo bias worth noticing.
  const uint64_t pick = (static_cast<uint64_t>(NextUint()) * span) >> 32;
  // For Range(10, 14) the span is 4; a draw of 0x80000000 picks 2 and gives 12.
  return static_cast<int>(a + static_cast<int64_t>(pick));
}

float Random::Value() {
  // 24 bits over 2^24 - 1 so that both 0 and 1 can come out.
  return static_cast<float>(NextUint() >> 8) / static_cast<float>((1u << 24) - 1);
}

float Random::Range(float a, float b) {
  const float t = Value();
  // Returns b itself, since a + (b - a) may round to a neighbour.
  if (t >= 1.0f) return b;
  return a + (b - a) * t;
}

glm::vec3 Random::InsideUnitSphere() {
  // Points in the cube's corners are redrawn, which keeps the density even; the number of draws
  // varies.
  for (;;) {
    glm::vec3 p(Range(-1.0f, 1.0f), Range(-1.0f, 1.0f), Range(-1.0f, 1.0f));
    if (glm::dot(p, p) <= 1.0f) return p;
  }
}

glm::vec3 Random::OnUnitSphere() {
  for (;;) {
    glm::vec3 p = InsideUnitSphere();
    const float len = glm::length(p);
    // Points too near the centre are redrawn, as dividing by a tiny length is imprecise or
    // undefined.
    if (len > 1e-4f) return p / len;
  }
}

Random& Random::Current() {
  TD_ASSERT(g_current != nullptr);
  return *g_current;
}

void Random::SetCurrent(Random* random) { g_current = random; }

}  // namespace td
