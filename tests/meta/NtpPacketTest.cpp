// The time-server datagram: the request's layout, the checks a reply must pass, and the
// transmit time read with the era rule (2024-01-01 from 3 913 056 000; seconds below 2^31
// after 2036).
#include <gtest/gtest.h>

#include <cstdint>

#include "meta/NtpPacket.h"

namespace td {
namespace {

// Exercises the packet functions on plain byte buffers, with no socket or clock involved. One
// constant ties the tests together: the request carries it as its transmit time, GoodReply echoes
// it in the originate field, and CheckReply is given it as the value to match. The two table tests
// build a fresh reply for each row, so no row inherits another's changes.
constexpr uint64_t kTransmit = 0xE95C1A00'12345678ull;

// Bytes not written here stay zero, so a good reply needs only the header byte, a stratum, the
// echoed originate time and a transmit time. Passing 0 as transmitTime gives a reply that
// CheckReply refuses.
std::array<uint8_t, 48> GoodReply(uint64_t transmitTime) {
  std::array<uint8_t, 48> reply{};
  reply[0] = 0x24;  // version 4, server
  reply[1] = 2;
  NtpPacket::WriteTimestamp(reply.data() + NtpPacket::kOriginateOffset, kTransmit);
  NtpPacket::WriteTimestamp(reply.data() + NtpPacket::kTransmitOffset, transmitTime);
  return reply;
}

TEST(NtpPacket, TheRequestIsAClientHeaderAndOurTransmitTime) {
  uint8_t request[NtpPacket::kSize];
  // Filled with a non-zero pattern first, so a byte WriteRequest leaves untouched shows up as 0xAA
  // in the zero check.
  std::fill(std::begin(request), std::end(request), 0xAA);
  NtpPacket::WriteRequest(request, kTransmit);
  // 35 is 0x23, or 00 100 011 in bits: no leap warning, version 4, mode 3 (client).
  EXPECT_EQ(request[0], 35);
  for (size_t i = 1; i < NtpPacket::kTransmitOffset; ++i) EXPECT_EQ(request[i], 0) << i;
  EXPECT_EQ(NtpPacket::ReadTimestamp(request + 40), kTransmit);
  // Reading back with ReadTimestamp would also pass if both functions shared a wrong byte order,
  // so the first and last bytes are checked directly: most significant first.
  EXPECT_EQ(request[40], 0xE9);
  EXPECT_EQ(request[47], 0x78);
}

TEST(NtpPacket, TransmitTimeReadsAcrossTheEraBoundary) {
  const struct {
    uint32_t seconds;
    uint32_t fraction;
    double unix;
  } cases[] = {
      {3913056000u, 0, 1704067200.0},            // 2024-01-01 00:00:00
      {3913056000u, 0x80000000u, 1704067200.5},  // half a second
      {2208988800u, 0, 0.0},                     // 1970-01-01
      {0x80000000u, 0, -61505152.0},             // 1968-01-20 03:14:08, the earliest of era 0
      {0xFFFFFFFFu, 0, 2085978495.0},            // 2036-02-07 06:28:15, the last of era 0
      {0, 0, 2085978496.0},                      // 2036-02-07 06:28:16: era 1 begins
      {0x7FFFFFFFu, 0, 4233462143.0},            // 2104-02-26, the last second read right
  };
  for (const auto& c : cases) {
    // The seconds are widened before the shift, since shifting a 32-bit value by 32 is undefined.
    const auto reply = GoodReply(uint64_t{c.seconds} << 32 | c.fraction);
    EXPECT_DOUBLE_EQ(NtpPacket::TransmitTime(reply.data()), c.unix) << c.seconds;
    // And back: the timestamp of that moment has the same seconds field.
    EXPECT_EQ(NtpPacket::ToTimestamp(c.unix, 0) >> 32, c.seconds) << c.seconds;
  }
}

TEST(NtpPacket, OnlyAReplyThatPassesEveryCheckCounts) {
  const uint64_t time = uint64_t{3913056000u} << 32;
  const struct {
    const char* what;
    void (*spoil)(std::array<uint8_t, 48>&);
    size_t size;
    NtpPacket::Check expected;
  } cases[] = {
      {"good", [](std::array<uint8_t, 48>&) {}, 48, NtpPacket::Check::ok},
      {"47 bytes", [](std::array<uint8_t, 48>&) {}, 47, NtpPacket::Check::tooShort},
      {"empty", [](std::array<uint8_t, 48>&) {}, 0, NtpPacket::Check::tooShort},
      {"client mode", [](std::array<uint8_t, 48>& r) { r[0] = 0x23; }, 48, NtpPacket::Check::notServer},
      {"broadcast mode", [](std::array<uint8_t, 48>& r) { r[0] = 0x25; }, 48, NtpPacket::Check::notServer},
      {"stratum 0", [](std::array<uint8_t, 48>& r) { r[1] = 0; }, 48, NtpPacket::Check::badStratum},
      {"stratum 16", [](std::array<uint8_t, 48>& r) { r[1] = 16; }, 48, NtpPacket::Check::badStratum},
      {"stratum 15", [](std::array<uint8_t, 48>& r) { r[1] = 15; }, 48, NtpPacket::Check::ok},
      {"leap bits set", [](std::array<uint8_t, 48>& r) { r[0] = 0xE4; }, 48, NtpPacket::Check::ok},
      {"no transmit time", [](std::array<uint8_t, 48>& r) { NtpPacket::WriteTimestamp(r.data() + 40, 0); }, 48,
       NtpPacket::Check::noTransmitTime},
      {"originate one bit off", [](std::array<uint8_t, 48>& r) { r[31] ^= 1; }, 48, NtpPacket::Check::wrongOriginate},
  };
  for (const auto& c : cases) {
    auto reply = GoodReply(time);
    c.spoil(reply);
    EXPECT_EQ(NtpPacket::CheckReply(reply.data(), c.size, kTransmit), c.expected) << c.what;
  }
  // A null pointer is refused even though the size claims a full packet.
  EXPECT_EQ(NtpPacket::CheckReply(nullptr, 48, kTransmit), NtpPacket::Check::tooShort);
  for (int check = 0; check < NtpPacket::kCheckCount; ++check) {
    EXPECT_STRNE(NtpPacket::Describe(static_cast<NtpPacket::Check>(check)), "?") << check;
  }
}

}  // namespace
}  // namespace td
