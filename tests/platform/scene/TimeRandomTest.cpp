/*
 * Checks the random generator's ranges and repeatability, and the clock that a scene's frames
 * advance. The range tests draw many values and track the extremes.
 */
#include <gtest/gtest.h>

#include "platform/scene/Scene.h"

namespace td::test {
namespace {

TEST(Random, IntegerRangeExcludesItsUpperBound) {
  Random random(7);
  struct Case {
    int a, b;
  };
  const Case cases[] = {{0, 1}, {0, 2}, {-3, 3}, {5, 5}, {5, 4}, {-2147483647, 2147483647}};
  for (const Case& c : cases) {
    // Starting inverted lets the first draw set both extremes.
    int low = c.b, high = c.a;
    for (int i = 0; i < 20000; ++i) {
      const int v = random.Range(c.a, c.b);
      // An empty or reversed range, such as {5, 5} or {5, 4}, yields its first bound.
      if (c.b <= c.a) {
        ASSERT_EQ(v, c.a);
        continue;
      }
      ASSERT_GE(v, c.a);
      ASSERT_LT(v, c.b);
      low = std::min(low, v);
      high = std::max(high, v);
    }
    // Subtracting in long long avoids int overflow for the widest case, whose ends 20000 draws
    // could not be expected to hit.
    if (c.b > c.a && static_cast<long long>(c.b) - c.a < 100) {
      EXPECT_EQ(low, c.a);
      EXPECT_EQ(high, c.b - 1);
    }
  }
}

TEST(Random, FloatRangeIncludesBothBounds) {
  Random random(3);
  float low = 1.0f, high = 0.0f;
  for (int i = 0; i < 2000000; ++i) {
    const float v = random.Range(0.0f, 1.0f);
    ASSERT_GE(v, 0.0f);
    ASSERT_LE(v, 1.0f);
    low = std::min(low, v);
    high = std::max(high, v);
  }
  // An even spread would put about 20 of the 2000000 draws within 1e-5 of each end.
  EXPECT_LT(low, 1e-5f);
  EXPECT_GT(high, 1.0f - 1e-5f);
  EXPECT_EQ(random.Range(2.5f, 2.5f), 2.5f);
}

TEST(Random, SameSeedSameSequence) {
  Random a(42), b(42), c(43);
  bool differs = false;
  for (int i = 0; i < 100; ++i) {
    const uint32_t x = a.NextUint();
    ASSERT_EQ(x, b.NextUint());
    // One difference is enough, as single values may coincide.
    differs |= x != c.NextUint();
  }
  EXPECT_TRUE(differs);
}

TEST(Time, SceneClockTracksScaledAndUnscaledTime) {
  Scene scene;
  Time::SetTimeScale(0.5f);
  scene.Frame(0.1f);
  EXPECT_FLOAT_EQ(Time::deltaTime(), 0.05f);
  EXPECT_FLOAT_EQ(Time::unscaledDeltaTime(), 0.1f);
  EXPECT_NEAR(Time::time(), 0.05, 1e-6);
  EXPECT_NEAR(Time::unscaledTime(), 0.1, 1e-6);
  Time::SetTimeScale(-1.0f);
  // A negative scale is held at 0.
  EXPECT_EQ(Time::timeScale(), 0.0f);
  EXPECT_EQ(Time::frameCount(), 1);
}

}  // namespace
}  // namespace td::test
