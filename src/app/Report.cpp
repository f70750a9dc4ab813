#include "app/Report.h"

#include <fstream>
#include <nlohmann/json.hpp>

#include "platform/system/Log.h"

namespace td {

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
                      {"peak_awake_bodies", r.peak_awake_bodies},
                      {"barrels_exploded", r.barrels_exploded},
                      {"figures_collapsed", r.figures_collapsed},
                      {"finished", r.finished},
                      {"frames", r.frames}});
  }
  const nlohmann::json document = {{"rounds", rounds}};
  std::ofstream out(path, std::ios::trunc);
  if (!out) {
    Log::Warning("report: cannot write '%s'", path.c_str());
    return false;
  }
  out << document.dump(2) << '\n';
  out.close();
  if (!out) {
    Log::Warning("report: writing '%s' failed", path.c_str());
    return false;
  }
  return true;
}

}  // namespace td
