// RunRecorder: watches the game as it is played and keeps what --report writes: one entry per
// round (from its start to the end of its results flow: the kinds thrown, the dust raised,
// whether the structure was framed when it went live, its frames' 99th percentile), the wall
// time of every frame and of its physics, the peak of awake bodies and the heap allocations of
// round frames; at the end, whether the network time was synchronised and the consecutive days
// counted; and every unlock announced and taken, every country bought and every chest opened,
// in order.
//
// The sample buffers are reserved at creation; once full, further frames are not sampled.
#pragma once

#include <cstdint>
#include <vector>

#include "app/Report.h"
#include "core/GameTypes.h"
#include "flow/UnlockLogic.h"
#include "platform/scene/Component.h"
#include "rewards/ChestManager.h"

namespace td {

class MapManager;
class BombManager;
class IngameLogic;

class RunRecorder : public Component {
 public:
  /// Allocations are counted in round frames only after a round's first second, when its
  /// level has gone live and its pools are warm.
  static constexpr double kSettleSeconds = 1.0;

  explicit RunRecorder(size_t frameCapacity);

  /// Listens to the bombs thrown, the round going live, the unlocks and the map.
  void Start() override;
  void OnDestroy() override;
  /// Notices a round starting, its results opening and its results flow ending.
  void Update() override;

  /// The shell's figures for a frame: wall milliseconds of the whole frame, of its physics
  /// (the steps with their syncing and contact callbacks, and the interpolated poses), of
  /// Bullet's own steps within that, and of drawing; and the heap allocations made during it.
  struct FrameFigures {
    double frameMs = 0.0;
    double physicsMs = 0.0;
    double bulletMs = 0.0;
    double renderMs = 0.0;
    uint64_t allocations = 0;
  };
  /// Records the frame that just ended.
  void EndFrame(const FrameFigures& figures);

  /// A round is being played and is past its first second.
  bool InSettledRound() const;
  /// Rounds whose results flow has ended.
  int roundsReported() const { return static_cast<int>(report_.rounds.size()); }
  const std::vector<PlayedRound>& rounds() const { return report_.rounds; }
  /// The round whose results are open and not yet paid out (its state hash is final); null
  /// outside the results.
  const PlayedRound* roundAtResults() const { return awaitingFinish_ ? &current_ : nullptr; }

  /// Settled round frames so far, and the sums of their figures (allocations aside).
  int64_t settledRoundFrames() const { return settledFrames_; }
  const FrameFigures& settledSums() const { return settled_; }

  /// The report so far (the timing summaries are computed now).
  PlayReport Report();

 private:
  void BeginRound();
  void ResultsOpened();
  void ResultsDone();
  void OnAnnounced(UnlockLogic::Kind kind, int id);
  void OnTaken(UnlockLogic::Kind kind, int id);
  void OnCountryBought(int country, int price);
  void OnChestPaid(const ChestManager::Draw& draw);
  void OnBombThrown(BombType kind);
  void OnRoundWentLive(float height);
  /// Whether the whole structure of the level shown is on the screen of the main camera.
  bool StructureOnScreen() const;
  int DustRaised() const;

  PlayReport report_;
  PlayedRound current_;
  bool inRound_ = false;         ///< started, results not yet open
  bool awaitingFinish_ = false;  ///< results open, flow not yet back at the menu
  int bombsAtStart_ = 0;
  int cellsDestroyedAtStart_ = 0;
  int64_t startFrame_ = 0;
  double startTime_ = 0.0;
  int seenStarts_ = 0;
  int seenResults_ = 0;
  int seenFinishes_ = 0;
  int64_t settledFrames_ = 0;
  FrameFigures settled_;
  std::vector<double> frameMs_;
  std::vector<double> physicsMs_;
  std::vector<double> roundFrameMs_;  ///< scratch for a round's frame percentile
  size_t roundFirstSample_ = 0;       ///< the round's first frame among frameMs_
  int dustAtStart_ = 0;
  bool framingDue_ = false;  ///< the round went live: the frame that ends now is its first live one
  BombManager* bombs_ = nullptr;
  IngameLogic* ingame_ = nullptr;
  UnlockLogic* unlocks_ = nullptr;  ///< listened to; not owned
  MapManager* map_ = nullptr;
  ChestManager* chests_ = nullptr;
};

}  // namespace td
