// The real game binary played by its bot, headless, on the test content: three rounds from
// the menu and back, a report of each, and a restart on the same data directory that carries
// on from the saved level number, coins and slots; wrenches in the save buy bomb levels on the
// upgrades screen, which the next round's bombs carry; stars in the save bring the black bomb,
// whose level the next slot gets. Keys alone (--input's key lines) play the first level from the
// start to the menu.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "core/StaticValues.h"
#include "platform/storage/PreferenceStore.h"
#include "platform/storage/SaveStore.h"
#include "support/KeyOnlyRound.h"

namespace td::test {
namespace {

namespace fs = std::filesystem;

int RunGame(const std::string& arguments) {
  const int status = std::system(
      (std::string(TD_GAME_BINARY) + " --headless --content " + TD_TEST_CONTENT + " " + arguments + " 2>/dev/null")
          .c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

nlohmann::json ReadJson(const fs::path& path) {
  std::ifstream in(path);
  return nlohmann::json::parse(in, nullptr, false);
}

struct Saved {
  int levelNumber, coins, slot, slotLevel;
};

Saved ReadSave(const fs::path& dir) {
  SaveStore store((dir / "save.db").string());
  int32_t slots[30] = {};
  store.LoadArray("cur_stack_id", slots);
  int32_t ids[30 * 3] = {};
  store.LoadGrid("cur_lvl_ids", 30, 3, ids);
  return {store.LoadInt("cur_lvl_number", -1), store.LoadInt("coins", -1), slots[0], ids[slots[0]]};
}

TEST(PlayLoopRun, TheBotPlaysThreeRoundsAndARestartCarriesOn) {
  const fs::path dir = fs::temp_directory_path() / ("td_play_" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  ASSERT_EQ(RunGame("--autoplay 3 --seed 7 --data-dir " + dir.string() + " --report " + (dir / "r1.json").string()), 0);
  const nlohmann::json first = ReadJson(dir / "r1.json");
  ASSERT_TRUE(first.is_object());
  ASSERT_EQ(first["rounds"].size(), 3u);
  int coins = 0;
  for (int i = 0; i < 3; ++i) {
    const nlohmann::json& round = first["rounds"][static_cast<size_t>(i)];
    EXPECT_EQ(round["level_number"], i + 1);
    EXPECT_GT(round["bombs_thrown"].get<int>(), 0) << i;
    // The first level ever and the second of the day start with the hints: the first lets no
    // tap through until the bot has dragged, as its aim hint asks.
    EXPECT_EQ(round["hints"].get<bool>(), i < 2) << i;
    EXPECT_GT(round["frames"].get<int>(), 0);
    const std::string grade = round["grade"];
    EXPECT_TRUE(grade == "won" || grade == "almost" || grade == "failed") << grade;
    coins += round["coins"].get<int>();
  }
  for (const char* key : {"frame_ms", "physics_ms"}) {
    EXPECT_GT(first[key]["max"].get<double>(), 0.0) << key;
    EXPECT_LE(first[key]["p50"].get<double>(), first[key]["p99"].get<double>());
  }
  EXPECT_GT(first["peak_awake_bodies"].get<int>(), 0);
  EXPECT_TRUE(first.contains("round_frame_allocations"));

  // Three wins in a day fill the country's task: its chest, opened by the bot, pays too.
  auto chestCoins = [](const nlohmann::json& report) {
    int sum = 0;
    for (const nlohmann::json& chest : report["chests"]) sum += chest["rewards"]["coins"].get<int>();
    return sum;
  };
  coins += chestCoins(first);
  const Saved saved = ReadSave(dir);
  EXPECT_EQ(saved.levelNumber, 3);
  EXPECT_EQ(saved.coins, coins) << "a fresh game starts with none";
  const nlohmann::json& last = first["rounds"][2];

  ASSERT_EQ(RunGame("--autoplay 1 --seed 7 --data-dir " + dir.string() + " --report " + (dir / "r2.json").string()), 0);
  const nlohmann::json second = ReadJson(dir / "r2.json");
  ASSERT_EQ(second["rounds"].size(), 1u);
  const nlohmann::json& next = second["rounds"][0];
  EXPECT_EQ(next["level_number"], 4) << "the HUD's number goes on from the save";
  EXPECT_EQ(next["slot"], saved.slot);
  EXPECT_EQ(next["level"], saved.slotLevel);
  if (last["grade"] != "won") {
    EXPECT_EQ(next["level"], last["level"]) << "a level not won is played again";
  }
  EXPECT_EQ(ReadSave(dir).levelNumber, 4);
  EXPECT_EQ(ReadSave(dir).coins, coins + next["coins"].get<int>() + chestCoins(second));
  fs::remove_all(dir);
}

TEST(PlayLoopRun, ReplayedTouchesOpenTheSettingsAndTheChoiceIsKept) {
  const fs::path dir = fs::temp_directory_path() / ("td_settings_" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  ASSERT_EQ(RunGame("--autoplay 1 --data-dir " + dir.string()), 0);  // past the first level: the menu shows
  // At 540 x 960: "later" on the offices' announcement (the test office's first room needs no
  // stars), the menu's settings button, then the vibration switch on the settings card.
  const fs::path taps = dir / "taps.txt";
  std::ofstream(taps) << "100 down 270 215\n102 up 270 215\n160 down 465 490\n162 up 465 490\n220 down 395 473\n"
                         "222 up 395 473\n";
  ASSERT_EQ(RunGame("--input " + taps.string() + " --frames 280 --data-dir " + dir.string()), 0);
  PreferenceStore prefs((dir / "prefs.db").string());
  EXPECT_EQ(prefs.GetInt("vibration"), 1) << "turned on through the screen, kept in the preference file";
  EXPECT_EQ(prefs.GetInt("quality"), 0) << "a capable device's first quality";
  fs::remove_all(dir);
}

TEST(PlayLoopRun, WrenchesInTheSaveBuyBombLevelsThatTheNextRoundsBombsCarry) {
  const fs::path dir = fs::temp_directory_path() / ("td_upgrade_" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  {
    // A player past the first level with ten generic wrenches: levels 1 and 2 cost 1 and 6.
    SaveStore store((dir / "save.db").string());
    store.SaveInt("cur_lvl_number", 1);
    const int32_t wrenches[5] = {10, 0, 0, 0, 0};
    store.SaveArray("wrenches", wrenches);
  }
  ASSERT_EQ(RunGame("--autoplay 2 --seed 3 --data-dir " + dir.string() + " --report " + (dir / "r.json").string()), 0);
  const nlohmann::json report = ReadJson(dir / "r.json");
  ASSERT_TRUE(report.is_object());
  EXPECT_EQ(report["upgrades_bought"], 2);
  EXPECT_EQ(report["upgrade_bombs"][0], 2);
  ASSERT_EQ(report["rounds"].size(), 2u);
  for (const nlohmann::json& round : report["rounds"]) {
    ASSERT_FALSE(round["bomb_power"].empty());
    const nlohmann::json& gen = round["bomb_power"][0];
    EXPECT_EQ(gen["kind"], "gen");
    EXPECT_EQ(gen["upgrade"], 2) << "bought on the menu before the round";
    EXPECT_NEAR(gen["radius"].get<float>(), StaticValues::BombRadius(0, 2), 1e-4f);
    EXPECT_NEAR(gen["damage"].get<float>(), StaticValues::BombDamage(0, 2), 1e-4f);
    EXPECT_GT(gen["radius"].get<float>(), StaticValues::BombRadius(0, 0));
  }
  SaveStore saved((dir / "save.db").string());
  int32_t levels[5] = {}, left[5] = {};
  saved.LoadArray("upgrade_bombs", levels);
  saved.LoadArray("wrenches", left);
  EXPECT_EQ(levels[0], 2);
  EXPECT_EQ(left[0], 3);
  fs::remove_all(dir);
}

TEST(PlayLoopRun, StarsInTheSaveBringTheBlackBombAndItsLevelIsPlayedNext) {
  const fs::path dir = fs::temp_directory_path() / ("td_unlock_" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  {
    // Past the first levels with 130 stars (black opens at 120): levels 0 to 2 won, so the next
    // level for a slot is the test country's fourth, which opens with black bombs.
    SaveStore store((dir / "save.db").string());
    store.SaveInt("cur_lvl_number", 3);
    store.SaveInt("stars", 130);
    std::vector<int32_t> done(30 * 256, 0);
    for (int level = 0; level < 3; ++level) done[static_cast<size_t>(level)] = 1;
    store.SaveGrid("lvls_done", 30, 256, done);
  }
  ASSERT_EQ(RunGame("--autoplay 1 --seed 7 --data-dir " + dir.string() + " --report " + (dir / "r1.json").string()), 0);
  const nlohmann::json first = ReadJson(dir / "r1.json");
  ASSERT_TRUE(first.is_object());
  // The bomb is announced and taken at the menu, before the round; the offices follow.
  const nlohmann::json& unlocks = first["unlocks"];
  ASSERT_GE(unlocks.size(), 2u);
  EXPECT_EQ(unlocks[0], (nlohmann::json{{"event", "announced"}, {"feature", "bomb"}, {"id", 1}, {"after_rounds", 0}}));
  EXPECT_EQ(unlocks[1], (nlohmann::json{{"event", "taken"}, {"feature", "bomb"}, {"id", 1}, {"after_rounds", 0}}));
  ASSERT_EQ(first["rounds"].size(), 1u);
  const nlohmann::json& round = first["rounds"][0];
  ASSERT_EQ(round["grade"], "won") << round.dump();
  int32_t bombs[5] = {};
  SaveStore((dir / "save.db").string()).LoadArray("unlock_bombs", bombs);
  EXPECT_EQ(bombs[1], 1);
  const int slot = round["slot"];
  EXPECT_EQ(ReadSave(dir).slot, (slot + 1) % 3) << "a win moves on to the next slot";
  {
    // The won slot's next level is the black one; the player steps back to that slot.
    SaveStore store((dir / "save.db").string());
    int32_t ids[30 * 3] = {};
    store.LoadGrid("cur_lvl_ids", 30, 3, ids);
    EXPECT_EQ(ids[slot], 3);
    int32_t slots[30] = {};
    store.LoadArray("cur_stack_id", slots);
    slots[0] = slot;
    store.SaveArray("cur_stack_id", slots);
  }
  ASSERT_EQ(RunGame("--autoplay 1 --seed 7 --data-dir " + dir.string() + " --report " + (dir / "r2.json").string()), 0);
  const nlohmann::json second = ReadJson(dir / "r2.json");
  ASSERT_EQ(second["rounds"].size(), 1u);
  EXPECT_EQ(second["rounds"][0]["level"], 3);
  EXPECT_EQ(second["rounds"][0]["country"], 0);
  const nlohmann::json& kinds = second["rounds"][0]["bomb_kinds_thrown"];
  EXPECT_NE(std::find(kinds.begin(), kinds.end(), "black"), kinds.end()) << kinds.dump();
}

TEST(PlayLoopRun, AKeyOnlyScriptedRoundWinsLevelZero) {
  const fs::path dir = fs::temp_directory_path() / ("td_keys_" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  WriteKeyOnlyRound((dir / "keys.txt").string());
  ASSERT_EQ(RunGame("--frames " + std::to_string(kKeyOnlyRoundFrames) + " --offline --data-dir " + dir.string() +
                    " --input " + (dir / "keys.txt").string() + " --report " + (dir / "r.json").string()),
            0);
  const nlohmann::json report = ReadJson(dir / "r.json");
  ASSERT_TRUE(report.is_object());
  ASSERT_EQ(report["rounds"].size(), 1u) << "the round's results were continued from with Enter";
  const nlohmann::json& round = report["rounds"][0];
  EXPECT_EQ(round["level"], 0);
  EXPECT_EQ(round["grade"], "won");
  EXPECT_EQ(round["bombs_thrown"], 4);
  const Saved saved = ReadSave(dir);
  EXPECT_EQ(saved.levelNumber, 1);
  EXPECT_GT(saved.coins, 0);
  fs::remove_all(dir);
}

}  // namespace
}  // namespace td::test
