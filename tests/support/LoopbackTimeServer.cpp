/*
 * Runs a UDP time server on its own thread, which takes a request, notes its bytes and sender, and
 * sends back the list of answers the test has set. The test's thread and the serving thread share
 * the time, the answers and the last request under one mutex, and the stop flag and two counters
 * as atomics. One counter moves before the replies go out and the other after them;
 * WaitForRequests watches the second.
 */
#include "support/LoopbackTimeServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdlib>

namespace td::test {
namespace {

// Written apart from the game's own packet code, so a shared mistake cannot hide.
constexpr int64_t kNtpToUnix = 2208988800;
constexpr size_t kPacketSize = 48;
constexpr uint8_t kServerHeader = 0x24;  // leap 0, version 4, mode 4
constexpr uint8_t kClientHeader = 0x23;

int OpenLoopbackSocket(uint16_t& port) {
  const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  if (fd < 0) std::abort();
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // Port 0, left by the zeroed address, lets the system pick a free port; getsockname then reads
  // it back.
  if (::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) std::abort();
  socklen_t length = sizeof address;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
  port = ntohs(address.sin_port);
  return fd;
}

void PutTimestamp(std::vector<uint8_t>& packet, size_t offset, uint64_t value) {
  // Big-endian, as NTP sends it: i = 0 shifts by 56 and stores the top byte first.
  for (int i = 0; i < 8; ++i) packet[offset + static_cast<size_t>(i)] = static_cast<uint8_t>(value >> (56 - 8 * i));
}

uint64_t ToNtp(double unixSeconds) {
  const double whole = std::floor(unixSeconds);
  const uint64_t seconds = static_cast<uint64_t>(static_cast<int64_t>(whole) + kNtpToUnix) & 0xFFFFFFFFull;
  const uint64_t fraction = static_cast<uint64_t>((unixSeconds - whole) * 4294967296.0) & 0xFFFFFFFFull;
  return seconds << 32 | fraction;
}

}  // namespace

LoopbackTimeServer::LoopbackTimeServer() {
  socket_ = OpenLoopbackSocket(port_);
  uint16_t otherPort = 0;
  otherSocket_ = OpenLoopbackSocket(otherPort);
  // Started last, since Serve uses both sockets from its own thread.
  thread_ = std::thread([this] { Serve(); });
}

LoopbackTimeServer::~LoopbackTimeServer() {
  // The poll's 20 ms limit lets an idle thread notice the flag; it must be joined before its
  // sockets are closed.
  stop_ = true;
  thread_.join();
  ::close(socket_);
  ::close(otherSocket_);
}

std::string LoopbackTimeServer::address() const { return "127.0.0.1:" + std::to_string(port_); }

void LoopbackTimeServer::SetTime(double unixSeconds) {
  std::lock_guard lock(mutex_);
  time_ = unixSeconds;
}

void LoopbackTimeServer::SetAnswers(std::vector<Answer> answers) {
  std::lock_guard lock(mutex_);
  answers_ = std::move(answers);
}

bool LoopbackTimeServer::WaitForRequests(int count) const {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (answered_.load() < count) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

std::vector<uint8_t> LoopbackTimeServer::lastRequest() const {
  std::lock_guard lock(mutex_);
  return lastRequest_;
}

bool LoopbackTimeServer::ClientPortClosed() const {
  uint16_t port = 0;
  {
    std::lock_guard lock(mutex_);
    port = clientPort_;
  }
  // No request has come yet. Binding port 0 would succeed on some free port and report a closed
  // client that never existed.
  if (port == 0) return false;
  // The client bound the wildcard address: while its socket lives, nobody else may bind the port.
  const int probe = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_ANY);
  address.sin_port = htons(port);
  const bool free = ::bind(probe, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
  ::close(probe);
  return free;
}

std::vector<uint8_t> LoopbackTimeServer::Reply(Answer answer, const std::vector<uint8_t>& request, double time) const {
  std::vector<uint8_t> reply(kPacketSize, 0);
  // The test for broken takes in silent too, but Serve skips that answer before calling Reply.
  const bool broken = answer != Answer::time && answer != Answer::otherPort;
  const double said = broken ? time + kBrokenReplyOffset : time;
  reply[0] = answer == Answer::clientMode ? kClientHeader : kServerHeader;
  reply[1] = answer == Answer::stratumZero ? 0 : answer == Answer::stratumSixteen ? 16 : 2;
  reply[2] = 6;     // poll
  reply[3] = 0xEC;  // precision
  // Originate: the request's transmit time, echoed.
  for (size_t i = 0; i < 8 && request.size() >= kPacketSize; ++i) reply[24 + i] = request[40 + i];
  // Byte 31 is the originate's last, so the echo is off by its lowest bit alone.
  if (answer == Answer::wrongOriginate) reply[31] ^= 1;
  PutTimestamp(reply, 32, ToNtp(said));  // receive
  PutTimestamp(reply, 40, answer == Answer::noTransmitTime ? 0 : ToNtp(said));
  if (answer == Answer::shortReply) reply.resize(kPacketSize - 1);
  return reply;
}

void LoopbackTimeServer::Serve() {
  uint8_t buffer[512];
  while (!stop_) {
    pollfd wait{socket_, POLLIN, 0};
    if (::poll(&wait, 1, 20) <= 0) continue;
    sockaddr_in client{};
    socklen_t length = sizeof client;
    const ssize_t got =
        ::recvfrom(socket_, buffer, sizeof buffer, MSG_DONTWAIT, reinterpret_cast<sockaddr*>(&client), &length);
    if (got < 0) continue;
    const std::vector<uint8_t> request(buffer, buffer + got);
    std::vector<Answer> answers;
    double time = 0.0;
    {
      // Copies are taken here so that the lock is free again while the replies are built and sent.
      std::lock_guard lock(mutex_);
      lastRequest_ = request;
      clientPort_ = ntohs(client.sin_port);
      answers = answers_;
      time = time_;
    }
    // Counted before the answers go: a client that has its reply sees the request counted.
    ++requests_;
    // An empty list sends nothing, yet the request still counts as answered, as with silent.
    for (Answer answer : answers) {
      if (answer == Answer::silent) continue;
      const std::vector<uint8_t> reply = Reply(answer, request, time);
      const int from = answer == Answer::otherPort ? otherSocket_ : socket_;
      ::sendto(from, reply.data(), reply.size(), 0, reinterpret_cast<const sockaddr*>(&client), length);
    }
    // And once they are out: a test that waited for this knows they were sent.
    ++answered_;
  }
}

}  // namespace td::test
