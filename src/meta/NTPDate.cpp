#include "meta/NTPDate.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <thread>

#include "meta/NtpPacket.h"
#include "platform/net/NetAddress.h"
#include "platform/net/UdpSocket.h"
#include "platform/scene/Time.h"
#include "platform/system/DeviceClock.h"
#include "platform/system/Log.h"
#include "platform/system/RunTape.h"

namespace td {

static_assert(NTPDate::NTP_BUFFER_SIZE == static_cast<int>(NtpPacket::kSize));
static_assert(NTPDate::NTP_HEADER == NtpPacket::kClientHeader);
static_assert(NTPDate::NTP_SERVER_PORT == TimeServers::kDefaultPort);

/// What one request shares between the main thread and its background thread. Made once per
/// slot at creation and reused; nothing in it grows on the main thread.
struct NTPDate::RequestState {
  static constexpr size_t kHostCapacity = 256;  ///< a DNS name is at most 253 characters
  static constexpr size_t kNameCapacity = kHostCapacity + 16;

  RequestState() { server.host.reserve(kHostCapacity); }

  // Written by the main thread before the thread starts; read-only afterwards.
  TimeServer server;
  char serverName[kNameCapacity] = {};  ///< "host" or "host:port", for the log
  uint8_t request[NtpPacket::kSize] = {};
  uint64_t transmit = 0;  ///< the request's transmit time, which a true reply echoes
  /// The thread's share of this state, taken over by the thread as it starts.
  std::shared_ptr<RequestState> keepAlive;

  /// Closed by either thread; its descriptor is released by the main thread once the thread
  /// has ended.
  UdpSocket udpClient;

  // Written by the request thread, then published by clearing threadRunning (release); the
  // main thread reads them only after it saw the flag clear (acquire).
  std::array<uint8_t, NtpPacket::kSize> recivedTimeData = {};
  bool replied = false;
  std::string warning;  ///< the request's own failure, as it is to be logged (the thread writes it)

