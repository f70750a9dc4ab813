/*
 * Plays levels many times over with the game's own bot and judges from the reports whether they
 * can be won. RunLevelValidation queues the tries and fills a fixed set of worker slots; for each
 * try PrepareSave writes a save that starts on the level, StartGame launches the game as a child
 * process, and ReadTry turns its report into a result. Results gather by level until the level's
 * last try is in, when Judge makes the verdict that ToJson and Summary write out. Everything here
 * runs on one thread that polls its children, so the shared lists need no locks. The save has to
 * be written before the game starts, and a report is read only after its game has exited.
 */
#include "app/LevelValidator.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <thread>

#include "core/GameData.h"
#include "core/GameTypes.h"
#include "core/ResourcePaths.h"
#include "core/StaticValues.h"
#include "platform/scene/Node.h"
#include "platform/scene/Scene.h"

// POSIX leaves the declaration of environ to the program; StartGame hands it on, so each game
// inherits this process's environment.
extern char** environ;

namespace td {
namespace {

namespace fs = std::filesystem;

/// A try whose game has not ended after this long is stopped and counted as failed: the game
/// ends a bot's round itself long before (its frame limit), so only a hang gets here.
constexpr double kTryTimeoutSeconds = 600.0;
/// The first levels a player meets teach the throw: a first bomb may win them every time.
constexpr int kTeachingLevels = 5;
// StartGame passes this name to the game and ReadTry opens it, both inside the worker's directory.
constexpr const char* kReportName = "report.json";
// Both output streams of a game end up in this file, and the messages of failed tries point to it.
constexpr const char* kLogName = "game.log";

// One try waiting to be played. A job holds the level's index, not its country and number, because
// the results, the tries left and the verdicts are all kept by that index.
struct Job {
  size_t level = 0;  ///< index into the validated levels
  int attempt = 0;
  uint64_t seed = 0;
};

/// What one try's run report says of its round.
struct TryResult {
  // Judge takes the fields below error into account only when this is true. It and error must stay
  // the first two members, in this order: the failure paths build a result as TryResult{false,
  // "reason"}.
  bool reported = false;
  std::string error;  ///< why the try did not report, when it did not
  bool won = false;
  // Printed as a percentage in the progress line, with no scaling on the way.
  float progress = 0.0f;
  int bombs = 0;
  // Indexed by bomb kind in the order of kBombTypeNames.
  std::array<bool, kBombTypeCount> kinds{};
  int64_t frames = 0;
  double frameP99Ms = 0.0;
  int dustBreaks = 0;
  bool framed = false;
};

/// A game running one try.
struct Worker {
  // Stays with the slot for the whole run, so two games running at once do not share a save, a
  // report or a log.
  fs::path dir;
  // The child playing the job, or -1 while the slot is free. The scheduler goes by this value
  // alone to tell whether a slot can take a job.
  pid_t pid = -1;
  Job job;
  std::chrono::steady_clock::time_point started;
};

// Takes its values by copy because nth_element reorders them. For 4, 1, 3, 2 the middle index is
// (4 - 1) / 2 = 1, so the result is 2, a value that really occurred and not the average 2.5. An
// empty list, as when no try of a level reported, gives zero.
template <class T>
T Median(std::vector<T> values) {
  if (values.empty()) return T{};
  const size_t middle = (values.size() - 1) / 2;  // the lower middle of an even count
  std::nth_element(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(middle), values.end());
  return values[middle];
}

// Gives the "country:level" form, such as "0:3", with both numbers counted from 0 as in the code.
std::string LevelName(int country, int level) { return std::to_string(country) + ":" + std::to_string(level); }

/// A fresh save in DIR that starts the game on LEVEL of COUNTRY in the current slot, at
/// DIFFICULTY, with every bomb kind and the country open and LEVELSBEFORE levels played.
bool PrepareSave(const fs::path& dir, int country, int level, int difficulty, int levelsBefore) {
  // The slot's directory is emptied first, so that a game that dies without writing a report
  // cannot have the previous try's report read as its own. Only the error of create_directories is
  // tested, since that call resets the code left by remove_all.
  std::error_code error;
  fs::remove_all(dir, error);
  fs::create_directories(dir, error);
  if (error) return false;
  // The storage directory belongs to GameData as a whole, not to one object, and must be set
  // before the component is added. Saves are prepared one after another on the one thread, so no
  // two calls compete for it.
  GameData::SetStorageDirectory(dir.string());
  // A scene with nothing in it but the game state, which lives just long enough to be saved.
  Scene scene;
  GameData& data = scene.CreateNode("Save").AddComponent<GameData>();
  data.cur_country = country;
  // Slot 0 is made the country's current one, and the level is then put in that same slot two
  // lines below; the two must agree for the game to start on it.
  data.cur_stack_id[static_cast<size_t>(country)] = 0;
  data.cur_stack_idChanged = true;
  data.cur_lvl_ids(country, 0) = level;
  data.cur_lvl_idsChanged = true;
  data.difficulty = difficulty;
  // Past the first levels' hints, as a player who reached the level is.
  data.cur_lvl_number = std::max(levelsBefore, 2);
  // With every kind open, the try tests the level and not what a player happens to have unlocked.
  for (int& open : data.unlock_bombs) open = 1;
  data.unlock_bombsChanged = true;
  data.unlock_countries[static_cast<size_t>(country)] = 1;
  data.unlock_countriesChanged = true;
  // A false result here makes the caller record a failed try without starting a game.
  return data.Save(true);
}

// Starts the game for the worker's job without waiting for it, and returns the child's process id,
// or -1 when it could not be spawned. An executable that fails to load may instead show up as a
// child that exits at once, which ReadTry then reports as a missing report.
pid_t StartGame(const std::string& executable, const std::string& contentDir, const Worker& worker) {
  const std::string dir = worker.dir.string();
  const std::string log = (worker.dir / kLogName).string();
  // The save directory carries the level and difficulty, so the command line has to give only the
  // seed, one bot round and the paths. Headless and offline keep the window and the network out of
  // the try.
  const std::vector<std::string> args{executable,
                                      "--headless",
                                      "--offline",
                                      "--autoplay",
                                      "1",
                                      "--seed",
                                      std::to_string(worker.job.seed),
                                      "--data-dir",
                                      dir,
                                      "--content",
                                      contentDir,
                                      "--report",
                                      (worker.dir / kReportName).string()};
  // The pointers refer to the strings in args, which therefore must stay alive and unchanged until
  // posix_spawn has returned. The list has to end with a null pointer.
  std::vector<char*> argv;
  for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The actions run in the child in the order they are added. Standard output must be opened on
  // the log before standard error is duplicated from it; the other way round, errors would go to
  // this process's own stream.
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
  pid_t pid = -1;
  const int failed = posix_spawn(&pid, executable.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  return failed == 0 ? pid : -1;
}

/// The round of the try's report, checked to be the level asked for.
TryResult ReadTry(const fs::path& dir, int exitStatus, int country, int level) {
  // The result starts out as not reported, and reported is set only after the checks below have
  // passed, so each early return is a failed try.
  TryResult result;
  std::ifstream in(dir / kReportName);
  // With exceptions turned off, broken JSON comes back as a discarded value, and a file that
  // cannot be opened gives a null one. Both are caught by the one test below, which must come
  // before value() because that throws on anything but an object.
  const nlohmann::json report = in ? nlohmann::json::parse(in, nullptr, false) : nlohmann::json();
  const auto fail = [&](std::string why) {
    result.error = std::move(why) + " (see " + (dir / kLogName).string() + ")";
    return result;
  };
  if (report.is_discarded() || !report.is_object()) {
    // The exit status serves only to explain a failure; it does not decide whether the try counts.
    return fail("the game wrote no readable report (exit status " + std::to_string(exitStatus) + ")");
  }
  const nlohmann::json& rounds = report.value("rounds", nlohmann::json::array());
  if (!rounds.is_array() || rounds.empty() || !rounds.front().is_object()) {
    return fail("the game reported no finished round (exit status " + std::to_string(exitStatus) + ")");
  }
  // The bot was asked for one round, so the first entry is the one to judge.
  const nlohmann::json& round = rounds.front();
  // Guards against a save that did not take: a win on some other level would otherwise count for
  // this one. The default of -1 matches no validated level, so a round without these fields is
  // refused too.
  if (round.value("country", -1) != country || round.value("level", -1) != level) {
    return fail("the game played level " + LevelName(round.value("country", -1), round.value("level", -1)) +
                " instead");
  }
  result.reported = true;
  result.won = round.value("grade", std::string()) == "won";
  result.progress = round.value("progress", 0.0f);
  result.bombs = round.value("bombs_thrown", 0);
  result.frames = round.value("frames", int64_t{0});
  result.frameP99Ms = round.value("frame_p99_ms", 0.0);
  result.dustBreaks = round.value("dust_breaks", 0);
  result.framed = round.value("framed", false);
  const nlohmann::json& kinds = round.value("bomb_kinds_thrown", nlohmann::json::array());
  // Names are matched against kBombTypeNames; one that is not in the table is passed over without
  // failing the try.
  for (const nlohmann::json& kind : kinds) {
    for (int k = 0; k < kBombTypeCount; ++k) {
      if (kind.is_string() && kind.get<std::string>() == kBombTypeNames[k]) result.kinds[static_cast<size_t>(k)] = true;
    }
  }
  return result;
}

// Folds a level's tries into one verdict. Each broken rule adds a line to faults, and an empty
// list is what passing means, so a single failed run fails the level even when enough other tries
// were won. The order of the tries affects only the order of the fault lines.
LevelVerdict Judge(int country, int level, const std::vector<TryResult>& tries, int difficulty) {
  LevelVerdict verdict;
  verdict.country = country;
  verdict.level = level;
  verdict.tries = static_cast<int>(tries.size());
  std::vector<float> progress;
  std::vector<int> bombs, dust;
  std::vector<int64_t> frames;
  std::vector<double> p99;
  std::array<bool, kBombTypeCount> kinds{};
  for (const TryResult& t : tries) {
    // A failed run still counts in tries but adds nothing to the figures, so the medians describe
    // only rounds that were really played.
    if (!t.reported) {
      ++verdict.failedRuns;
      verdict.faults.push_back(t.error);
      continue;
    }
    verdict.wins += t.won ? 1 : 0;
    // The condition groups as (won and exactly one bomb) before the choice of 1 or 0.
    verdict.firstBombWins += t.won && t.bombs == 1 ? 1 : 0;
    verdict.bestProgress = std::max(verdict.bestProgress, t.progress);
    // One reported try without the whole structure in view is enough to clear this for the level.
    verdict.framed = verdict.framed && t.framed;
    progress.push_back(t.progress);
    bombs.push_back(t.bombs);
    dust.push_back(t.dustBreaks);
    frames.push_back(t.frames);
    p99.push_back(t.frameP99Ms);
    for (size_t k = 0; k < kinds.size(); ++k) kinds[k] = kinds[k] || t.kinds[k];
  }
  verdict.medianProgress = Median(progress);
  verdict.medianBombs = Median(bombs);
  verdict.medianDustBreaks = Median(dust);
  verdict.medianFrames = Median(frames);
  verdict.frameP99Ms = Median(p99);
  for (int k = 0; k < kBombTypeCount; ++k) {
    if (kinds[static_cast<size_t>(k)]) verdict.kindsThrown.push_back(k);
  }
  // Measured against all tries, failed runs included, so a failed run weighs like a lost one.
  const int needed = WinsNeeded(verdict.tries, difficulty);
  if (verdict.wins < needed) {
    verdict.faults.push_back("won " + std::to_string(verdict.wins) + " of " + std::to_string(verdict.tries) +
                             " (needs " + std::to_string(needed) + ")");
  }
  // Country 0's levels 0 to 4 are exempt from the first-bomb rule.
  const bool teaching = country == 0 && level < kTeachingLevels;
  // Only a level that fell to the first bomb in every try is too easy; one try that was lost,
  // failed or took a second bomb clears it.
  if (!teaching && verdict.tries > 0 && verdict.firstBombWins == verdict.tries) {
    verdict.faults.push_back("the first bomb won every try");
  }
  // Needs at least one try that reported; when all of them failed, nothing is known about the
  // view.
  if (verdict.failedRuns < verdict.tries && !verdict.framed) {
    verdict.faults.push_back("the structure was not all in view when the round went live");
  }
  return verdict;
}

// The figures for bombs, frames, frame time and dust are medians over the reported tries, though
// their keys do not say so. Pass is worked out from the faults here and not stored in the verdict.
nlohmann::json ToJson(const LevelVerdict& v) {
  nlohmann::json kinds = nlohmann::json::array();
  for (int k : v.kindsThrown) kinds.push_back(kBombTypeNames[k]);
  return {{"country", v.country},
          {"level", v.level},
          {"tries", v.tries},
          {"wins", v.wins},
          {"first_bomb_wins", v.firstBombWins},
          {"failed_runs", v.failedRuns},
          {"best_progress", v.bestProgress},
          {"median_progress", v.medianProgress},
          {"bombs_used", v.medianBombs},
          {"bomb_kinds_thrown", kinds},
          {"frames", v.medianFrames},
          {"frame_p99_ms", v.frameP99Ms},
          {"dust_breaks", v.medianDustBreaks},
          {"framed", v.framed},
          {"pass", v.faults.empty()},
          {"faults", v.faults}};
}

// Counts over all levels, plus the slowest one by its 99th percentile frame time.
nlohmann::json Summary(const std::vector<LevelVerdict>& verdicts) {
  nlohmann::json failing = nlohmann::json::array();
  int passing = 0, allWon = 0, withDust = 0, framed = 0;
  std::array<int, kBombTypeCount> kindLevels{};
  const LevelVerdict* slowest = nullptr;
  for (const LevelVerdict& v : verdicts) {
    if (v.faults.empty()) {
      ++passing;
    } else {
      failing.push_back(LevelName(v.country, v.level));
    }
    allWon += v.wins == v.tries ? 1 : 0;
    // The median is the lower middle, so a level counts only when more than half of its reported
    // tries had dust: 0, 0, 5, 7 has the median 0 and does not count.
    withDust += v.medianDustBreaks > 0 ? 1 : 0;
    framed += v.framed ? 1 : 0;
    for (int k : v.kindsThrown) ++kindLevels[static_cast<size_t>(k)];
    // The strict comparison keeps the earlier level on a tie. The pointer refers into the caller's
    // list, which outlives this call.
    if (slowest == nullptr || v.frameP99Ms > slowest->frameP99Ms) slowest = &v;
  }
  nlohmann::json kinds = nlohmann::json::object();
  for (int k = 0; k < kBombTypeCount; ++k) kinds[kBombTypeNames[k]] = kindLevels[static_cast<size_t>(k)];
  nlohmann::json summary = {{"levels", verdicts.size()},   {"passing", passing},           {"failing", failing},
                            {"won_every_try", allWon},     {"levels_with_dust", withDust}, {"levels_framed", framed},
                            {"levels_by_bomb_kind", kinds}};
  if (slowest != nullptr) {
    summary["slowest_level"] = {{"country", slowest->country},
                                {"level", slowest->level},
                                {"frame_p99_ms", slowest->frameP99Ms},
                                {"frames", slowest->medianFrames}};
  }
  return summary;
}

}  // namespace

// Gives the wins a level needs, rounded up. With 5 tries it is 4 at difficulty 0 and 2 at the
// hardest; with 3 tries at difficulty 0, 2.4 becomes 3. Difficulties outside the range count as
// the nearest end, and no tries need no wins.
int WinsNeeded(int tries, int difficulty) {
  // The share of tries to win falls from 4 in 5 at difficulty 0 to 2 in 5 at the hardest.
  const int hardest = GameData::kMaxDifficulty;
  const int d = std::clamp(difficulty, 0, hardest);
  // In fifths times the hardest difficulty, so that the rounding up is exact.
  const int64_t numerator = static_cast<int64_t>(tries) * (4 * hardest - 2 * d);
  const int64_t denominator = 5 * static_cast<int64_t>(hardest);
  // Adding the denominator less one before the division rounds up in whole numbers, where a
  // floating-point share could land just above an exact result and ask for one win too many.
  return static_cast<int>((numerator + denominator - 1) / denominator);
}

// The seed depends only on the run's seed, the level and the attempt, not on which slot plays the
// try or when. A try can therefore be repeated alone, and choosing other countries leaves the
// seeds of the rest as they were.
uint64_t TrySeed(uint64_t seed, int country, int level, int attempt) {
  // splitmix64 folded over the run's seed and the try's place, one part at a time (a plain xor
  // of the parts would give runs of neighbouring seeds the same set of tries).
  auto mix = [](uint64_t x) {
    x += 0x9e3779b97f4a7c15ull;
    x = (x ^ (x >> 30)) * 0xbf58476d1ce4e5b9ull;
    x = (x ^ (x >> 27)) * 0x94d049bb133111ebull;
    return x ^ (x >> 31);
  };
  uint64_t x = mix(seed);
  // Mixing after each part makes the order count, so level 2 attempt 3 differs from level 3
  // attempt 2. The cast through 32 bits keeps a negative part from filling the upper half with
  // ones.
  for (int part : {country, level, attempt}) x = mix(x ^ static_cast<uint64_t>(static_cast<uint32_t>(part)));
  // Zero is never handed out; it becomes 1.
  return x == 0 ? 1 : x;
}

// Lists the levels that exist as files, in the order the countries are given. No countries means
// all of them. A country outside the table adds nothing, and a numbered level whose file is absent
// is skipped without a message.
std::vector<std::pair<int, int>> ValidatedLevels(const std::string& contentDir, const std::vector<int>& countries) {
  std::vector<int> wanted = countries;
  if (wanted.empty()) {
    for (size_t c = 0; c < StaticValues::CountryLevelMax.size(); ++c) wanted.push_back(static_cast<int>(c));
  }
  std::vector<std::pair<int, int>> levels;
  for (int country : wanted) {
    const int most = country >= 0 && country < static_cast<int>(StaticValues::CountryLevelMax.size())
                         ? StaticValues::CountryLevelMax[static_cast<size_t>(country)]
                         : 0;
    for (int level = 0; level < most; ++level) {
      std::error_code error;
      if (fs::is_regular_file(fs::path(contentDir) / (paths::Level(country, level) + ".tdr"), error)) {
        levels.emplace_back(country, level);
      }
    }
  }
  return levels;
}

// Returns 0 when every level passes, 1 when one fails or the working directory or report cannot be
// written, and 2 when there is nothing to validate. Progress goes to the given stream, errors and
// failing levels to standard error.
int RunLevelValidation(const Options& options, const std::string& executable, const std::string& contentDir,
                       std::FILE* progress) {
  const std::vector<std::pair<int, int>> levels = ValidatedLevels(contentDir, options.validateCountries);
  if (levels.empty()) {
    std::fprintf(stderr, "tumbledown: --validate-levels: no level of the countries asked for under '%s'\n",
                 contentDir.c_str());
    return 2;
  }
  // The tries of a level stand next to each other in the queue, so levels finish roughly in order
  // and their progress lines come early.
  std::vector<Job> jobs;
  for (size_t i = 0; i < levels.size(); ++i) {
    for (int attempt = 0; attempt < options.validateTries; ++attempt) {
      jobs.push_back({i, attempt, TrySeed(options.seed, levels[i].first, levels[i].second, attempt)});
    }
  }
  // Levels played before each one, as a first pass through the countries in order.
  std::vector<int> levelsBefore(levels.size(), 0);
  for (size_t i = 0; i < levels.size(); ++i) {
    // Level 3 of country 1 gives 3 plus the number of levels in country 0.
    int before = levels[i].second;
    for (int c = 0; c < levels[i].first && c < static_cast<int>(StaticValues::CountryLevelMax.size()); ++c) {
      before += StaticValues::CountryLevelMax[static_cast<size_t>(c)];
    }
    levelsBefore[i] = before;
  }

  // hardware_concurrency may return 0 when the count is unknown; at least one game must run.
  const int cores = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
  // More slots than jobs would never be used, so the job count is the upper limit even when a
  // number was asked for.
  const int slots = std::min(static_cast<int>(jobs.size()), options.validateJobs > 0 ? options.validateJobs : cores);
  std::error_code error;
  // mkdtemp writes the final name into this array, and made points into it, so it cannot be a
  // constant string.
  char pattern[] = "/tmp/tumbledown-validate-XXXXXX";
  const char* made = mkdtemp(pattern);
  if (made == nullptr) {
    std::fprintf(stderr, "tumbledown: --validate-levels: cannot make a working directory under /tmp\n");
    return 1;
  }
  const fs::path work = made;
  std::fprintf(progress, "validate: %zu levels, %d tries each, difficulty %d, %d games at once (in %s)\n",
               levels.size(), options.validateTries, options.validateDifficulty, slots, work.c_str());

  std::vector<Worker> workers(static_cast<size_t>(slots));
  for (int i = 0; i < slots; ++i) workers[static_cast<size_t>(i)].dir = work / ("game" + std::to_string(i));
  std::vector<std::vector<TryResult>> results(levels.size());
  std::vector<int> triesLeft(levels.size(), options.validateTries);
  // Filled by level index as levels finish, so the report keeps the order of the levels whatever
  // order the games end in.
  std::vector<LevelVerdict> verdicts(levels.size());
  size_t next = 0, finished = 0, levelsDone = 0;

  auto finishLevel = [&](size_t index) {
    const auto [country, level] = levels[index];
    LevelVerdict& verdict = verdicts[index];
    verdict = Judge(country, level, results[index], options.validateDifficulty);
    ++levelsDone;
    std::fprintf(progress, "validate: [%zu/%zu] level %s: won %d of %d, best %.0f%%, %d bombs%s%s\n", levelsDone,
                 levels.size(), LevelName(country, level).c_str(), verdict.wins, verdict.tries,
                 static_cast<double>(verdict.bestProgress), verdict.medianBombs, verdict.faults.empty() ? "" : ": ",
                 verdict.faults.empty() ? "" : verdict.faults.front().c_str());
    std::fflush(progress);
  };
  // The one way a try ends, whether played, failed or stopped. It must be called exactly once for
  // each job: it frees the slot, brings the loop nearer its end and, on the level's last try,
  // makes the verdict.
  auto record = [&](Worker& worker, TryResult result) {
    const size_t index = worker.job.level;
    results[index].push_back(std::move(result));
    ++finished;
    worker.pid = -1;
    if (--triesLeft[index] == 0) finishLevel(index);
  };

  while (finished < jobs.size()) {
    // First give each free slot a job. A slot whose save or start fails is free again at once and
    // gets its next job on the next pass.
    for (Worker& worker : workers) {
      if (worker.pid >= 0 || next >= jobs.size()) continue;
      worker.job = jobs[next++];
      const auto [country, level] = levels[worker.job.level];
      if (!PrepareSave(worker.dir, country, level, options.validateDifficulty, levelsBefore[worker.job.level])) {
        record(worker, TryResult{false, "its save could not be prepared in " + worker.dir.string()});
        continue;
      }
      worker.pid = StartGame(executable, contentDir, worker);
      worker.started = std::chrono::steady_clock::now();
      if (worker.pid < 0) record(worker, TryResult{false, "the game '" + executable + "' could not be started"});
    }
    int status = 0;
    // Polls without blocking, so that a hung game cannot keep the timeout check below from being
    // reached.
    const pid_t done = waitpid(-1, &status, WNOHANG);
    if (done > 0) {
      for (Worker& worker : workers) {
        if (worker.pid != done) continue;
        // A game ended by a signal gets 128 plus the signal's number, as shells show it: signal 11
        // becomes 139.
        const int exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        const auto [country, level] = levels[worker.job.level];
        record(worker, ReadTry(worker.dir, exitStatus, country, level));
      }
      // Goes straight back to refill the slot and collect further ended games, without the sleep.
      continue;
    }
    const auto now = std::chrono::steady_clock::now();
    for (Worker& worker : workers) {
      if (worker.pid < 0 || std::chrono::duration<double>(now - worker.started).count() < kTryTimeoutSeconds) continue;
      kill(worker.pid, SIGKILL);
      // The killed child is collected here, with a blocking wait, so that the poll above does not
      // meet it later when its slot already belongs to another try.
      waitpid(worker.pid, &status, 0);
      record(worker, TryResult{false, "the game ran past " + std::to_string(static_cast<int>(kTryTimeoutSeconds)) +
                                          " s and was stopped (see " + (worker.dir / kLogName).string() + ")"});
    }
    // Reached only when no game has ended, so the loop does not use up a core the games need.
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }

  nlohmann::json list = nlohmann::json::array();
  for (const LevelVerdict& verdict : verdicts) list.push_back(ToJson(verdict));
  const nlohmann::json summary = Summary(verdicts);
  const nlohmann::json document = {{"difficulty", options.validateDifficulty},
                                   {"tries", options.validateTries},
                                   {"seed", options.seed},
                                   {"levels", list},
                                   {"summary", summary}};
  std::ofstream out(options.report, std::ios::trunc);
  out << document.dump(2) << '\n';
  // Closing before the test flushes the buffer, so a full disk is noticed here and not lost in the
  // destructor.
  out.close();
  if (!out) {
    std::fprintf(stderr, "tumbledown: --validate-levels: cannot write the report '%s'\n", options.report.c_str());
    return 1;
  }
  // The verdicts are gone through again in level order, so the list of failures reads the same
  // however the games were scheduled.
  int failing = 0;
  for (const LevelVerdict& verdict : verdicts) {
    if (verdict.faults.empty()) continue;
    ++failing;
    std::string why;
    for (const std::string& fault : verdict.faults) why += (why.empty() ? "" : "; ") + fault;
    std::fprintf(stderr, "validate: level %s fails: %s\n", LevelName(verdict.country, verdict.level).c_str(),
                 why.c_str());
  }
  std::fprintf(progress, "validate: %zu of %zu levels pass; report in %s\n", levels.size() - failing, levels.size(),
               options.report.c_str());
  // The games' logs are kept when something failed, to be read.
  if (failing == 0) fs::remove_all(work, error);
  return failing == 0 ? 0 : 1;
}

}  // namespace td
