// A small scene for the network-time and day tests: the game state over save files in a temp
// folder, and the days node (NTPDate and DaysManager) asking the given servers, with a device
// clock the test sets. Frames step the scene's uptime; waiting for a reply freezes it.
#pragma once

#include <chrono>
#include <thread>
#include <vector>

#include "core/GameData.h"
#include "meta/DaysManager.h"
#include "meta/NTPDate.h"
#include "platform/scene/Scene.h"
#include "support/LoopbackTimeServer.h"
#include "support/ManualClock.h"
#include "support/StorageFolder.h"

namespace td::test {

/// Counts the events of an NTPDate.
class TimeEvents : public Component {
 public:
  void Listen(NTPDate& ntp) {
    ntp.OnTimeInitialized.Connect<&TimeEvents::Synced>(this);
    ntp.OnTimeRequestError.Connect<&TimeEvents::Failed>(this);
  }
  void Synced() { ++synced; }
  void Failed() { ++failed; }
  int synced = 0;
  int failed = 0;
};

inline TimeServer Server(const LoopbackTimeServer& server) { return {"127.0.0.1", server.port()}; }

class DaysGame {
 public:
  static constexpr float kFrame = 1.0f / 60.0f;

  explicit DaysGame(std::vector<TimeServer> servers) {
    Node& managers = scene.CreateNode("Managers");
    data = &managers.AddComponent<GameData>();
    Node& days = scene.CreateNode("Days");
    ntp = &days.AddComponent<NTPDate>(NetworkTimeSettings{std::move(servers), false, &clock});
    manager = &days.AddComponent<DaysManager>();
    events = &days.AddComponent<TimeEvents>();
    events->Listen(*ntp);
  }

  void Step(int frames = 1) {
    for (int i = 0; i < frames; ++i) scene.Frame(kFrame);
  }
  void Simulate(double seconds) { Step(static_cast<int>(seconds / kFrame + 0.5)); }

  /// Waits in real time, the uptime standing still, until the request thread has finished,
  /// then runs one frame for the waiting routine to take the outcome. False when the thread
  /// was still running after 10 s.
  bool AwaitReply() {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (ntp->threadRunning()) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    Step();
    return !ntp->requestInFlight();
  }

  /// Runs zero-length frames (the uptime standing still) until DONE, for at most 10 s of real
  /// time; false when DONE still does not hold.
  template <class Done>
  bool HoldUntil(Done done) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!done()) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      scene.Frame(0.0f);
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    return true;
  }

  StorageFolder storage;
  ManualClock clock;
  Scene scene;
  GameData* data = nullptr;
  NTPDate* ntp = nullptr;
  DaysManager* manager = nullptr;
  TimeEvents* events = nullptr;
};

}  // namespace td::test
