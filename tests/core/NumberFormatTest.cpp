/*
 * Checks the text that UpdateNumber gives for an int: spaces split the digits into threes from
 * 1000 up, and smaller numbers stay plain.
 */
#include <gtest/gtest.h>

#include <limits>

#include "core/NumberFormat.h"

namespace td {
namespace {

// Both int limits are included because negating the minimum would overflow.
TEST(NumberFormatTest, GroupsThreeDigitsFromAThousandUp) {
  const struct {
    int value;
    const char* text;
  } cases[] = {
      {0, "0"},
      {999, "999"},
      {1000, "1 000"},
      {1234, "1 234"},
      {12345, "12 345"},
      {123456, "123 456"},
      {1234567, "1 234 567"},
      {std::numeric_limits<int>::max(), "2 147 483 647"},
      {-5, "-5"},
      {-5000, "-5000"},  // below 1000: plain text
      {-1234567, "-1234567"},
      {std::numeric_limits<int>::min(), "-2147483648"},
  };
  for (const auto& c : cases) EXPECT_EQ(NumberFormat::UpdateNumber(c.value), c.text) << c.value;
}

}  // namespace
}  // namespace td
