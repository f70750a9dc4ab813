// LevelValidator: --validate-levels. For every level of the chosen countries the bot plays the
// level's own bombs several times, each try in a headless game of its own (this program again,
// on a data directory of its own whose save puts the level in the current slot at the chosen
// difficulty), as many games at once as the machine has cores. Each try's run report is read
// back; the levels' figures are written to the report, and a level that falls below the
// thresholds (wins, a first bomb that always wins, the structure out of view at the start)
// makes the run fail.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "app/CommandLine.h"

namespace td {

/// One level's tries, summed up.
struct LevelVerdict {
  int country = 0;
  int level = 0;
  int tries = 0;
  int wins = 0;
  int firstBombWins = 0;  ///< won with the round's first bomb
  int failedRuns = 0;     ///< tries whose game did not report the round
  float bestProgress = 0.0f;
  float medianProgress = 0.0f;
  int medianBombs = 0;              ///< bombs thrown, median over the tries
  std::vector<int> kindsThrown;     ///< bomb kinds thrown in any try
  int64_t medianFrames = 0;         ///< frames of a round, median
  double frameP99Ms = 0.0;          ///< the tries' 99th percentiles, median
  int medianDustBreaks = 0;         ///< breaks that raised dust, median
  bool framed = true;               ///< the structure was in view at every try's first live frame
  std::vector<std::string> faults;  ///< why the level fails; empty when it passes
};

/// Wins a level needs out of TRIES at DIFFICULTY: 4 of 5 at 0 down to 2 of 5 at 9, rounded up.
int WinsNeeded(int tries, int difficulty);

/// The seed of one try: a mix of the run's seed with the level and the try.
uint64_t TrySeed(uint64_t seed, int country, int level, int attempt);

/// The levels of the content tree at CONTENTDIR in the countries asked for (all when empty),
/// as (country, level) pairs in play order.
std::vector<std::pair<int, int>> ValidatedLevels(const std::string& contentDir, const std::vector<int>& countries);

/// Runs the validation OPTIONS asks for with the game at EXECUTABLE on CONTENTDIR, showing
/// progress on PROGRESS. 0: every level passes; 1: a level fails (named on stderr) or the
/// report cannot be written; 2: nothing to validate.
int RunLevelValidation(const Options& options, const std::string& executable, const std::string& contentDir,
                       std::FILE* progress);

}  // namespace td
