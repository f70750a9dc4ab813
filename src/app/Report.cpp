/*
 * Gathers what a run did into JSON documents and writes each to a single file. Timing samples are
 * condensed by Summarize into three figures, which the play report carries along with its rounds,
 * unlocks and chests. WritePlayReport and WriteReport each build a whole document in memory first
 * and then hand it to WriteJson, which alone touches the disk and whose result they return.
 * Nothing is kept between calls, so either writer can be called at any time, and a later call with
 * the same path replaces the earlier file.
 */
#include "app/Report.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <nlohmann/json.hpp>

#include "core/GameTypes.h"
#include "platform/system/Log.h"

namespace td {

namespace {

// Opening with trunc empties an existing file at once, so a write that fails afterwards leaves no
// older report behind. Both failures are logged with the path and returned as false.
bool WriteJson(const std::string& path, const nlohmann::json& document) {
  std::ofstream out(path, std::ios::trunc);
  if (!out) {
    Log::Warning("report: cannot write '%s'", path.c_str());
    return false;
  }
  out << document.dump(2) << '\n';
  // Output is buffered, so an error such as a full disk may show only when the rest is flushed.
  // Closing before the test lets the stream's state cover that last flush too.
  out.close();
  if (!out) {
    Log::Warning("report: writing '%s' failed", path.c_str());
    return false;
  }
  return true;
}

/// 16 hex digits: JSON numbers lose the low bits of a 64-bit hash.
std::string HashText(uint64_t hash) {
  // Sixteen digits and the terminating zero. Short values are padded, so 255 becomes
  // 00000000000000ff and hashes can be compared as text.
  char text[17];
  std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(hash));
  return text;
}

nlohmann::json ToJson(const TimingSummary& t) { return {{"p50", t.p50}, {"p99", t.p99}, {"max", t.max}}; }

}  // namespace

// Sorts the samples and picks entries by rank, without interpolating. An even count takes the
// upper of the two middle samples: of four, the one at index 2.
TimingSummary Summarize(std::vector<double>& samples) {
  TimingSummary summary;
  if (samples.empty()) return summary;
  std::sort(samples.begin(), samples.end());
  const size_t n = samples.size();
  summary.p50 = samples[n / 2];
  // The rank is cut down to a whole index: 200 samples give 198, leaving one larger sample above
  // it, while 10 give 9, the largest itself. The min keeps the index inside the vector.
  summary.p99 = samples[std::min(n - 1, static_cast<size_t>(static_cast<double>(n) * 0.99))];
  summary.max = samples.back();
  return summary;
}

