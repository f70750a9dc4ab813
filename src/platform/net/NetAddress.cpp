/*
 * Stores a system socket address as opaque bytes plus a length, and reads it back by casting to
 * the sockaddr type its family field names. Resolve fills the bytes from a resolver result;
 * comparison, port and text work from them alone. A length of 0 means no address, and the readers
 * check it before they trust the family.
 */
#include "platform/net/NetAddress.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <cstdio>
#include <cstring>

namespace td {

// The 128 repeats kStorageSize, which is private and cannot be named here; the two must change
// together.
static_assert(sizeof(sockaddr_storage) <= 128, "NetAddress keeps a sockaddr_storage");

std::optional<NetAddress> NetAddress::Resolve(const std::string& host, uint16_t port, std::string& error) {
  if (host.empty()) {
    error = "no host name";
    return std::nullopt;
  }
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  // Asking for datagram sockets only keeps the resolver from listing the same address once for
  // each socket type.
  hints.ai_socktype = SOCK_DGRAM;
  hints.ai_protocol = IPPROTO_UDP;
  addrinfo* found = nullptr;
  const std::string service = std::to_string(port);
  const int status = getaddrinfo(host.c_str(), service.c_str(), &hints, &found);
  if (status != 0) {
    error = host + ": " + gai_strerror(status);
    return std::nullopt;
  }
  const addrinfo* chosen = nullptr;
  for (const addrinfo* entry = found; entry != nullptr; entry = entry->ai_next) {
    if (entry->ai_family != AF_INET && entry->ai_family != AF_INET6) continue;
    // The first usable entry is held, and only an IPv6 one gives way, to the first IPv4 after it.
    // For a list of IPv6 A, IPv4 B, IPv4 C the choice is B.
    if (chosen == nullptr || (chosen->ai_family != AF_INET && entry->ai_family == AF_INET)) chosen = entry;
  }
  std::optional<NetAddress> address;
  if (chosen != nullptr && chosen->ai_addrlen <= kStorageSize) {
    address.emplace();
    // The chosen entry belongs to the resolver's list, so its bytes are copied before freeaddrinfo
    // releases them.
    std::memcpy(address->storage_, chosen->ai_addr, chosen->ai_addrlen);
    address->length_ = static_cast<uint32_t>(chosen->ai_addrlen);
  } else {
    error = host + ": no IPv4 or IPv6 address";
  }
  freeaddrinfo(found);
  return address;
}

bool NetAddress::operator==(const NetAddress& other) const {
  const auto* a = reinterpret_cast<const sockaddr*>(storage_);
  const auto* b = reinterpret_cast<const sockaddr*>(other.storage_);
  // An empty address equals nothing, not even another empty one.
  if (length_ == 0 || other.length_ == 0 || a->sa_family != b->sa_family) return false;
  if (a->sa_family == AF_INET) {
    const auto* a4 = reinterpret_cast<const sockaddr_in*>(storage_);
    const auto* b4 = reinterpret_cast<const sockaddr_in*>(other.storage_);
    // Both sides are in network byte order, so they compare without conversion.
    return a4->sin_port == b4->sin_port && a4->sin_addr.s_addr == b4->sin_addr.s_addr;
  }
  if (a->sa_family == AF_INET6) {
    const auto* a6 = reinterpret_cast<const sockaddr_in6*>(storage_);
    const auto* b6 = reinterpret_cast<const sockaddr_in6*>(other.storage_);
    // The scope id tells apart equal link-local addresses on different interfaces. Fields are
    // compared one by one so that the flow label does not count.
    return a6->sin6_port == b6->sin6_port && a6->sin6_scope_id == b6->sin6_scope_id &&
           std::memcmp(&a6->sin6_addr, &b6->sin6_addr, sizeof a6->sin6_addr) == 0;
  }
  return false;
}

uint16_t NetAddress::port() const {
  const auto* address = reinterpret_cast<const sockaddr*>(storage_);
  if (length_ == 0) return 0;
  if (address->sa_family == AF_INET) return ntohs(reinterpret_cast<const sockaddr_in*>(storage_)->sin_port);
  if (address->sa_family == AF_INET6) return ntohs(reinterpret_cast<const sockaddr_in6*>(storage_)->sin6_port);
  return 0;
}

bool NetAddress::isIPv6() const {
  return length_ != 0 && reinterpret_cast<const sockaddr*>(storage_)->sa_family == AF_INET6;
}

std::string NetAddress::ToString() const {
  if (length_ == 0) return "(none)";
  char address[INET6_ADDRSTRLEN] = {};
  // INET6_ADDRSTRLEN already includes the terminator; the brackets, the colon and a five-digit
  // port add 8 more characters, within the extra 16.
  char text[INET6_ADDRSTRLEN + 16] = {};
  if (isIPv6()) {
    inet_ntop(AF_INET6, &reinterpret_cast<const sockaddr_in6*>(storage_)->sin6_addr, address, sizeof address);
    std::snprintf(text, sizeof text, "[%s]:%u", address, static_cast<unsigned>(port()));
  } else {
    inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in*>(storage_)->sin_addr, address, sizeof address);
    std::snprintf(text, sizeof text, "%s:%u", address, static_cast<unsigned>(port()));
  }
  return text;
}

}  // namespace td
