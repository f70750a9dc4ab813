// libFuzzer target for the time-server reply checks and decoding. Each input is checked twice:
// as a reply to a request whose transmit time is the input's first 8 bytes (hostile bytes
// against a fixed request), and as a reply to the request its own originate field echoes (so
// mutations get past that check to the decoding). An accepted reply must decode to a time the
// era rule allows.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "meta/NtpPacket.h"

namespace {

constexpr double kEarliest = -61505152.0;  // 1968-01-20 03:14:08
constexpr double kLatest = 4233462144.0;   // 2104-02-26 09:42:24 (the last second, rounded up)

void Check(const uint8_t* data, size_t size, uint64_t transmit) {
  const td::NtpPacket::Check check = td::NtpPacket::CheckReply(data, size, transmit);
  if (check != td::NtpPacket::Check::ok) return;
  if (size < td::NtpPacket::kSize) std::abort();
  const double time = td::NtpPacket::TransmitTime(data);
  if (!std::isfinite(time) || time < kEarliest || time > kLatest) std::abort();
  // The fraction adds under a second to the whole seconds of the same era (it may round up to
  // one full second in a double).
  const uint64_t seconds = td::NtpPacket::ReadTimestamp(data + td::NtpPacket::kTransmitOffset) >> 32 << 32;
  const double past = time - td::NtpPacket::FromTimestamp(seconds);
  if (!(past >= 0.0 && past <= 1.0)) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const uint64_t fixed = size >= 8 ? td::NtpPacket::ReadTimestamp(data) : 0;
  Check(data, size, fixed);
  if (size >= td::NtpPacket::kOriginateOffset + 8) {
    Check(data, size, td::NtpPacket::ReadTimestamp(data + td::NtpPacket::kOriginateOffset));
  }
  return 0;
}
