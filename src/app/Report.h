// Report: what a run did, written as JSON for --report. Each round played adds an entry to
// "rounds"; later parts of the game add their own sections.
#pragma once

#include <array>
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
  int cells_burst = 0;      ///< burst by the rubble budget
  int cells_destroyed = 0;  ///< every cell burst in the round: by contact, damage or the budget
  int cells_resting = 0;    ///< free cells lying still at the round's end
  int peak_awake_bodies = 0;
  int barrels_exploded = 0;
  int figures_collapsed = 0;
  int bombs_thrown = 0;     ///< bombs thrown: by the player's taps and by --throw
  int bombs_exploded = 0;   ///< bombs of the round's stacks that have gone off
  int bombs_placed = 0;     ///< generic bombs stuck to a surface and waiting for the detonator at the end
  bool finished = false;    ///< the round ended (won or timed out) within the run
  int64_t frames = 0;       ///< frames the round ran
  uint64_t state_hash = 0;  ///< the round-state hash as the report was taken (16 hex digits in the file)
};

struct RunReport {
  std::vector<RoundReport> rounds;
};

/// The power one bomb kind's bombs carried in a round, read from the round's own bombs.
struct BombPowerReport {
  const char* kind = "gen";
  int upgrade = 0;  ///< the kind's upgrade level (0 to 99)
  float radius = 0.0f;
  float damage = 0.0f;
};

/// One round of the game as the player (or the bot) played it from the menu.
struct PlayedRound {
  int level_number = 0;  ///< the level number the HUD showed for it
  int country = 0;
  int level = 0;  ///< level id
  int slot = 0;
  int difficulty = 0;  ///< before the round
  int bombs_thrown = 0;
  float progress = 0.0f;
  const char* grade = "failed";  ///< "won", "almost" or "failed"
  int coins = 0;                 ///< paid by the results, bomb bonus included
  int gems = 0;
  int stars = 0;
  int pieces_broken = 0;
  int pieces_total = 0;
  int cells_destroyed = 0;  ///< every cell burst in the round: by contact, damage or the budget
  int cells_resting = 0;    ///< free cells lying still when the results opened
  int64_t frames = 0;       ///< from the start of the round to its results
  /// The round-state hash as its results opened: a replay of the run gives the same one.
  uint64_t state_hash = 0;
  /// Each upgradable kind the round's stacks brought, once.
  std::array<BombPowerReport, 5> bomb_power{};
  int bomb_power_count = 0;
  bool hints = false;  ///< the level-start hints showed
  /// The kinds the player threw in the round (by bomb kind: gen, black, mul, ball, rocket, bonus).
  std::array<bool, 6> bomb_kinds_thrown{};
  double frame_p99_ms = 0.0;  ///< over the round's frames, wall time
  int dust_breaks = 0;        ///< breaks and falls of the structure that raised dust
  /// The whole structure was on the screen in the round's first live frame.
  bool framed = false;
};

/// An unlock announced or taken, in the order they happened.
struct UnlockReport {
  const char* event = "announced";  ///< "announced" or "taken"
  const char* feature = "skins";    ///< "skins", "upgrades", "bomb", "map", "continent", "office", "office_room"
  int id = 0;                       ///< the bomb kind, continent or room (0 for a feature)
  int after_rounds = 0;             ///< rounds reported before it
};

/// Median, 99th percentile and largest of a run's samples (milliseconds).
struct TimingSummary {
  double p50 = 0.0;
  double p99 = 0.0;
  double max = 0.0;
};
/// Summarizes SAMPLES (reordered in place); all zero when there are none.
TimingSummary Summarize(std::vector<double>& samples);

/// A chest opened during the run: who opened it, its type and what it gave.
struct ChestReport {
  std::string kind;  ///< "country", "gift", "bonus", "retention", "bought"
  std::string type;  ///< "common" .. "fantastic"
  int coins = 0, gems = 0, wrenches = 0;
  int skin_category = -1, skin = -1;
  int after_rounds = 0;  ///< rounds whose results flow had ended when it opened
};

/// What a run of the game did: its rounds and how the frames went.
struct PlayReport {
  std::vector<PlayedRound> rounds;
  TimingSummary frame_ms;
  TimingSummary physics_ms;
  int peak_awake_bodies = 0;
  int64_t round_frame_allocations = 0;  ///< during round frames after each round's first second
  bool time_synced = false;             ///< the date came from a time server by the run's end
  int days = 0;                         ///< consecutive days counted, at the run's end
  int upgrades_bought = 0;              ///< bomb levels the bot bought on the upgrades screen
  std::array<int, 5> upgrade_bombs{};   ///< each kind's upgrade level at the run's end
  std::vector<UnlockReport> unlocks;    ///< what was announced and taken, in order
  int countries_bought = 0;             ///< countries bought on the world map
  std::vector<ChestReport> chests;      ///< every chest opened, in order
};

/// Writes REPORT to PATH. False, with a warning naming PATH, when the file cannot be written.
bool WritePlayReport(const std::string& path, const PlayReport& report);

/// Writes REPORT to PATH. False, with a warning naming PATH, when the file cannot be written.
bool WriteReport(const std::string& path, const RunReport& report);

}  // namespace td
