// LoopbackTimeServer: a small real time server on 127.0.0.1 for tests. It answers each request
// as the test says: a good reply at a time the test sets, silence, or a reply broken in one
// way (too short, from another port, wrong mode, stratum or originate, no transmit time).
// It serves on its own thread from construction to destruction; every call is thread-safe.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace td::test {

class LoopbackTimeServer {
 public:
  enum class Answer {
    time,            ///< a good reply at the time set
    silent,          ///< nothing
    shortReply,      ///< a good reply cut to 47 bytes
    otherPort,       ///< a good reply, sent from another port of the same host
    clientMode,      ///< mode 3 instead of 4
    stratumZero,     ///< stratum 0 (a kiss-o'-death)
    stratumSixteen,  ///< stratum 16 (unsynchronised)
    noTransmitTime,  ///< transmit time zero
    wrongOriginate,  ///< the originate does not echo the request's transmit time
  };

  LoopbackTimeServer();
  ~LoopbackTimeServer();
  LoopbackTimeServer(const LoopbackTimeServer&) = delete;
  LoopbackTimeServer& operator=(const LoopbackTimeServer&) = delete;

  uint16_t port() const { return port_; }
  /// "127.0.0.1:PORT", as --ntp and the servers file take it.
  std::string address() const;

  /// The transmit time of good replies, in seconds since 1970 UTC (fraction kept).
  void SetTime(double unixSeconds);
  /// The datagrams each later request gets, in this order (default: one good reply). Broken
  /// replies carry the time set plus a year, so a test can tell whether one was taken.
  void SetAnswers(std::vector<Answer> answers);

  /// Requests received so far (counted before they are answered).
  int requests() const { return requests_.load(); }
  /// Waits (up to 10 s of real time) until COUNT requests have been answered; false if not.
  bool WaitForRequests(int count) const;
  /// The bytes of the last request.
  std::vector<uint8_t> lastRequest() const;
  /// The port of the last request's sender is free again: the client closed its socket.
  bool ClientPortClosed() const;

  static constexpr double kBrokenReplyOffset = 365.0 * 24 * 60 * 60;

 private:
  void Serve();
  std::vector<uint8_t> Reply(Answer answer, const std::vector<uint8_t>& request, double time) const;

  int socket_ = -1;
  int otherSocket_ = -1;  ///< the "other port" replies come from here
  uint16_t port_ = 0;
  std::atomic<bool> stop_{false};
  std::atomic<int> requests_{0};
  std::atomic<int> answered_{0};
  mutable std::mutex mutex_;
  double time_ = 0.0;
  std::vector<Answer> answers_{Answer::time};
  std::vector<uint8_t> lastRequest_;
  uint16_t clientPort_ = 0;
  std::thread thread_;
};

}  // namespace td::test
