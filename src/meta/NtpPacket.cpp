/*
 * Packs and checks raw time-server datagrams without touching a socket or keeping any state. A
 * caller makes a transmit timestamp with ToTimestamp, puts it in the request through WriteRequest,
 * passes the same value to CheckReply, and reads TransmitTime only once the check gives ok,
 * because TransmitTime does not look at the length itself.
 */
#include "meta/NtpPacket.h"

#include <cmath>

namespace td {
namespace {

constexpr double kFractionUnit = 4294967296.0;  // the fraction counts 2^-32 s
constexpr uint64_t kEraSeconds = uint64_t{1} << 32;
constexpr uint32_t kEraOneBelow = uint32_t{1} << 31;
constexpr int kModeMask = 0x07;
constexpr size_t kStratumOffset = 1;

}  // namespace

const char* NtpPacket::Describe(Check check) {
  switch (check) {
    case Check::ok: return "a good reply";
    case Check::wrongSender: return "it came from another address or port than the request went to";
    case Check::tooShort: return "it is shorter than 48 bytes";
    case Check::notServer: return "it is not in server mode (4)";
    case Check::badStratum: return "its stratum is not 1 to 15 (the server is not synchronised)";
    case Check::noTransmitTime: return "its transmit time is zero";
    case Check::wrongOriginate: return "its originate time is not our request's transmit time";
  }
  return "?";
}

uint64_t NtpPacket::ReadTimestamp(const uint8_t* bytes) {
  uint64_t value = 0;
  for (int i = 0; i < 8; ++i) value = value << 8 | bytes[i];
  return value;
}

void NtpPacket::WriteTimestamp(uint8_t* bytes, uint64_t timestamp) {
  // Fills from the last byte back, so the highest byte lands first whatever the host's own byte
  // order.
  for (int i = 7; i >= 0; --i) {
    bytes[i] = static_cast<uint8_t>(timestamp);
    timestamp >>= 8;
  }
}

void NtpPacket::WriteRequest(uint8_t (&request)[kSize], uint64_t transmit) {
  for (uint8_t& byte : request) byte = 0;
  request[0] = kClientHeader;
  WriteTimestamp(request + kTransmitOffset, transmit);
}

NtpPacket::Check NtpPacket::CheckReply(const uint8_t* data, size_t size, uint64_t transmit) {
  // The length comes first because the later checks read fixed offsets up to byte 47. wrongSender
  // is not returned from here, as no address is passed in.
  if (data == nullptr || size < kSize) return Check::tooShort;
  // Only the low three bits count: 0x24 gives 4 and passes, while our own request echoed back
  // (0x23) gives 3 and fails.
  if ((data[0] & kModeMask) != kServerMode) return Check::notServer;
  const int stratum = data[kStratumOffset];
  if (stratum == 0 || stratum >= kUnsynchronisedStratum) return Check::badStratum;
  if (ReadTimestamp(data + kTransmitOffset) == 0) return Check::noTransmitTime;
  if (ReadTimestamp(data + kOriginateOffset) != transmit) return Check::wrongOriginate;
  return Check::ok;
}

double NtpPacket::FromTimestamp(uint64_t timestamp) {
  const uint32_t seconds = static_cast<uint32_t>(timestamp >> 32);
  const uint32_t fraction = static_cast<uint32_t>(timestamp);
  // Seconds 0 become 4294967296, which is 2085978496 in Unix time (February 2036); seconds
  // 2208988800 stay as they are and give 0.
  const int64_t sinceEra0 = seconds < kEraOneBelow ? static_cast<int64_t>(seconds + kEraSeconds) : seconds;
  return static_cast<double>(sinceEra0 - kUnixEpoch) + static_cast<double>(fraction) / kFractionUnit;
}

double NtpPacket::TransmitTime(const uint8_t* reply) { return FromTimestamp(ReadTimestamp(reply + kTransmitOffset)); }

uint64_t NtpPacket::ToTimestamp(double unixSeconds, uint32_t fraction) {
  const double whole = std::floor(unixSeconds);
  // Wraps modulo 2^32 like the field itself; a clock set before 1900 or past 2104 still gives a
  // timestamp (only the echo is compared).
  constexpr double kSaneSeconds = 1e15;  // beyond any clock; keeps the cast below defined
  // NaN, infinity and huge values count as 0, so the request then carries 1970 plus FRACTION.
  const bool usable = std::isfinite(whole) && std::fabs(whole) < kSaneSeconds;
  const int64_t ntpSeconds = (usable ? static_cast<int64_t>(whole) : 0) + kUnixEpoch;
  const uint32_t seconds = static_cast<uint32_t>(static_cast<uint64_t>(ntpSeconds));
  return static_cast<uint64_t>(seconds) << 32 | fraction;
}

}  // namespace td
