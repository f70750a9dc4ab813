/*
 * Holds the single shared round state, built on first use.
 */
#include "round/RoundGameState.h"

namespace td {

RoundGameState& RoundGameState::Current() {
  static RoundGameState state;
  return state;
}

}  // namespace td
