// NTPDate: today's date and time from public time servers. A request runs on a background
// thread (name resolution, one datagram out, the reply back); a routine on the main thread
// waits for it up to NTP_TIMEOUT on the scene's uptime clock and takes the server's transmit
// time, or falls back to the device's clock and reports the failure so the next server is tried.
//
// One request at a time: a trigger that comes while one is in flight (a resume, the menu, a
// query while unsynchronised) starts nothing. The request thread touches only its own request
// state: the socket, the reply and the running flag, shared with the main thread and published
// by clearing the flag after the reply is written. Events, logging and the game state stay on
// the main thread. Quitting closes the socket, which wakes the receive at once.
//
// Starting a request allocates nothing on the main thread (a failed request may start the next
// one mid-level): the request states are made at creation and reused, and the thread starts
// without the heap.
//
// With a run tape each request's outcome is recorded as it lands (after how many frames, and
// the reply or the failure); a replay asks no server and lands the recorded outcomes instead.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "meta/TimeServers.h"
#include "platform/scene/Component.h"
#include "platform/scene/Event.h"
#include "platform/system/BackgroundThread.h"

namespace td {

class DeviceClock;
class RunTape;

struct NetworkTimeSettings {
  /// Tried in order. Empty: no network at all (headless runs without --ntp, and --offline).
  std::vector<TimeServer> servers;
  /// Each step of the waiting routine waits, up to NTP_TIMEOUT of real time, for the request
  /// thread, so a reply is taken on the same frame every run (headless runs).
  bool repeatableReplies = false;
  /// The device's clock and time zone; null: the system's. Must outlive the component.
  const DeviceClock* deviceClock = nullptr;
  /// Records the requests' outcomes, or plays recorded ones back (no network then); null:
  /// neither. Must outlive the component.
  RunTape* tape = nullptr;
};

class NTPDate : public Component {
 public:
  static constexpr uint16_t NTP_SERVER_PORT = 123;
  static constexpr int NTP_BUFFER_SIZE = 48;
  static constexpr uint8_t NTP_HEADER = 35;
  /// Seconds on the scene's uptime clock a request may take, name resolution included.
  static constexpr double NTP_TIMEOUT = 3.0;
  /// The request thread's own limit on its receive, in real seconds. It only ends a thread that
  /// nobody closes; the waiting routine gives up at NTP_TIMEOUT and closes the socket first.
  static constexpr double kReceiveLimit = 2.0 * NTP_TIMEOUT;
  /// Request states made at creation: the one in flight, and room for requests whose thread
  /// was let go inside a name resolution that had not returned by the timeout.
  static constexpr int kRequestSlots = 4;

  explicit NTPDate(NetworkTimeSettings settings = {});
  ~NTPDate() override;

  /// Server 0, and the device's clock until a server answers.
  void Awake() override;
  /// The first request, once every component of the scene has been created.
  void Start() override;
  /// Routines stop with the component, so a request in flight ends with them.
  void OnDisable() override;
  /// The game quits: the socket is closed and the request thread ends.
  void OnDestroy() override;

  /// Now, in seconds since 1970-01-01 00:00 UTC: the last known time plus the uptime since.
  double CurDate() const;
  /// True when synchronised. When not, it starts an attempt on the next server (Reset), unless
  /// a request is already in flight, and returns false.
  bool IsTimeSynced();
  /// Stores VALUE; a change to true raises OnTimeInitialized.
  void SetIsTimeSynced(bool value);
  /// Starts a request to the current server, unless one is in flight or there are no servers.
  void RefreshNetworkTimeAsync();
  /// Ends a request in flight, moves to the next server and starts a request there; past the
  /// last server it goes back to the first and starts nothing.
  void Reset();
  /// The application resumes from a pause (PAUSED false) or regains focus (FOCUSED true).
  void OnApplicationPause(bool paused);
  void OnApplicationFocus(bool focused);

  /// Raised on the main thread when the time becomes synchronised.
  Event<> OnTimeInitialized;
  /// Raised on the main thread when a request fails (no reply in time, an error, a bad reply).
  Event<> OnTimeRequestError;

  /// The synchronised flag as it is, without the getter's attempt (reports, tests).
  bool timeSynced() const { return isTimeSynced; }
  /// A request and its waiting routine are running.
  bool requestInFlight() const { return request_ != nullptr; }
  /// The request thread of the request in flight has not finished yet.
  bool threadRunning() const;
  /// Index of the server in use, and the list.
  int serverIndex() const { return NTP_SERVER_ID; }
  const std::vector<TimeServer>& servers() const { return NTP_SERVERS; }
  const DeviceClock& deviceClock() const { return *deviceClock_; }

 private:
  struct RequestState;
  /// The background thread's work: resolve, open, send, wait for the reply, check it. STATE is
  /// the request's RequestState, which the thread keeps alive until it ends.
  static void Request(void* state);
  /// The main thread's waiting routine, one step per frame.
  Routine WaitForRequest(RequestState* state);
  /// A slot whose thread has ended, made ready for a new request; null when every slot still
  /// has a thread inside name resolution.
  RequestState* TakeFreeSlot();
  /// Closes the socket of the request in flight and joins its thread (or lets it go while it
  /// is still inside name resolution, which cannot be woken); nothing is in flight after.
  void EndRequest();
  /// Logs the datagrams the request thread ignored since the last call.
  void ReportIgnored(RequestState& state);
  uint64_t NextTransmitTime();

  std::vector<TimeServer> NTP_SERVERS;
  int NTP_SERVER_ID = 0;
  double ntpDate = 0.0;     ///< seconds since 1970 UTC
  double updateTime = 0.0;  ///< uptime at which ntpDate was taken
  bool isTimeSynced = false;
  bool repeatableReplies_ = false;
  const DeviceClock* deviceClock_ = nullptr;
  RunTape* tape_ = nullptr;
  /// Each slot's state is shared with its thread, so a thread let go outlives nothing it uses.
  std::array<std::shared_ptr<RequestState>, kRequestSlots> slots_;
  /// The request in flight (its socket is udpClient, its reply recivedTimeData), or null.
  RequestState* request_ = nullptr;
  BackgroundThread timeRequestThread;
  RoutineId waitRoutine_ = 0;
  uint64_t nonceState_ = 0;  ///< for the random fraction of each request's transmit time
};

}  // namespace td
