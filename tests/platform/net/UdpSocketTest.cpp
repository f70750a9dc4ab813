// The UDP socket on loopback: a datagram and its sender, a receive that times out, a receive
// that another thread's Close wakes long before its own limit, and a reset for reuse.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <thread>

#include "platform/net/NetAddress.h"
#include "platform/net/UdpSocket.h"

namespace td {
namespace {

NetAddress Loopback(uint16_t port) {
  std::string error;
  std::optional<NetAddress> address = NetAddress::Resolve("127.0.0.1", port, error);
  EXPECT_TRUE(address.has_value()) << error;
  return address.value_or(NetAddress{});
}

TEST(UdpSocket, ADatagramArrivesWithItsSender) {
  std::string error;
  UdpSocket a, b, c;
  ASSERT_TRUE(a.Open(Loopback(1), error)) << error;
  ASSERT_TRUE(b.Open(Loopback(1), error)) << error;
  ASSERT_TRUE(c.Open(Loopback(1), error)) << error;
  ASSERT_NE(a.localPort(), 0);
  const uint8_t hello[] = {1, 2, 3};
  ASSERT_TRUE(b.SendTo(Loopback(a.localPort()), hello, sizeof hello, error)) << error;
  ASSERT_TRUE(c.SendTo(Loopback(a.localPort()), hello, 2, error)) << error;

  uint8_t buffer[2] = {};
  size_t size = 0;
  NetAddress from;
  ASSERT_EQ(a.ReceiveFrom(buffer, sizeof buffer, 5.0, size, from, error), UdpSocket::Receive::datagram) << error;
  EXPECT_EQ(size, 3u) << "the full length of a datagram longer than the buffer";
  EXPECT_EQ(buffer[1], 2);
  EXPECT_TRUE(from == Loopback(b.localPort())) << from.ToString();
  EXPECT_EQ(from.ToString(), "127.0.0.1:" + std::to_string(b.localPort()));
  ASSERT_EQ(a.ReceiveFrom(buffer, sizeof buffer, 5.0, size, from, error), UdpSocket::Receive::datagram) << error;
  EXPECT_FALSE(from == Loopback(b.localPort())) << "another port is another sender";
}

TEST(UdpSocket, AReceiveEndsAtItsLimitOrWhenClosed) {
  std::string error;
  UdpSocket socket;
  ASSERT_TRUE(socket.Open(Loopback(1), error)) << error;
  uint8_t buffer[8];
  size_t size = 0;
  NetAddress from;
  EXPECT_EQ(socket.ReceiveFrom(buffer, sizeof buffer, 0.02, size, from, error), UdpSocket::Receive::timedOut);

  // A receive that would wait a minute: Close from this thread ends it with `closed`, not with
  // the timeout, and later calls fail.
  UdpSocket::Receive result = UdpSocket::Receive::datagram;
  std::thread receiver([&] { result = socket.ReceiveFrom(buffer, sizeof buffer, 60.0, size, from, error); });
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  socket.Close();
  receiver.join();
  EXPECT_EQ(result, UdpSocket::Receive::closed);
  EXPECT_TRUE(socket.isClosed());
  EXPECT_FALSE(socket.SendTo(Loopback(9), buffer, 1, error));

  // Reset for another request: a fresh socket whose wait is not cut short by the old close.
  socket.Reset();
  EXPECT_EQ(socket.localPort(), 0);
  ASSERT_TRUE(socket.Open(Loopback(1), error)) << error;
  EXPECT_EQ(socket.ReceiveFrom(buffer, sizeof buffer, 0.02, size, from, error), UdpSocket::Receive::timedOut);

  UdpSocket closedFirst;
  closedFirst.Close();
  EXPECT_FALSE(closedFirst.Open(Loopback(1), error)) << "a socket closed before it opened stays shut";
}

TEST(NetAddress, ResolvesLiteralsAndLocalNames) {
  std::string error;
  const std::optional<NetAddress> named = NetAddress::Resolve("localhost", 123, error);
  ASSERT_TRUE(named.has_value()) << error;
  EXPECT_EQ(named->port(), 123);
  EXPECT_FALSE(named->isIPv6()) << "IPv4 is preferred where a name has both";
  const std::optional<NetAddress> v6 = NetAddress::Resolve("::1", 5000, error);
  ASSERT_TRUE(v6.has_value()) << error;
  EXPECT_TRUE(v6->isIPv6());
  EXPECT_EQ(v6->ToString(), "[::1]:5000");
  EXPECT_FALSE(NetAddress::Resolve("", 123, error).has_value());
  EXPECT_FALSE(error.empty());
}

}  // namespace
}  // namespace td
