// TimeServers: the time servers the game asks for the date, in the order they are tried. The
// defaults are public pool names; a "time-servers.json" in the data directory overrides them,
// and the command line can name one server or none.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace td {

struct TimeServer {
  std::string host;     ///< a name or an IPv4/IPv6 literal
  uint16_t port = 123;  ///< the NTP port unless the entry names another

  std::string ToString() const;  ///< "host", or "host:port" when the port is not 123
};

class TimeServers {
 public:
  /// The list holds at most this many servers.
  static constexpr int kMaxServers = 7;
  static constexpr uint16_t kDefaultPort = 123;
  static constexpr const char* kFileName = "time-servers.json";

  /// Public NTP pool names, tried in this order.
  static std::vector<TimeServer> Defaults();
  /// "HOST", "HOST:PORT", "[IPV6]" or "[IPV6]:PORT" (PORT 1 to 65535); empty when malformed.
  static std::optional<TimeServer> Parse(std::string_view text);
  /// The servers of the file at PATH when it exists and is good, else the defaults. The file is
  /// {"servers": ["HOST[:PORT]", ...]} with 1 to 7 entries; a malformed file, or a bad or
  /// extra entry, is named in a warning and left out (a file with no good entry falls back).
  static std::vector<TimeServer> Load(const std::string& path);
};

}  // namespace td