bool WritePlayReport(const std::string& path, const PlayReport& report) {
  // Made an array explicitly, so a run without rounds writes [] and not null.
  nlohmann::json rounds = nlohmann::json::array();
  for (const PlayedRound& r : report.rounds) {
    nlohmann::json power = nlohmann::json::array();
    // Entries past the count still hold their defaults, whose kind is a real bomb name, so writing
    // them would report bombs the round never had.
    for (int i = 0; i < r.bomb_power_count; ++i) {
      const BombPowerReport& p = r.bomb_power[static_cast<size_t>(i)];
      // A braced list whose items are all pairs starting with a string becomes a JSON object; the
      // library would make any other list an array.
      power.push_back({{"kind", p.kind}, {"upgrade", p.upgrade}, {"radius", p.radius}, {"damage", p.damage}});
    }
    nlohmann::json kinds = nlohmann::json::array();
    // The flag's position is also the index of its name, so flags 0 and 2 give the first and third
    // names. The name table must keep the order and at least the length of the flags.
    for (size_t k = 0; k < r.bomb_kinds_thrown.size(); ++k) {
      if (r.bomb_kinds_thrown[k]) kinds.push_back(kBombTypeNames[k]);
    }
    rounds.push_back({{"level_number", r.level_number},
                      {"country", r.country},
                      {"level", r.level},
                      {"slot", r.slot},
                      {"difficulty", r.difficulty},
                      {"bombs_thrown", r.bombs_thrown},
                      {"progress", r.progress},
                      {"grade", r.grade},
                      {"coins", r.coins},
                      {"gems", r.gems},
                      {"stars", r.stars},
                      {"pieces_broken", r.pieces_broken},
                      {"pieces_total", r.pieces_total},
                      {"cells_destroyed", r.cells_destroyed},
                      {"cells_resting", r.cells_resting},
                      {"frames", r.frames},
                      {"state_hash", HashText(r.state_hash)},
                      {"bomb_power", power},
                      {"hints", r.hints},
                      {"bomb_kinds_thrown", kinds},
                      {"frame_p99_ms", r.frame_p99_ms},
                      {"dust_breaks", r.dust_breaks},
                      {"framed", r.framed}});
  }
  nlohmann::json unlocks = nlohmann::json::array();
  for (const UnlockReport& u : report.unlocks) {
    unlocks.push_back({{"event", u.event}, {"feature", u.feature}, {"id", u.id}, {"after_rounds", u.after_rounds}});
  }
  nlohmann::json chests = nlohmann::json::array();
  for (const ChestReport& c : report.chests) {
    // The rewards form an object of their own; a chest recorded without a skin carries -1 in both
    // skin fields.
    chests.push_back({{"kind", c.kind},
                      {"type", c.type},
                      {"rewards",
                       {{"coins", c.coins},
                        {"gems", c.gems},
                        {"wrenches", c.wrenches},
                        {"skin_category", c.skin_category},
                        {"skin", c.skin}}},
                      {"after_rounds", c.after_rounds}});
  }
  // The library's default object sorts its keys, so the file lists them alphabetically whatever
  // their order here.
  const nlohmann::json document = {{"rounds", rounds},
                                   {"frame_ms", ToJson(report.frame_ms)},
                                   {"physics_ms", ToJson(report.physics_ms)},
                                   {"peak_awake_bodies", report.peak_awake_bodies},
                                   {"round_frame_allocations", report.round_frame_allocations},
                                   {"time_synced", report.time_synced},
                                   {"days", report.days},
                                   {"upgrades_bought", report.upgrades_bought},
                                   {"upgrade_bombs", report.upgrade_bombs},
                                   {"unlocks", unlocks},
                                   {"countries_bought", report.countries_bought},
                                   {"chests", chests}};
  return WriteJson(path, document);
}

bool WriteReport(const std::string& path, const RunReport& report) {
  nlohmann::json rounds = nlohmann::json::array();
  for (const RoundReport& r : report.rounds) {
    rounds.push_back({{"country", r.country},
                      {"level", r.level},
                      {"progress", r.progress},
                      {"breaks_done", r.breaks_done},
                      {"breaks_target", r.breaks_target},
                      {"breaks_level", r.breaks_level},
                      {"pieces_broken", r.pieces_broken},
                      {"pieces_fallen", r.pieces_fallen},
                      {"pieces_total", r.pieces_total},
                      {"cells_total", r.cells_total},
                      {"cells_burst", r.cells_burst},
                      {"cells_destroyed", r.cells_destroyed},
                      {"cells_resting", r.cells_resting},
                      {"peak_awake_bodies", r.peak_awake_bodies},
                      {"barrels_exploded", r.barrels_exploded},
                      {"figures_collapsed", r.figures_collapsed},
                      {"bombs_thrown", r.bombs_thrown},
                      {"bombs_exploded", r.bombs_exploded},
                      {"bombs_placed", r.bombs_placed},
                      {"finished", r.finished},
                      {"frames", r.frames},
                      {"state_hash", HashText(r.state_hash)}});
  }
  // The double braces make an object with one key; a single pair would give an array of a string
  // and a list.
  return WriteJson(path, {{"rounds", rounds}});
}

}  // namespace td
