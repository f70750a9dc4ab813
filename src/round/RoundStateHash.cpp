/*
 * Folds the round's figures, then each piece's flags and pose with the poses of its cells, byte by
 * byte into one running value. Order counts: moving a Mix call or reordering the level's list of
 * pieces gives another hash for the same state.
 */
#include "round/RoundStateHash.h"

#include <cstring>
#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include "platform/scene/Node.h"
#include "round/IngameLogic.h"
#include "round/LevelInfo.h"
#include "round/ObjectBreak.h"
#include "round/ObjectBreakCells.h"

namespace td {
namespace {

constexpr uint64_t kOffset = 14695981039346656037ull;
constexpr uint64_t kPrime = 1099511628211ull;

void Mix(uint64_t& hash, const void* data, size_t size) {
  const auto* bytes = static_cast<const unsigned char*>(data);
  for (size_t i = 0; i < size; ++i) {
    hash ^= bytes[i];
    hash *= kPrime;
  }
}

// Hashes the value's raw bytes, so T must have no padding or pointers, and 0.0 and -0.0 count as
// different.
template <class T>
void Mix(uint64_t& hash, const T& value) {
  Mix(hash, &value, sizeof value);
}

}  // namespace

uint64_t RoundStateHash(const IngameLogic& round, const LevelInfo* level) {
  uint64_t hash = kOffset;
  Mix(hash, round.GetProgress());
  Mix(hash, round.GetBreaksDone());
  Mix(hash, round.BreaksTotal());
  Mix(hash, round.IsFinished());
  // With no level the hash covers just the four figures above.
  if (level == nullptr) return hash;
  for (const ObjectBreak* piece : level->breaks) {
    const bool broken = piece->IsBreak();
    const bool fallen = !piece->IsStatic();
    Mix(hash, broken);
    Mix(hash, fallen);
    const glm::vec3 position = piece->node().position();
    const glm::quat rotation = piece->node().rotation();
    Mix(hash, position);
    Mix(hash, rotation);
    for (const ObjectBreakCells* cell : piece->BreakCells()) {
      Mix(hash, cell->node().position());
      Mix(hash, cell->node().rotation());
    }
  }
  return hash;
}

}  // namespace td
