/*
 * Formats an integer as text in a stack buffer, then copies the digits across with a space between
 * groups of three.
 */
#include "core/NumberFormat.h"

#include <charconv>

namespace td {

std::string NumberFormat::UpdateNumber(int value) {
  char digits[16];
  const auto [end, error] = std::to_chars(digits, digits + sizeof digits, value);
  const int count = static_cast<int>(end - digits);
  if (value < 1000) return std::string(digits, static_cast<size_t>(count));

  constexpr int kGroup = 3;
  char grouped[24];  // 10 digits and 3 spaces at most
  int length = 0;
  for (int i = 0; i < count; ++i) {
    // Counts the digits still to come: for 1234567, spaces fall at i = 1 and i = 4.
    if (i > 0 && (count - i) % kGroup == 0) grouped[length++] = ' ';
    grouped[length++] = digits[i];
  }
  return std::string(grouped, static_cast<size_t>(length));
}

}  // namespace td
