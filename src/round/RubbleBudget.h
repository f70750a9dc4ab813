// RubbleBudget: keeps a collapse inside a frame. Before each physics step it freezes free cells
// at rest and, while more bodies are awake than its limit, first freezes the cells that are
// settling on something, then crumbles the slowest of the rest to dust: down to a ceiling at
// once, a few a step below it. Frozen rubble stays where it lies until the level is prepared
// again. It also counts every cell that bursts, by cause. Lists are reserved when a level is
// prepared.
#pragma once

#include <array>
#include <utility>
#include <vector>

#include "platform/scene/Component.h"

namespace td {

class ObjectBreakCells;
class PhysicsWorld;

/// Why a free cell burst: its own contacts used its health up, a blast or kill zone did, or
/// the budget took it away while the collapse was over its limit.
enum class CellBurst { contact, damage, budget };

class RubbleBudget : public Component {
 public:
  /// Awake dynamic bodies allowed in a step. In the largest level's collapse, where rubble
  /// falls among rubble, Bullet's step costs about 4 us per awake cell at 600 and 6 us at 1200
  /// on one core, so this keeps the whole frame near 4 ms at the height of a collapse.
  static constexpr int kMaxAwakeBodies = 600;
  /// Above the limit at most this many cells burst a step...
  static constexpr int kBurstsPerStep = 24;
  /// ...unless the awake count would pass the limit times this: then down to it at once.
  static constexpr float kCeilingFactor = 1.25f;
  /// A free cell slower than this (units/s, linear and angular in rad/s) is at rest...
  static constexpr float kRestSpeed = 0.5f;
  static constexpr float kRestAngularSpeed = 0.5f;
  /// ...and is frozen after resting this long (seconds).
  static constexpr float kRestTime = 1.0f;
  /// Over the limit, a cell touching something and slower than these is settling: it is frozen
  /// at once rather than taken away.
  static constexpr float kSettleSpeed = 2.5f;
  static constexpr float kSettleAngularSpeed = 2.0f;
  /// Free cells faster than this (units/s) are swept (continuous collision), slower ones are
  /// not: sweeps are a third of a collapse's step, and at 40 units/s a cell moves two thirds
  /// of a unit a step, too little to pass through a piece or the ground.
  static constexpr float kSweepSpeed = 40.0f;

  /// The live budget of the game scene, or nullptr. Main thread only.
  static RubbleBudget* Instance;

  void Awake() override;
  void OnDestroy() override;
  /// The check runs before each step, so the step it pays for is already inside the budget.
  void FixedUpdate() override;

  /// Room for CELLS more free cells than are listed now (called as a level is prepared). Only
  /// one level stands at a time, so the room grows to the largest level's, not their sum.
  void Reserve(int cells);
  /// Free cells the lists have room for.
  int reserved() const { return reserved_; }
  /// A cell was released as a free body; it must stay alive while listed.
  void Add(ObjectBreakCells& cell);
  /// A cell went back to its hidden place.
  void Remove(ObjectBreakCells& cell);
  /// A listed cell was frozen where it lies, or simulated again: the checks walk only the
  /// simulated ones, so a settled pile costs them nothing however large it grows.
  void Frozen(ObjectBreakCells& cell);
  void Thawed(ObjectBreakCells& cell);
  /// A whole piece has just become a falling body: it counts from the next check on, before
  /// the step that will show it awake.
  void PieceFreed() { ++piecesFreed_; }

  int freeCount() const { return static_cast<int>(freeCells_.size()); }
  /// Free cells left awake by the last check.
  int awakeCount() const { return awakeCount_; }
  /// Awake bodies that are not free cells (falling pieces, bombs, figures) at the last step.
  int otherAwakeCount() const { return otherAwake_; }
  /// Cells burst by the budget, and frozen by it, since the scene began.
  int burstCount() const { return bursts_[static_cast<size_t>(CellBurst::budget)]; }
  int frozenCount() const { return frozenCount_; }
  /// A cell burst for CAUSE (the cells report it; the budget counts its own).
  void Burst(CellBurst cause);
  /// Cells burst since the scene began for CAUSE, and for every cause.
  int burstCount(CellBurst cause) const { return bursts_[static_cast<size_t>(cause)]; }
  int destroyedCount() const { return bursts_[0] + bursts_[1] + bursts_[2]; }
  /// Cells released as free bodies since the scene began.
  int releasedCount() const { return released_; }
  /// Free cells lying still now: frozen, asleep, or slower than the rest speeds. Walks every
  /// listed cell: for the end of a round, not for every step.
  int RestingCount() const;
  /// The limit in use (kMaxAwakeBodies unless a test or benchmark sets another).
  int maxAwake = kMaxAwakeBodies;

 private:
  void Swap(int a, int b);

  PhysicsWorld* world_ = nullptr;
  /// Free cells: the simulated ones first (up to simulated_), the frozen ones after them.
  std::vector<ObjectBreakCells*> freeCells_;
  int simulated_ = 0;
  std::vector<std::pair<float, ObjectBreakCells*>> awake_;  ///< scratch: speed of each awake cell
  int reserved_ = 0;
  int awakeCount_ = 0;
  int otherAwake_ = 0;
  int piecesFreed_ = 0;  ///< since the last check
  int frozenCount_ = 0;
  std::array<int, 3> bursts_{};  ///< by CellBurst
  int released_ = 0;
};

}  // namespace td
