// GameRun: the normal start of the game (no --scene): the game scene with its recorder and,
// for --autoplay, the bot; the frame figures the report needs (wall time of each frame and of
// its physics, heap allocations); and the end of the run: a forced save of every value however
// the run ends (window closed, Escape, SIGTERM, the end of --frames, the bot done), then the
// report.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "app/CommandLine.h"
#include "meta/TimeServers.h"

namespace td {

class Autoplay;
class DeviceClock;
class PhysicsWorld;
class RenderSystem;
class RunRecorder;
class RunTape;
class Scene;
class TouchInput;

/// The process's count of heap allocations so far; the game binary installs a counting
/// allocator and sets it (null: allocations are not counted and the report says 0).
using AllocationCountFunction = uint64_t (*)();
void SetAllocationCounter(AllocationCountFunction count);
uint64_t AllocationsSoFar();

/// The time servers a run with OPTIONS asks: none with --offline, the one of --ntp, none in a
/// headless run without it (it stays repeatable), else those of DATADIR's file or the defaults.
std::vector<TimeServer> TimeServersFor(const Options& options, const std::string& dataDir);

/// The language a run asked for WANTED (--language) plays in: WANTED when TABLEDIRECTORY holds
/// its table, else English with a warning naming the ones there; empty when none was asked for.
std::string RunLanguage(const std::string& wanted, const std::string& tableDirectory);

/// Whether the settings may lower the quality by the frame rate in a run with OPTIONS: only when a
/// person plays in a window (a replay takes the recorded run's answer from its tape).
bool FrameRateCheckFor(const Options& options);

class GameRun {
 public:
  /// Frames a bot's round may take before the run gives up on it (a stuck round).
  static constexpr int64_t kRoundFrameLimit = 60 * 240;

  /// Builds the game scene in SCENE (after its input and render systems) with its game state in
  /// DATADIR and content as OPTIONS say. A recorded or replayed run hands in its TAPE, and the
  /// CLOCK that reads through it; both must outlive the scene.
  GameRun(Scene& scene, const Options& options, const std::string& dataDir, const std::string& contentDir,
          const std::string& uiContentDir, RunTape* tape = nullptr, const DeviceClock* clock = nullptr);
  ~GameRun();

  /// Runs one frame of SECONDS and records its figures.
  void Frame(float seconds);
  /// The window has regained focus: the network time is asked again.
  void FocusGained();
  /// The window went to the back: a live round pauses.
  void FocusLost();
  /// The bot has played its rounds (or is stuck), or the player chose Quit; the run should end.
  bool Finished() const;
  /// The forced save and the report; returns false when either failed.
  bool End();

  RunRecorder& recorder() { return *recorder_; }
  Autoplay* bot() { return bot_; }

  /// Wall time of the physics steps of the frame in progress (filled by two systems placed
  /// around the physics world).
  struct PhysicsClock;

 private:
  Scene& scene_;
  const Options& options_;
  std::shared_ptr<PhysicsClock> clock_;
  PhysicsWorld* physics_ = nullptr;
  RenderSystem* render_ = nullptr;  ///< null in a scene that does not draw
  RunRecorder* recorder_ = nullptr;
  Autoplay* bot_ = nullptr;
  int64_t frames_ = 0;
  bool ended_ = false;
};

}  // namespace td
