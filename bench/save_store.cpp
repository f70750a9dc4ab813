// save_store: the game state's Save on a real SQLite file in a temp folder (WAL,
// synchronous=FULL): with nothing changed, with one scalar changed, and forced (all 36
// values); then the size of the save file after a forced save. Prints the median and worst
// of each; the last line holds the medians.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "core/GameData.h"
#include "platform/scene/Scene.h"
#include "support/FrameTimes.h"

namespace {

constexpr int kWarmup = 5;
constexpr int kRuns = 60;

struct Figures {
  double median = 0.0;
  double worst = 0.0;
};

template <class Step>
Figures Measure(Step&& step) {
  for (int i = 0; i < kWarmup; ++i) step(i);
  td::bench::FrameTimes times(kRuns);
  for (int i = 0; i < kRuns; ++i) times.Time([&] { step(kWarmup + i); });
  const td::bench::TimingSummary ms = times.Summary();
  return Figures{ms.median, ms.worst};
}

long long FileBytes(const std::string& path) {
  std::error_code error;
  const auto size = std::filesystem::file_size(path, error);
  return error ? 0 : static_cast<long long>(size);
}

}  // namespace

int main() {
  std::string folder = (std::filesystem::temp_directory_path() / "tumbledown-bench-XXXXXX").string();
  if (mkdtemp(folder.data()) == nullptr) {
    std::perror("save_store: mkdtemp");
    return 1;
  }
  td::GameData::SetStorageDirectory(folder);
  const std::string savePath = folder + "/" + td::GameData::kSaveFileName;

  long long onDiskBytes = 0;
  Figures nochange, one, forced;
  {
    td::Scene scene;
    td::GameData& data = scene.CreateNode("GameData").AddComponent<td::GameData>();
    // A well-played save: every level of every country won, so the big arrays are full.
    data.lvls_done.Fill(1);
    data.Save(true);

    nochange = Measure([&](int) { data.Save(false); });
    one = Measure([&](int i) {
      data.coins = 1000 + i;
      data.Save(false);
    });
    forced = Measure([&](int) { data.Save(true); });
    onDiskBytes = FileBytes(savePath) + FileBytes(savePath + "-wal");
    std::printf("on disk right after a forced save: save.db %lld bytes + save.db-wal %lld bytes\n", FileBytes(savePath),
                FileBytes(savePath + "-wal"));
  }
  // The game closed: the log is folded into the file and removed, leaving the save itself.
  const long long fileBytes = FileBytes(savePath);

  std::printf("Save(false), nothing changed: median %.4f ms, worst %.4f ms (%d runs)\n", nochange.median,
              nochange.worst, kRuns);
  std::printf("Save(false), one scalar:      median %.4f ms, worst %.4f ms\n", one.median, one.worst);
  std::printf("Save(true), all 36 values:    median %.4f ms, worst %.4f ms\n", forced.median, forced.worst);
  std::printf("save file after the forced save, log folded in: %lld bytes (%lld with the log before closing)\n",
              fileBytes, onDiskBytes);
  std::printf("save_store nochange_ms=%.4f one_ms=%.4f forced_ms=%.4f file_bytes=%lld\n", nochange.median, one.median,
              forced.median, fileBytes);

  std::error_code ignored;
  std::filesystem::remove_all(folder, ignored);
  return 0;
}
