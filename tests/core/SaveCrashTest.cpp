// A crash during a save: a child process saves in a loop and is killed with SIGKILL at a
// random moment, many times over. Every time the file must open, unmoved, with one complete
// earlier save, never older than the last one seen.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "core/CalendarDate.h"
#include "core/GameSceneFixture.h"
#include "platform/system/Random.h"

namespace td {
namespace {

// Every value of a save made in round ROUND carries ROUND (the flags its parity, the date
// ROUND days on), within the values' ranges, so a mix of two saves shows.
int64_t DayOf(int round) { return CalendarDate{2026, 1, 1}.AddDays(round).Encode(); }

void Stamp(GameData& data, int round) {
  data.coins = round;
  data.gems = round;
  data.stars = round;
  data.days = round;
  data.last_day = DayOf(round);
  for (ProtectedInt& wrench : data.wrenches) wrench = round;
  data.wrenchesChanged = true;
  data.lvls_done.Fill(round % 2);
  data.lvls_doneChanged = true;
  data.unlock_skins.Fill(round % 2);
  data.unlock_skinsChanged = true;
}

// Tells the parent through READY once its first save is in, so every kill lands in the loop.
[[noreturn]] void SaveForever(int ready) {
  CoreGame game;
  for (int round = game.data->coins + 1;; ++round) {
    Stamp(*game.data, round);
    game.data->Save(false);
    if (ready >= 0) {
      const char byte = 1;
      if (write(ready, &byte, 1) != 1) _exit(3);
      close(ready);
      ready = -1;
    }
  }
}

TEST(SaveCrashTest, AKillDuringSaveLeavesACompleteEarlierSave) {
  StorageFolder folder;
  {
    CoreGame game;  // the first launch: the reset marker is written, the save file made
  }
  constexpr int kKills = 40;
  Random random(99);
  int lastSeen = 0;
  for (int kill = 0; kill < kKills; ++kill) {
    int pipeEnds[2];
    ASSERT_EQ(pipe(pipeEnds), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      close(pipeEnds[0]);
      SaveForever(pipeEnds[1]);
    }
    close(pipeEnds[1]);
    char byte = 0;
    ASSERT_EQ(read(pipeEnds[0], &byte, 1), 1);  // the child's first save is committed
    close(pipeEnds[0]);
    std::this_thread::sleep_for(std::chrono::microseconds(random.Range(0, 15000)));
    ASSERT_EQ(::kill(child, SIGKILL), 0);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status));

    CoreGame game;
    GameData& data = *game.data;
    const int round = data.coins;
    SCOPED_TRACE("kill " + std::to_string(kill) + ", round " + std::to_string(round));
    EXPECT_GT(round, lastSeen);  // a committed save is never lost
    EXPECT_EQ(data.gems, round);
    EXPECT_EQ(data.stars, round);
    EXPECT_EQ(data.days, round);
    EXPECT_EQ(data.last_day, DayOf(round));
    for (const ProtectedInt& wrench : data.wrenches) EXPECT_EQ(wrench, round);
    const auto done = data.lvls_done.cells();
    EXPECT_EQ(std::count(done.begin(), done.end(), round % 2), static_cast<long>(done.size()));
    const auto skins = data.unlock_skins.cells();
    EXPECT_EQ(std::count(skins.begin(), skins.end(), round % 2), static_cast<long>(skins.size()));
    lastSeen = round;
    if (HasFailure()) break;
  }
  for (const auto& entry : std::filesystem::directory_iterator(folder.dir.path())) {
    EXPECT_EQ(entry.path().filename().string().find("corrupt"), std::string::npos) << entry.path();
  }
}

}  // namespace
}  // namespace td
