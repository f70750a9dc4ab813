// The real game binary and the player's progress: a kill at any moment after a round ends
// never loses it, a kill during or after a chest's reveal neither loses its reward nor pays it
// twice, a second game on the same data directory is refused, a full disk at launch
// leaves the save where it is while the game plays on, and a content tree without a playable
// first level is refused at start-up.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <thread>

#include "platform/storage/SaveStore.h"
#include "platform/system/Random.h"
#include "support/TempDir.h"

namespace td::test {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

std::string ReadText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

/// Starts the game headless on the test content with ARGUMENTS; its stderr goes to ERRORS.
pid_t StartGame(const std::vector<std::string>& arguments, const std::string& errors) {
  const pid_t child = fork();
  if (child != 0) return child;
  std::vector<std::string> all{TD_GAME_BINARY, "--headless", "--content", TD_TEST_CONTENT};
  all.insert(all.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  for (std::string& a : all) argv.push_back(a.data());
  argv.push_back(nullptr);
  if (freopen(errors.c_str(), "w", stderr) == nullptr) _exit(126);
  execv(argv[0], argv.data());
  _exit(127);
}

int Wait(pid_t child) {
  int status = 0;
  waitpid(child, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

int RunGame(const std::vector<std::string>& arguments, const std::string& errors) {
  return Wait(StartGame(arguments, errors));
}

/// Steps until FILE holds TEXT or SECONDS pass.
bool WaitForText(const std::string& file, const std::string& text, double seconds) {
  const auto end = Clock::now() + std::chrono::duration<double>(seconds);
  while (Clock::now() < end) {
    if (ReadText(file).find(text) != std::string::npos) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return false;
}

struct FinishedRound {
  int country, level;
  bool won;
};

std::vector<FinishedRound> FinishedRounds(const std::string& log) {
  static const std::regex line("round finished: country (-?\\d+) level (-?\\d+), progress [0-9.]+%, (won|not won)");
  std::vector<FinishedRound> rounds;
  const std::string text = ReadText(log);
  for (auto it = std::sregex_iterator(text.begin(), text.end(), line); it != std::sregex_iterator(); ++it) {
    rounds.push_back({std::stoi((*it)[1]), std::stoi((*it)[2]), (*it)[3] == "won"});
  }
  return rounds;
}

// Every round the game says it finished is in the save when it is killed a moment later:
// the round's count, and a won level marked done. (The line is written once the round is
// saved; the kill lands anywhere from the first round's end to two seconds after it, while
// further rounds end.) TD_KILL_RUNS sets how many kills (10 by default).
TEST(ProgressRun, AKillAfterARoundEndsNeverLosesIt) {
  const char* runsText = std::getenv("TD_KILL_RUNS");
  const int runs = runsText != nullptr ? std::atoi(runsText) : 10;
  Random random(2026);
  int finished = 0, wins = 0, lostRounds = 0, lostWins = 0;
  for (int run = 0; run < runs; ++run) {
    TempDir dir;
    const std::string log = dir.File("tumbledown.log");
    const pid_t game = StartGame({"--autoplay", "1000", "--seed", std::to_string(run + 1), "--data-dir", dir.path()},
                                 dir.File("stderr.txt"));
    ASSERT_TRUE(WaitForText(log, "round finished", 30.0)) << ReadText(dir.File("stderr.txt"));
    std::this_thread::sleep_for(std::chrono::microseconds(random.Range(0, 2'000'000)));
    ASSERT_EQ(kill(game, SIGKILL), 0);
    Wait(game);

    const std::vector<FinishedRound> rounds = FinishedRounds(log);
    SaveStore save(dir.File("save.db"));
    const int played = save.LoadInt("cur_lvl_number", 0);
    std::vector<int32_t> done(30 * 256, 0);
    save.LoadGrid("lvls_done", 30, 256, done);
    finished += static_cast<int>(rounds.size());
    // A kill between the save and its line leaves one round more in the save than in the log.
    EXPECT_GE(played, static_cast<int>(rounds.size())) << "run " << run;
    EXPECT_LE(played, static_cast<int>(rounds.size()) + 1) << "run " << run;
    lostRounds += std::max(0, static_cast<int>(rounds.size()) - played);
    for (const FinishedRound& round : rounds) {
      if (!round.won) continue;
      ++wins;
      ASSERT_TRUE(round.country >= 0 && round.country < 30 && round.level >= 0 && round.level < 256);
      const bool kept = done[static_cast<size_t>(round.country * 256 + round.level)] == 1;
      EXPECT_TRUE(kept) << "run " << run << ": the win of level " << round.level << " was lost";
      lostWins += kept ? 0 : 1;
    }
  }
  std::printf("kills=%d rounds_finished=%d rounds_lost=%d wins_finished=%d wins_lost=%d\n", runs, finished, lostRounds,
              wins, lostWins);
  EXPECT_GT(wins, 0);
}

struct OpenedChest {
  int coins, gems;  ///< the balances once it was paid
};

/// The chests of KIND the log TEXT says were opened (and saved).
std::vector<OpenedChest> OpenedChests(const std::string& text, const std::string& kind) {
  const std::regex line("chest opened: " + kind + " [a-z]+, \\d cases, .*; now (-?\\d+) coins, (-?\\d+) gems");
  std::vector<OpenedChest> chests;
  for (auto it = std::sregex_iterator(text.begin(), text.end(), line); it != std::sregex_iterator(); ++it) {
    chests.push_back({std::stoi((*it)[1]), std::stoi((*it)[2])});
  }
  return chests;
}

// A country chest is due after the next round (today's third win is in the save). The bot
// opens it; the kill lands from the moment the game says it was paid (the line is written once
// it is saved) to half a second later, during its reveal or after it. The save holds the
// chest's reward exactly once, and the next game offers no second country chest today.
TEST(ProgressRun, AKillDuringOrAfterAChestRevealNeverPaysTwiceNorLosesIt) {
  const char* runsText = std::getenv("TD_KILL_RUNS");
  const int runs = runsText != nullptr ? std::max(1, std::atoi(runsText) / 2) : 5;
  Random random(2027);
  for (int run = 0; run < runs; ++run) {
    TempDir dir;
    // A first short run makes the save; then today's country task stands at 3.
    ASSERT_EQ(RunGame({"--frames", "5", "--data-dir", dir.path()}, dir.File("first.txt")), 0);
    {
      SaveStore save(dir.File("save.db"));
      std::vector<int32_t> tasks(30, 0);
      tasks[0] = 3;
      save.SaveArray("daily_tasks", tasks);
      save.SaveInt("cur_lvl_number", 1);
    }
    const std::string log = dir.File("tumbledown.log");
    const pid_t game = StartGame({"--autoplay", "1", "--seed", std::to_string(run + 1), "--data-dir", dir.path()},
                                 dir.File("stderr.txt"));
    ASSERT_TRUE(WaitForText(log, "chest opened: country", 60.0)) << ReadText(dir.File("stderr.txt"));
    std::this_thread::sleep_for(std::chrono::microseconds(random.Range(0, 500'000)));
    kill(game, SIGKILL);
    Wait(game);
    const std::vector<OpenedChest> chests = OpenedChests(ReadText(log), "country");
    ASSERT_EQ(chests.size(), 1u) << "run " << run;
    {
      SaveStore save(dir.File("save.db"));
      std::vector<int32_t> tasks(30, 0), opened(5, 0);
      save.LoadArray("daily_tasks", tasks);
      save.LoadArray("chests_opened", opened);
      EXPECT_EQ(tasks[0], 4) << "run " << run << ": today's country chest is taken";
      EXPECT_EQ(opened[1], 1) << "run " << run;
      EXPECT_EQ(save.LoadInt("coins", -1), chests[0].coins) << "run " << run;
      EXPECT_EQ(save.LoadInt("gems", -1), chests[0].gems) << "run " << run;
    }
    // The next game plays on from the save and offers no second country chest today.
    const size_t before = ReadText(log).size();
    ASSERT_EQ(RunGame({"--autoplay", "1", "--data-dir", dir.path()}, dir.File("second.txt")), 0);
    const std::string after = ReadText(log).substr(before);
    EXPECT_NE(after.find("round finished"), std::string::npos) << "run " << run;
    EXPECT_EQ(OpenedChests(after, "country").size(), 0u) << "run " << run << ": " << after;
    std::vector<int32_t> opened(5, 0);
    SaveStore(dir.File("save.db")).LoadArray("chests_opened", opened);
    EXPECT_EQ(opened[1], 1) << "run " << run;
  }
}

TEST(ProgressRun, ASecondGameOnTheSameDataDirectoryIsRefused) {
  TempDir dir;
  const pid_t first = StartGame({"--autoplay", "1000", "--data-dir", dir.path()}, dir.File("first.txt"));
  ASSERT_TRUE(WaitForText(dir.File("tumbledown.log"), "data in", 30.0));
  EXPECT_EQ(RunGame({"--frames", "5", "--data-dir", dir.path()}, dir.File("second.txt")), 1);
  EXPECT_NE(ReadText(dir.File("second.txt")).find("another game is already running on the data directory"),
            std::string::npos);
  kill(first, SIGKILL);
  Wait(first);
  // The kernel let go of the lock with the process: the next game starts.
  EXPECT_EQ(RunGame({"--frames", "5", "--data-dir", dir.path()}, dir.File("third.txt")), 0);
}

TEST(ProgressRun, AFullDiskAtLaunchLeavesTheSaveInPlaceAndTheGamePlaysOn) {
  TempDir work;
  const std::string disk = work.File("disk");
  fs::create_directories(disk);
  if (geteuid() != 0 || mount("tmpfs", disk.c_str(), "tmpfs", 0, "size=1m") != 0) {
    GTEST_SKIP() << "cannot mount a small tmpfs here; the storage tests inject the full disk instead";
  }
  ASSERT_EQ(RunGame({"--autoplay", "2", "--data-dir", disk}, work.File("first.txt")), 0);
  const std::string save = ReadText(disk + "/save.db");
  const int played = SaveStore(disk + "/save.db").LoadInt("cur_lvl_number", -1);
  ASSERT_EQ(played, 2);
  {
    std::ofstream fill(disk + "/fill", std::ios::binary);
    const std::string block(1 << 16, '\0');
    while (fill.write(block.data(), static_cast<std::streamsize>(block.size()))) {
    }
  }
  const int status =
      RunGame({"--autoplay", "2", "--data-dir", disk, "--report", work.File("r.json")}, work.File("second.txt"));
  const std::string errors = ReadText(work.File("second.txt"));
  EXPECT_EQ(status, 1) << "the last save failed, and the run says so";
  EXPECT_NE(errors.find("not saved"), std::string::npos) << errors;
  std::ifstream report(work.File("r.json"));
  const nlohmann::json rounds = nlohmann::json::parse(report, nullptr, false)["rounds"];
  EXPECT_EQ(rounds.size(), 2u);
  if (rounds.size() == 2u) {
    EXPECT_EQ(rounds[0]["level_number"], played + 1) << "it played on from the save";
  }
  EXPECT_EQ(ReadText(disk + "/save.db"), save);
  for (const auto& entry : fs::directory_iterator(disk)) {
    EXPECT_EQ(entry.path().filename().string().find("corrupt"), std::string::npos) << entry.path();
  }
  fs::remove(disk + "/fill");
  umount(disk.c_str());
}

TEST(ProgressRun, AContentTreeWithoutAPlayableFirstLevelIsRefusedAtStart) {
  TempDir dir;
  const std::string content = dir.File("content");
  fs::copy(TD_TEST_CONTENT, content, fs::copy_options::recursive);
  const std::string first = content + "/Levels/cntr00/lvl0.tdr";
  ASSERT_TRUE(fs::exists(first));
  {
    std::ofstream cut(first, std::ios::binary | std::ios::trunc);
    cut << "TDR";
  }
  const int status = Wait([&] {
    const pid_t child = fork();
    if (child != 0) return child;
    if (freopen(dir.File("stderr.txt").c_str(), "w", stderr) == nullptr) _exit(126);
    execl(TD_GAME_BINARY, TD_GAME_BINARY, "--headless", "--autoplay", "1", "--content", content.c_str(), "--data-dir",
          dir.File("data").c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }());
  EXPECT_EQ(status, 1);
  EXPECT_NE(ReadText(dir.File("stderr.txt")).find("Levels/cntr00/lvl0"), std::string::npos);
}

}  // namespace
}  // namespace td::test
