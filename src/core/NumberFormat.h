// NumberFormat: currency amounts as the player reads them, with a space between groups of
// three digits from 1000 up ("1 234 567").
#pragma once

#include <string>

namespace td {

class NumberFormat {
 public:
  /// Values below 1000 (negative ones included) are their plain decimal text. The result
  /// fits the string's inline buffer, so it does not allocate.
  static std::string UpdateNumber(int value);
};

}  // namespace td
