/*
 * Pairs a UDP socket with a pipe so that a blocked receive can be interrupted. ReceiveFrom polls
 * both; Close sets a flag and writes one byte to the pipe, which ends the poll. The byte stays in
 * the pipe, so the object remains closed until Reset drains it, clears the flag and releases the
 * socket. One use runs Open, SendTo, ReceiveFrom, and another Open needs a Reset first.
 */
#include "platform/net/UdpSocket.h"

#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <system_error>

namespace td {
namespace {

std::string ErrorText(int error) { return std::system_category().message(error); }

// The cast drops the fraction before 1 is added: 2.4 ms left gives 3, while less than one whole
// millisecond gives 0, which ReceiveFrom takes as expired.
int RemainingMilliseconds(std::chrono::steady_clock::time_point deadline) {
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
  // Rounded up, so a wait never ends just short of the deadline and spins.
  return left.count() <= 0 ? 0 : static_cast<int>(left.count()) + 1;
}

}  // namespace

UdpSocket::UdpSocket() {
  int ends[2] = {-1, -1};
  // Non-blocking matters to Reset, which reads until the pipe is empty and would otherwise hang on
  // the last read.
  if (pipe2(ends, O_CLOEXEC | O_NONBLOCK) == 0) {
    wakeRead_ = ends[0];
    wakeWrite_ = ends[1];
  }
}

UdpSocket::~UdpSocket() {
  for (int descriptor : {socket_, wakeRead_, wakeWrite_}) {
    if (descriptor >= 0) ::close(descriptor);
  }
}

bool UdpSocket::Open(const NetAddress& peer, std::string& error) {
  if (isClosed()) {
    error = "the socket was closed";
    return false;
  }
  if (wakeRead_ < 0) {
    error = "no wake channel: " + ErrorText(EMFILE);
    return false;
  }
  if (socket_ >= 0) {
    error = "already open";
    return false;
  }
  // The socket's family has to match the addresses it will send to, so it is taken from the peer.
  const int family = peer.isIPv6() ? AF_INET6 : AF_INET;
  socket_ = ::socket(family, SOCK_DGRAM | SOCK_CLOEXEC, IPPROTO_UDP);
  if (socket_ < 0) {
    error = ErrorText(errno);
    return false;
  }
  // Zeroed, so the port stays 0 and bind lets the system pick a free one; localPort reports which.
  sockaddr_storage local{};
  socklen_t length = 0;
  if (family == AF_INET6) {
    auto* any = reinterpret_cast<sockaddr_in6*>(&local);
    any->sin6_family = AF_INET6;
    any->sin6_addr = in6addr_any;
    length = sizeof(sockaddr_in6);
  } else {
    auto* any = reinterpret_cast<sockaddr_in*>(&local);
    any->sin_family = AF_INET;
    any->sin_addr.s_addr = htonl(INADDR_ANY);
    length = sizeof(sockaddr_in);
  }
  if (::bind(socket_, reinterpret_cast<const sockaddr*>(&local), length) != 0) {
    error = ErrorText(errno);
    return false;
  }
  return true;
}

bool UdpSocket::SendTo(const NetAddress& to, const uint8_t* data, size_t size, std::string& error) {
  if (isClosed()) {
    error = "the socket was closed";
    return false;
  }
  if (socket_ < 0) {
    error = "the socket is not open";
    return false;
  }
  for (;;) {
    const ssize_t sent = ::sendto(socket_, data, size, MSG_NOSIGNAL, reinterpret_cast<const sockaddr*>(to.storage_),
                                  static_cast<socklen_t>(to.length_));
    if (sent == static_cast<ssize_t>(size)) return true;
    // A signal interrupted the call before anything was sent, so the same datagram is tried again.
    if (sent < 0 && errno == EINTR) continue;
    error = sent < 0 ? ErrorText(errno) : "the datagram was cut short";
    return false;
  }
}

UdpSocket::Receive UdpSocket::ReceiveFrom(uint8_t* buffer, size_t capacity, double timeoutSeconds, size_t& size,
                                          NetAddress& from, std::string& error) {
  size = 0;
  if (isClosed()) return Receive::closed;
  if (socket_ < 0) {
    error = "the socket is not open";
    return Receive::failed;
  }
  // A fixed deadline on the steady clock keeps retries from extending the wait, and changes to the
  // system time do not affect it.
  const auto deadline =
      std::chrono::steady_clock::now() +
      std::chrono::duration_cast<std::chrono::steady_clock::duration>(std::chrono::duration<double>(timeoutSeconds));
  for (;;) {
    pollfd waits[2] = {{socket_, POLLIN, 0}, {wakeRead_, POLLIN, 0}};
    const int ready = ::poll(waits, 2, RemainingMilliseconds(deadline));
    if (ready < 0) {
      if (errno == EINTR) continue;
      error = ErrorText(errno);
      return Receive::failed;
    }
    // Checked before the socket, so a close wins over a datagram that is already waiting. The wake
    // byte is deliberately left unread here.
    if (isClosed() || (waits[1].revents & POLLIN) != 0) return Receive::closed;
    // POLLERR is let through so that recvfrom picks up the pending socket error and its reason can
    // be reported.
    if ((waits[0].revents & (POLLIN | POLLERR)) != 0) {
      // recvfrom overwrites this with the sender's actual address length, so it is set to the full
      // room before each attempt.
      socklen_t length = sizeof(from.storage_);
      // MSG_TRUNC: the full length of a datagram longer than the buffer, so a caller can tell.
      const ssize_t got = ::recvfrom(socket_, buffer, capacity, MSG_DONTWAIT | MSG_TRUNC,
                                     reinterpret_cast<sockaddr*>(from.storage_), &length);
      if (got >= 0) {
        from.length_ = length;
        // May exceed CAPACITY: a 60-byte datagram in a 48-byte buffer gives 60 with only 48 bytes
        // written. An empty datagram is still a datagram, with size 0.
        size = static_cast<size_t>(got);
        return Receive::datagram;
      }
      // Poll can report data that is gone by the time it is read; these errors go round again with
      // the time that is left.
      if (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) {
        error = ErrorText(errno);
        return Receive::failed;
      }
    }
    if (ready == 0 && RemainingMilliseconds(deadline) == 0) return Receive::timedOut;
  }
}

void UdpSocket::Close() {
  // The exchange lets only the first caller write the wake byte. The flag is set before the write,
  // so a woken receiver already sees the socket as closed.
  if (closed_.exchange(true, std::memory_order_acq_rel)) return;
  if (wakeWrite_ >= 0) {
    const char wake = 1;
    [[maybe_unused]] const ssize_t written = ::write(wakeWrite_, &wake, 1);
  }
}

void UdpSocket::Reset() {
  if (socket_ >= 0) ::close(socket_);
  socket_ = -1;
  char drained[16];
  // A leftover wake byte would make the next request's receive return closed at once. The loop
  // ends when the empty pipe makes read fail.
  while (wakeRead_ >= 0 && ::read(wakeRead_, drained, sizeof drained) > 0) {
  }
  closed_.store(false, std::memory_order_release);
}

uint16_t UdpSocket::localPort() const {
  if (socket_ < 0) return 0;
  sockaddr_storage local{};
  socklen_t length = sizeof local;
  // The port was chosen by the system at bind, so it has to be asked for.
  if (::getsockname(socket_, reinterpret_cast<sockaddr*>(&local), &length) != 0) return 0;
  if (local.ss_family == AF_INET6) return ntohs(reinterpret_cast<const sockaddr_in6*>(&local)->sin6_port);
  return ntohs(reinterpret_cast<const sockaddr_in*>(&local)->sin_port);
}

}  // namespace td
