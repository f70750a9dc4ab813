// The bot's choice in a round: throw, set off the placed bombs, or wait.
#include <gtest/gtest.h>

#include <vector>

#include "app/Autoplay.h"
#include "round/bombs/BombManager.h"

namespace td::test {
namespace {

using Type = BombManager::BombType;
using Move = Autoplay::Move;

TEST(AutoplayMoves, ThrowsTheSelectedStackThenSetsOffWhatWaitsBeforeTheNextStack) {
  struct Case {
    const char* what;
    std::vector<BombManager::BombInfo> stacks;
    int current;
    int placed;
    bool exploding;
    Move expected;
  };
  const Case cases[] = {
      {"generic bombs to throw", {{Type::gen, 3, 3}, {Type::mul, 2, 2}}, 0, 1, false, Move::throwBomb},
      // The generic stack stays selected until its bombs go off, with another stack still full:
      // throwing would do nothing, so the bot must reach for the detonator.
      {"generic stack thrown, bombs placed", {{Type::gen, 0, 3}, {Type::mul, 2, 2}}, 0, 3, false, Move::detonate},
      {"bombs going off", {{Type::gen, 0, 3}, {Type::mul, 2, 2}}, 0, 2, true, Move::wait},
      {"next stack selected", {{Type::gen, 0, 0}, {Type::mul, 2, 2}}, 1, 0, false, Move::throwBomb},
      {"everything thrown and gone", {{Type::gen, 0, 0}, {Type::mul, 0, 0}}, 1, 0, false, Move::wait},
      {"selection out of range, bombs placed", {{Type::gen, 0, 2}}, 4, 2, false, Move::detonate},
      {"no stacks", {}, 0, 0, false, Move::wait},
  };
  for (const Case& c : cases) {
    BombManager bombs;
    bombs.currentBombs = c.stacks;
    bombs.bombsPlaced.assign(static_cast<size_t>(c.placed), nullptr);
    bombs.isExplosion = c.exploding;
    EXPECT_EQ(Autoplay::NextMove(bombs, c.current), c.expected) << c.what;
  }
}

}  // namespace
}  // namespace td::test
