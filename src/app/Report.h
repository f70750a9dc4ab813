// Report: what a run did, written as JSON for --report. Each round played adds an entry to
// "rounds"; later parts of the game add their own sections.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace td {

struct RoundReport {
  int country = 0;
  int level = 0;
  float progress = 0.0f;       ///< the round's bar, percent 0..100
  float breaks_done = 0.0f;    ///< break value destroyed
  float breaks_target = 0.0f;  ///< the round's target
  float breaks_level = 0.0f;   ///< the level's total break value
  int pieces_broken = 0;
  int pieces_fallen = 0;
  int pieces_total = 0;
  int cells_total = 0;
  int cells_burst = 0;  ///< burst by the rubble budget
  int peak_awake_bodies = 0;
  int barrels_exploded = 0;
  int figures_collapsed = 0;
  bool finished = false;  ///< the round ended (won or timed out) within the run
  int64_t frames = 0;     ///< frames the round ran
};

struct RunReport {
  std::vector<RoundReport> rounds;
};

/// Writes REPORT to PATH. False, with a warning naming PATH, when the file cannot be written.
bool WriteReport(const std::string& path, const RunReport& report);

}  // namespace td
