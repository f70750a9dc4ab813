// GameTypes: the words every layer of the game shares, written once: the bomb kinds and a bomb
// stack, the piece materials (which are also the break sounds), the layer masks of the level in
// play, and their counts. Managers refer to them by these names (BombManager::BombType is this
// BombType).
#pragma once

#include <cstdint>

namespace td {

/// Bomb kinds; the value indexes pools, power rows, icons and the per-kind saved values. The
/// bonus kind has no upgrade, wrench, unlock or skin entry.
enum class BombType : int32_t { gen = 0, black = 1, mul = 2, ball = 3, rocket = 4, bonus = 5 };
constexpr int kBombTypeCount = 6;
/// Kinds with upgrades, wrenches, unlocks and skins: gen .. rocket.
constexpr int kUpgradableBombTypes = 5;
/// The kinds' names in reports, scripts and on the command line, by kind.
constexpr const char* kBombTypeNames[kBombTypeCount] = {"gen", "black", "mul", "ball", "rocket", "bonus"};

/// One bomb stack of a level or a round.
struct BombInfo {
  BombType bombType = BombType::gen;
  int32_t bombCount = 0;  ///< bombs still to throw or place
  int32_t bombLeft = 0;   ///< bombs of the stack not yet exploded (the round's copy only)
};

/// The material of a breakable piece, which is also the family of its break sound.
enum class BreakSndType : int32_t { brick = 0, concrete = 1, generic = 2, glass = 3, metal = 4, wood = 5 };
constexpr int kBreakSndTypeCount = 6;

/// The six layer masks every ray cast and overlap test uses (bit i = physics layer i), from the
/// content's layer table. The level in play carries them; whoever casts is handed them.
struct LayerMasks {
  uint32_t layerMaskPutBomb = 0;  ///< surfaces a generic bomb sticks to
  uint32_t layerMaskObject = 0;   ///< breakable pieces and hazards
  uint32_t layerMaskTerrain = 0;  ///< the ground
  uint32_t layerMaskDamage = 0;   ///< what explosions damage
  uint32_t layerMenuItem = 0;     ///< map spots, office rooms, chests
  uint32_t layerDetonator = 0;    ///< the detonator in the hand
};

}  // namespace td
