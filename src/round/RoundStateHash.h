// RoundStateHash: one number for the state of a round, for checking that a run repeats: the
// progress, the break total reached, which pieces have broken or fallen, and the pose of every
// piece of the level in play. Two runs with the same seed and input give the same hash frame for
// frame; any difference in what was hit or where a piece lies changes it.
#pragma once

#include <cstdint>

namespace td {

class IngameLogic;
class LevelInfo;

/// FNV-1a over the round's figures and the pieces' poses (bit for bit). LEVEL may be null.
uint64_t RoundStateHash(const IngameLogic& round, const LevelInfo* level);

}  // namespace td
