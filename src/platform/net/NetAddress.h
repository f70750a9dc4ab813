// NetAddress: an IPv4 or IPv6 address with a port, as the UDP socket sends to and hears from,
// and the name resolution that finds one for a host name.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace td {

class NetAddress {
 public:
  /// The address of HOST (a name, or an IPv4 or IPv6 literal) at PORT. Names are resolved
  /// through the system's resolver: it blocks, for seconds when the network is bad, so call
  /// it from a background thread. An IPv4 address is preferred when the name has both: it
  /// reaches every public server and works on hosts without an IPv6 route. Empty, with ERROR
  /// saying why, when the name does not resolve.
  static std::optional<NetAddress> Resolve(const std::string& host, uint16_t port, std::string& error);

  /// Same family, address and port.
  bool operator==(const NetAddress& other) const;
  /// "127.0.0.1:123" or "[::1]:123".
  std::string ToString() const;
  uint16_t port() const;
  bool isIPv6() const;

 private:
  friend class UdpSocket;
  /// A sockaddr_storage, kept opaque so this header needs no system socket headers.
  static constexpr size_t kStorageSize = 128;
  alignas(8) unsigned char storage_[kStorageSize] = {};
  uint32_t length_ = 0;
};

}  // namespace td
