// BombManager: the round's bomb stacks. This holds the stack records the level content and the
// round controller share, and the round's copy of the level's stacks; throwing, the pools and
// detonation belong to the bomb kinds and grow here with them.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/scene/Component.h"

namespace td {

class BombManager : public Component {
 public:
  /// Bomb kinds; the value indexes pools, power rows, icons and per-kind saved values.
  enum class BombType : int32_t { gen = 0, black = 1, mul = 2, ball = 3, rocket = 4, bonus = 5 };
  static constexpr int kBombTypeCount = 6;

  /// One bomb stack.
  struct BombInfo {
    BombType bombType = BombType::gen;
    int32_t bombCount = 0;  ///< bombs still to throw or place
    int32_t bombLeft = 0;   ///< bombs of the stack not yet exploded (the round's copy only)
  };

  /// Stacks a level may bring; the round's copy is reserved for this many.
  static constexpr int kMaxStacks = 8;

  /// The live bomb manager of the game scene, or nullptr. Main thread only.
  static BombManager* Instance;

  void Awake() override;
  void OnDestroy() override;

  /// Copies the current level's stacks into currentBombs, bombLeft = bombCount.
  void PrepareBombs();

  /// The round's stacks (a copy of the level's; at most kMaxStacks are kept).
  std::vector<BombInfo> currentBombs;

  /// Number of generic bombs stuck in place and waiting for the detonator.
  int BombPlacedCount() const { return bombPlacedCount; }
  /// A detonation sequence is running.
  bool IsExplosion() const { return isExplosion; }

  // Set by the bomb kinds as they place and detonate; public so tests can stage a round.
  int bombPlacedCount = 0;
  bool isExplosion = false;
};

}  // namespace td