  /// Set by the main thread when the request starts; cleared by the request thread as its last
  /// touch of this state.
  std::atomic<bool> threadRunning{false};
  /// Until name resolution has returned: the only wait that closing cannot cut short.
  std::atomic<bool> resolving{false};
  /// Datagrams ignored so far, by the check they failed (counted as they come).
  std::array<std::atomic<int>, NtpPacket::kCheckCount> ignored{};
  std::array<int, NtpPacket::kCheckCount> ignoredLogged{};  ///< main thread only
};

namespace {

/// A datagram bigger than any reply we read is cut here; its full length still counts.
constexpr size_t kReceiveCapacity = 512;
/// Poll period of a headless run's wait for the request thread.
constexpr auto kRepeatablePoll = std::chrono::milliseconds(1);

/// "host", "host:port" or "[v6]:port" into OUT, without the heap.
void FormatServer(const TimeServer& server, char* out, size_t capacity) {
  if (server.port == TimeServers::kDefaultPort) {
    std::snprintf(out, capacity, "%s", server.host.c_str());
  } else if (server.host.find(':') != std::string::npos) {
    std::snprintf(out, capacity, "[%s]:%u", server.host.c_str(), static_cast<unsigned>(server.port));
  } else {
    std::snprintf(out, capacity, "%s:%u", server.host.c_str(), static_cast<unsigned>(server.port));
  }
}

uint64_t SplitMix64(uint64_t& state) {
  uint64_t z = (state += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

/// Waits up to NTP_TIMEOUT of real time for the request thread; false when it is still running.
bool WaitForThread(const std::atomic<bool>& running) {
  const auto deadline =
      std::chrono::steady_clock::now() + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                             std::chrono::duration<double>(NTPDate::NTP_TIMEOUT));
  while (running.load(std::memory_order_acquire)) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(kRepeatablePoll);
  }
  return true;
}

}  // namespace

NTPDate::NTPDate(NetworkTimeSettings settings)
    : NTP_SERVERS(std::move(settings.servers)),
      repeatableReplies_(settings.repeatableReplies),
      deviceClock_(settings.deviceClock != nullptr ? settings.deviceClock : &DeviceClock::System()),
      tape_(settings.tape) {
  if (static_cast<int>(NTP_SERVERS.size()) > TimeServers::kMaxServers) NTP_SERVERS.resize(TimeServers::kMaxServers);
  // The game's seeded generator must not move (seeded runs repeat), so the request's random
  // bits come from the system's source.
  std::random_device device;
  nonceState_ = (static_cast<uint64_t>(device()) << 32) ^ device();
  for (std::shared_ptr<RequestState>& slot : slots_) slot = std::make_shared<RequestState>();
}

NTPDate::~NTPDate() {
  // Normally OnDestroy has ended the request; a component that never woke still must not
  // leave its thread behind. (A thread let go keeps its own share of its state.)
  if (request_ != nullptr) {
    request_->udpClient.Close();
    if (timeRequestThread.joinable() && !request_->resolving.load(std::memory_order_acquire)) {
      timeRequestThread.Join();
    }
  }
  timeRequestThread.Detach();
}

void NTPDate::Awake() {
  NTP_SERVER_ID = 0;
  ntpDate = deviceClock_->UtcNow();
  updateTime = Time::unscaledTime();
  if (NTP_SERVERS.empty()) Log::Info("NTP: no time servers (offline); no day passes in this run");
}

void NTPDate::Start() {
  if (request_ == nullptr) RefreshNetworkTimeAsync();
}

void NTPDate::OnDisable() {
  if (waitRoutine_ != 0) StopRoutine(waitRoutine_);
  EndRequest();
}

void NTPDate::OnDestroy() {
  if (waitRoutine_ != 0) StopRoutine(waitRoutine_);
  EndRequest();
}

double NTPDate::CurDate() const { return ntpDate + (Time::unscaledTime() - updateTime); }

bool NTPDate::IsTimeSynced() {
  if (isTimeSynced) return true;
  // Every query while unsynchronised tries the next server, but never beside a request in
  // flight: a screen asking each frame would otherwise cut every request short.
  if (request_ == nullptr) Reset();
  return false;
}

void NTPDate::SetIsTimeSynced(bool value) {
  if (value == isTimeSynced) return;
  isTimeSynced = value;
  // A change to false does not move to the next server here: the failure that caused it
  // raises OnTimeRequestError, whose listener does that once.
  if (value) OnTimeInitialized.Raise();
}

bool NTPDate::threadRunning() const {
  return request_ != nullptr && request_->threadRunning.load(std::memory_order_acquire);
}

uint64_t NTPDate::NextTransmitTime() {
  return NtpPacket::ToTimestamp(deviceClock_->UtcNow(), static_cast<uint32_t>(SplitMix64(nonceState_)));
}

NTPDate::RequestState* NTPDate::TakeFreeSlot() {
  for (std::shared_ptr<RequestState>& slot : slots_) {
    RequestState& state = *slot;
    if (&state == request_ || state.threadRunning.load(std::memory_order_acquire)) continue;
    // The slot's last thread has ended (joined, or let go and since finished).
    state.udpClient.Reset();
    state.recivedTimeData.fill(0);
    state.replied = false;
    state.warning.clear();
    for (std::atomic<int>& count : state.ignored) count.store(0, std::memory_order_relaxed);
    state.ignoredLogged.fill(0);
    return &state;
  }
  return nullptr;
}

void NTPDate::RefreshNetworkTimeAsync() {
  if (request_ != nullptr || NTP_SERVERS.empty()) return;
  if (NTP_SERVER_ID < 0 || NTP_SERVER_ID >= static_cast<int>(NTP_SERVERS.size())) NTP_SERVER_ID = 0;
  RequestState* state = TakeFreeSlot();
  if (state == nullptr) {
    Log::Warning("Cannot get time via NTP: %d earlier requests are still resolving names", kRequestSlots);
    return;
  }
  state->server = NTP_SERVERS[static_cast<size_t>(NTP_SERVER_ID)];
  FormatServer(state->server, state->serverName, sizeof state->serverName);
  state->transmit = NextTransmitTime();
  NtpPacket::WriteRequest(state->request, state->transmit);
  for (const std::shared_ptr<RequestState>& slot : slots_) {
    if (slot.get() == state) state->keepAlive = slot;
  }
  if (tape_ != nullptr && tape_->playing()) {
    // A replay asks no server: the routine lands the recorded outcome.
    request_ = state;
    waitRoutine_ = StartRoutine(WaitForRequest(state));
    return;
  }
  state->resolving.store(true, std::memory_order_relaxed);
  state->threadRunning.store(true, std::memory_order_release);
  if (!timeRequestThread.Start<&NTPDate::Request>(state)) {
    state->threadRunning.store(false, std::memory_order_release);
    state->keepAlive.reset();
    Log::Warning("Cannot get time via NTP: no thread for the request");
    return;
  }
  request_ = state;
  waitRoutine_ = StartRoutine(WaitForRequest(state));
}

void NTPDate::Reset() {
  if (request_ != nullptr) {
    if (waitRoutine_ != 0) StopRoutine(waitRoutine_);
    EndRequest();
  }
  ++NTP_SERVER_ID;
  if (NTP_SERVER_ID < static_cast<int>(NTP_SERVERS.size())) {
    SetIsTimeSynced(false);  // its change to false walks no further: this is the one step
    RefreshNetworkTimeAsync();
  } else {
    NTP_SERVER_ID = 0;
  }
}

void NTPDate::OnApplicationPause(bool paused) {
  if (!paused) RefreshNetworkTimeAsync();
}

void NTPDate::OnApplicationFocus(bool focused) {
  if (focused) RefreshNetworkTimeAsync();
}

void NTPDate::EndRequest() {
  if (request_ == nullptr) return;
  RequestState& state = *request_;
  state.udpClient.Close();
  if (timeRequestThread.joinable()) {
    // Past name resolution every wait of the thread ends when the socket closes, so the join
    // is immediate; a resolution in progress cannot be woken, and its thread is let go (it
    // holds its share of the state and touches nothing else).
    if (state.resolving.load(std::memory_order_acquire)) {
      timeRequestThread.Detach();
    } else {
      timeRequestThread.Join();
      state.udpClient.Reset();  // the port is free again at once
    }
  }
  ReportIgnored(state);
  request_ = nullptr;
  waitRoutine_ = 0;
}

void NTPDate::ReportIgnored(RequestState& state) {
  for (int check = 0; check < NtpPacket::kCheckCount; ++check) {
    const int count = state.ignored[static_cast<size_t>(check)].load(std::memory_order_relaxed);
    int& logged = state.ignoredLogged[static_cast<size_t>(check)];
    for (; logged < count; ++logged) {
      Log::Warning("NTP reply from %s ignored: %s", state.serverName,
                   NtpPacket::Describe(static_cast<NtpPacket::Check>(check)));
    }
  }
}

void NTPDate::Request(void* argument) {
  RequestState& s = *static_cast<RequestState*>(argument);
  // This thread's share: the state outlives the component if the game quits first.
  const std::shared_ptr<RequestState> keep = std::move(s.keepAlive);
  // The last touch of the state: the main thread may reuse it from then on.
  auto finish = [&s] { s.threadRunning.store(false, std::memory_order_release); };
  std::string error;
  // Resolution runs here, inside the routine's limit: a slow resolver never holds up a frame.
  const std::optional<NetAddress> address = NetAddress::Resolve(s.server.host, s.server.port, error);
  s.resolving.store(false, std::memory_order_release);
  if (!address) {
    s.warning = "Cannot get time via NTP: " + error;
    return finish();
  }
  if (!s.udpClient.Open(*address, error)) {
    if (!s.udpClient.isClosed()) s.warning = "Cannot open UDP port: " + error;
    return finish();
  }
  if (!s.udpClient.SendTo(*address, s.request, sizeof s.request, error)) {
    if (!s.udpClient.isClosed()) s.warning = "Cannot get time via NTP: " + error;
    return finish();
  }
  const auto deadline =
      std::chrono::steady_clock::now() +
      std::chrono::duration_cast<std::chrono::steady_clock::duration>(std::chrono::duration<double>(kReceiveLimit));
  uint8_t buffer[kReceiveCapacity];
  for (;;) {
    const double left = std::chrono::duration<double>(deadline - std::chrono::steady_clock::now()).count();
    size_t size = 0;
    NetAddress from;
    switch (s.udpClient.ReceiveFrom(buffer, sizeof buffer, std::max(0.0, left), size, from, error)) {
      case UdpSocket::Receive::closed: return finish();
      case UdpSocket::Receive::timedOut:
        s.warning = "Cannot get time via NTP: no reply from " + address->ToString() + " within " +
                    std::to_string(static_cast<int>(kReceiveLimit)) + " s";
        return finish();
      case UdpSocket::Receive::failed: s.warning = "Cannot get time via NTP: " + error; return finish();
      case UdpSocket::Receive::datagram: break;
    }
    // A datagram may come from anyone: only a true reply ends the wait, anything else is
    // counted (the main thread names the failed check) and the wait goes on.
    const NtpPacket::Check check = from == *address
                                       ? NtpPacket::CheckReply(buffer, std::min(size, sizeof buffer), s.transmit)
                                       : NtpPacket::Check::wrongSender;
    if (check == NtpPacket::Check::ok) {
      std::memcpy(s.recivedTimeData.data(), buffer, NtpPacket::kSize);
      s.replied = true;
      return finish();
    }
    s.ignored[static_cast<size_t>(check)].fetch_add(1, std::memory_order_relaxed);
  }
}

Routine NTPDate::WaitForRequest(RequestState* state) {
  const double start = Time::unscaledTime();
  int32_t steps = 0;
  bool finished = false;
  if (tape_ != nullptr && tape_->playing()) {
    // A request whose outcome the recorded run never saw waits as long as the replay lasts.
    const TapeTimeReply* recorded = tape_->NextTimeReply();
    do {
      co_await NextFrame{};
      ++steps;
    } while (recorded == nullptr || steps < recorded->steps);
    if (request_ != state) co_return;
    finished = recorded->finished;
    state->replied = recorded->replied;
    std::memcpy(state->recivedTimeData.data(), recorded->reply, NtpPacket::kSize);
    state->warning = recorded->warning;
  } else {
    // At least one frame: the outcome (and its events) never lands inside the call that
    // started the request.
    do {
      co_await NextFrame{};
      ++steps;
      // A headless run waits for the thread here, so the outcome lands on this frame every
      // run; a thread still running after NTP_TIMEOUT of real time is a timeout on this frame.
      if (repeatableReplies_ && !WaitForThread(state->threadRunning)) break;
      ReportIgnored(*state);
    } while (state->threadRunning.load(std::memory_order_acquire) && Time::unscaledTime() - start < NTP_TIMEOUT);
    if (request_ != state) co_return;  // ended by Reset or the quit, which stop this routine first
    finished = !state->threadRunning.load(std::memory_order_acquire);
    if (tape_ != nullptr && tape_->recording()) {
      TapeTimeReply outcome;
      outcome.steps = steps;
      outcome.finished = finished;
      outcome.replied = finished && state->replied;
      if (outcome.replied) std::memcpy(outcome.reply, state->recivedTimeData.data(), NtpPacket::kSize);
      if (finished) outcome.warning = state->warning;
      tape_->RecordTimeReply(outcome);
    }
  }
  EndRequest();
  if (finished && state->replied) {
    ntpDate = NtpPacket::TransmitTime(state->recivedTimeData.data());
    updateTime = Time::unscaledTime();
    Log::Info("NTP: time from %s", state->serverName);
    // When already synchronised the time is only refreshed, without an event.
    SetIsTimeSynced(true);
    co_return;
  }
  if (finished && !state->warning.empty()) {
    Log::Warning("%s", state->warning.c_str());
  } else if (!finished) {
    Log::Warning("Cannot get time via NTP: no reply from %s within %.0f s", state->serverName, NTP_TIMEOUT);
  }
  ntpDate = deviceClock_->UtcNow();
  updateTime = Time::unscaledTime();
  SetIsTimeSynced(false);
  Log::Warning("NTP is using device time.");
  OnTimeRequestError.Raise();
}

}  // namespace td
