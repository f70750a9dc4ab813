// NtpPacket: the time-server datagram. It writes the request a client sends, decides whether
// a datagram is a trustworthy reply to that request, and reads the server's transmit time.
//
// A reply counts only when it is at least 48 bytes, in server mode, from a synchronised
// server (stratum 1 to 15), carries a transmit time, and echoes in its originate field the
// transmit time our request carried. That echo is what a forged reply cannot know: the
// request's fraction bits are random. (The sender's address is the socket's business.)
#pragma once

#include <cstddef>
#include <cstdint>

namespace td {

struct NtpPacket {
  static constexpr size_t kSize = 48;           ///< request length; the shortest reply
  static constexpr uint8_t kClientHeader = 35;  ///< 0x23: leap 0, version 4, mode 3 (client)
  static constexpr int kServerMode = 4;
  static constexpr int kUnsynchronisedStratum = 16;
  static constexpr size_t kOriginateOffset = 24;
  static constexpr size_t kTransmitOffset = 40;
  /// Seconds from 1900-01-01 (the NTP epoch) to 1970-01-01 (the Unix epoch).
  static constexpr int64_t kUnixEpoch = 2208988800;

  /// Why a datagram is no reply to our request, or `ok`.
  enum class Check : uint8_t {
    ok,
    wrongSender,     ///< not from the address and port the request went to
    tooShort,        ///< under 48 bytes
    notServer,       ///< mode is not 4
    badStratum,      ///< stratum 0 (kiss-o'-death) or 16 and above (unsynchronised)
    noTransmitTime,  ///< transmit time is zero
    wrongOriginate,  ///< originate time is not our request's transmit time
  };
  static constexpr int kCheckCount = 7;
  /// What the check means, for the warning that ignores a datagram.
  static const char* Describe(Check check);

  /// Fills REQUEST: the client header in byte 0, our transmit time TRANSMIT (an NTP timestamp:
  /// seconds in the high 32 bits, fraction in the low) in bytes 40 to 47, zeros elsewhere.
  static void WriteRequest(uint8_t (&request)[kSize], uint64_t transmit);
  /// Checks the SIZE bytes of DATA as a reply to a request that carried TRANSMIT.
  static Check CheckReply(const uint8_t* data, size_t size, uint64_t transmit);

  /// The reply's transmit time, in seconds since 1970-01-01 00:00 UTC. REPLY holds at least
  /// 48 bytes. Seconds below 2^31 are in era 1 (from 2036-02-07), so the time reads right
  /// from 1968 to 2104.
  static double TransmitTime(const uint8_t* reply);
  /// UNIXSECONDS as an NTP timestamp with FRACTION as its low 32 bits (seconds wrap in 2036).
  static uint64_t ToTimestamp(double unixSeconds, uint32_t fraction);
  /// An NTP timestamp in seconds since 1970, by the era rule above.
  static double FromTimestamp(uint64_t timestamp);

  static uint64_t ReadTimestamp(const uint8_t* bytes);  ///< big-endian 64 bits
  static void WriteTimestamp(uint8_t* bytes, uint64_t timestamp);
};

}  // namespace td
