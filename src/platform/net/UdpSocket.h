// UdpSocket: one UDP socket for a request and its reply, used by one background thread, that
// any thread may close: closing wakes a receive in progress at once, so nobody ever waits on
// a blocked receive (the game quits, a new request replaces a stale one).
//
// The descriptor is released only by Reset or when the object goes, never by Close: a thread
// still inside a call on it can then never meet a descriptor number handed out again.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/net/NetAddress.h"

namespace td {

class UdpSocket {
 public:
  /// Makes the wake channel; there is no socket until Open.
  UdpSocket();
  ~UdpSocket();
  UdpSocket(const UdpSocket&) = delete;
  UdpSocket& operator=(const UdpSocket&) = delete;

  /// Opens a socket of PEER's family bound to any local address and an automatic port. False,
  /// with ERROR saying why, when that fails or the socket was closed first.
  bool Open(const NetAddress& peer, std::string& error);
  /// Sends one datagram of SIZE bytes. False, with ERROR, when it cannot be sent.
  bool SendTo(const NetAddress& to, const uint8_t* data, size_t size, std::string& error);

  enum class Receive { datagram, timedOut, closed, failed };
  /// Waits up to TIMEOUTSECONDS of real time for one datagram from anyone. On `datagram` it
  /// is in BUFFER (cut to CAPACITY), SIZE is its full length and FROM its sender; `closed`
  /// when Close was called (before or during the wait); `failed` with ERROR on a socket error.
  Receive ReceiveFrom(uint8_t* buffer, size_t capacity, double timeoutSeconds, size_t& size, NetAddress& from,
                      std::string& error);

  /// From any thread: a receive in progress returns `closed` at once, and every later call
  /// fails. Safe to call more than once.
  void Close();
  /// Back to a fresh socket, not yet open, for another request: the descriptor is released
  /// (its port is free again) and the wake channel emptied. Only while no thread uses it.
  void Reset();
  bool isClosed() const { return closed_.load(std::memory_order_acquire); }
  /// The local port once open (0 before).
  uint16_t localPort() const;

 private:
  int socket_ = -1;
  int wakeRead_ = -1;  ///< readable once Close has run
  int wakeWrite_ = -1;
  std::atomic<bool> closed_{false};
};

}  // namespace td
