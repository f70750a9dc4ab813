// Protected values read and write like plain ones, keep no plain copy in memory, and survive
// an outside edit of any one of their words with a warning.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "platform/system/Protected.h"
#include "support/LogCapture.h"

namespace td {
namespace {

// Edits one word of a protected value in place, as a memory editor would: word 0 is the
// masked value, 1 the check value, 2 the masked copy.
template <class T>
void EditWord(Protected<T>& holder, int word, uint32_t flip) {
  // The offsets word * sizeof(T) are right only while the holder is exactly three T-sized words
  // without padding, and copying its bytes out and back is defined only for a trivially copyable
  // type.
  static_assert(std::is_trivially_copyable_v<Protected<T>> && sizeof(Protected<T>) == 3 * sizeof(T));
  unsigned char bytes[sizeof holder];
  std::memcpy(bytes, &holder, sizeof holder);
  uint32_t value;
  std::memcpy(&value, bytes + word * sizeof(T), sizeof value);
  // XOR with a non-zero flip changes the word whatever mask it holds. Four bytes are edited, so a
  // wider T has just its first four touched.
  value ^= flip;
  std::memcpy(bytes + word * sizeof(T), &value, sizeof value);
  std::memcpy(static_cast<void*>(&holder), bytes, sizeof holder);
}

// Looks for the value's byte pattern at every offset, not only at word boundaries. The holder's
// bytes are copied raw, so no conversion to T runs during the search.
template <class T>
bool HoldsPlainBytes(const Protected<T>& holder, T value) {
  unsigned char bytes[sizeof holder];
  std::memcpy(bytes, &holder, sizeof holder);
  return std::search(bytes, bytes + sizeof bytes, reinterpret_cast<const unsigned char*>(&value),
                     reinterpret_cast<const unsigned char*>(&value) + sizeof value) != bytes + sizeof bytes;
}

TEST(ProtectedTest, ReadsAndWritesLikePlainValues) {
  ProtectedInt coins = 120;
  coins += 30;
  ++coins;
  coins -= 1;
  EXPECT_EQ(coins, 150);
  EXPECT_FALSE(HoldsPlainBytes<int32_t>(coins, 150));
  ProtectedInt copy = coins;
  EXPECT_EQ(copy, 150);

  for (int32_t value : {0, -1, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()}) {
    EXPECT_EQ(ProtectedInt(value), value);
  }
  for (int64_t value :
       {int64_t{0}, int64_t{20261223}, std::numeric_limits<int64_t>::min(), std::numeric_limits<int64_t>::max()}) {
    EXPECT_EQ(ProtectedInt64(value), value);
  }
  EXPECT_FALSE(HoldsPlainBytes<int64_t>(ProtectedInt64(987654321012345ll), 987654321012345ll));
  for (float value : {0.065f, -0.0f, std::numeric_limits<float>::infinity(), 1e-40f}) {
    const float back = ProtectedFloat(value);
    // Bits are compared because -0.0f == 0.0f would hide a lost sign; 1e-40f is subnormal and
    // would show a flush to zero.
    EXPECT_EQ(std::bit_cast<uint32_t>(back), std::bit_cast<uint32_t>(value));
  }
  EXPECT_TRUE(std::isnan(static_cast<float>(ProtectedFloat(std::nanf("")))));
  ProtectedBool flag = true;
  EXPECT_TRUE(flag);
  flag = false;
  EXPECT_FALSE(flag);
}

TEST(ProtectedTest, AnOutsideEditKeepsTheLastGoodValue) {
  const struct {
    const char* name;
    void (*edit)(ProtectedInt&);
  } edits[] = {
      {"value", [](ProtectedInt& v) { EditWord(v, 0, 0x00010000u); }},
      {"check", [](ProtectedInt& v) { EditWord(v, 1, 0x80000001u); }},
      {"copy", [](ProtectedInt& v) { EditWord(v, 2, 0x00000100u); }},
      {"value and check",
       [](ProtectedInt& v) {
         // Two of the three words change by the same bit, which leaves the masked copy as the one
         // untouched word to recover 77 from.
         EditWord(v, 0, 4u);
         EditWord(v, 1, 4u);
       }},
  };
  for (const auto& edit : edits) {
    SCOPED_TRACE(edit.name);
    LogCapture log;
    ProtectedInt gems = 10;
    // A second write after 10 shows that a repair gives back the latest value, not the first one.
    gems = 77;
    edit.edit(gems);
    EXPECT_EQ(gems, 77);
    // The count must follow the read above: EditWord bypasses the class, so the edit is noticed
    // and logged when the value is read.
    EXPECT_EQ(log.Count(LogLevel::warning, "protected value"), 1);
    EXPECT_EQ(gems, 77);  // repaired: no second warning
    EXPECT_EQ(log.Count(LogLevel::warning, "protected value"), 1);
    gems += 1;
    EXPECT_EQ(gems, 78);
  }
}

TEST(ProtectedTest, ReadOnlyTablesRepairToo) {
  LogCapture log;
  ProtectedFloat table = 0.25f;
  EditWord(table, 0, 0x3f000000u);
  // A read through a const reference has to repair as well.
  const ProtectedFloat& factor = table;
  EXPECT_EQ(static_cast<float>(factor), 0.25f);
  EXPECT_EQ(log.Count(LogLevel::warning), 1);
}

}  // namespace
}  // namespace td
