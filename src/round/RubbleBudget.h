// RubbleBudget: keeps a collapse inside a frame. Free cells that have come to rest are put to
// sleep, and while more free cells are awake than kMaxAwakeCells, the slowest of them burst
// (DestroyCell, with their effect and sound) until the count is back at the limit. The lists
// are reserved when a level is prepared, so nothing allocates while it plays.
#pragma once

#include <utility>
#include <vector>

#include "platform/scene/Component.h"

namespace td {

class ObjectBreakCells;

class RubbleBudget : public Component {
 public:
  /// Awake free cells allowed at once. The physics step costs about 3.7 ms per 1000 awake boxes
  /// on one core, so this keeps a full collapse near 5 ms of physics a step.
  static constexpr int kMaxAwakeCells = 1200;
  /// A free cell slower than this (units/s, linear and angular in rad/s) is at rest...
  static constexpr float kRestSpeed = 0.5f;
  static constexpr float kRestAngularSpeed = 0.5f;
  /// ...and is put to sleep after resting this long (seconds).
  static constexpr float kRestTime = 1.0f;

  /// The live budget of the game scene, or nullptr. Main thread only.
  static RubbleBudget* Instance;

  void Awake() override;
  void OnDestroy() override;
  void LateUpdate() override;

  /// Room for CELLS more free cells than are listed now (called as a level is prepared). Only
  /// one level stands at a time, so the room grows to the largest level's, not their sum.
  void Reserve(int cells);
  /// Free cells the lists have room for.
  int reserved() const { return reserved_; }
  /// A cell was released as a free body; it must stay alive while listed.
  void Add(ObjectBreakCells& cell);
  /// A cell went back to its hidden place.
  void Remove(ObjectBreakCells& cell);

  int freeCount() const { return static_cast<int>(freeCells_.size()); }
  /// Free cells awake after the last check.
  int awakeCount() const { return awakeCount_; }
  /// Cells burst by the budget, and put to sleep by it, since the scene began.
  int burstCount() const { return burstCount_; }
  int sleepCount() const { return sleepCount_; }
  /// The limit in use (kMaxAwakeCells unless a test or benchmark sets another).
  int maxAwake = kMaxAwakeCells;

 private:
  std::vector<ObjectBreakCells*> freeCells_;
  std::vector<std::pair<float, ObjectBreakCells*>> awake_;  ///< scratch: speed of each awake cell
  int reserved_ = 0;
  int awakeCount_ = 0;
  int burstCount_ = 0;
  int sleepCount_ = 0;
};

}  // namespace td
