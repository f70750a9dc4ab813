// The real game binary played by its bot, headless, on the test content: three rounds from
// the menu and back, a report of each, and a restart on the same data directory that carries
// on from the saved level number, coins and slots; wrenches in the save buy bomb levels on the
// upgrades screen, which the next round's bombs carry.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

#include "core/StaticValues.h"
#include "platform/storage/PreferenceStore.h"
#include "platform/storage/SaveStore.h"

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
  EXPECT_EQ(ReadSave(dir).coins, coins + next["coins"].get<int>());
  fs::remove_all(dir);
}

TEST(PlayLoopRun, ReplayedTouchesOpenTheSettingsAndTheChoiceIsKept) {
  const fs::path dir = fs::temp_directory_path() / ("td_settings_" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  ASSERT_EQ(RunGame("--autoplay 1 --data-dir " + dir.string()), 0);  // past the first level: the menu shows
  // At 540 x 960: the menu's settings button, then the vibration switch on the settings card.
  const fs::path taps = dir / "taps.txt";
  std::ofstream(taps) << "120 down 465 490\n122 up 465 490\n180 down 395 473\n182 up 395 473\n";
  ASSERT_EQ(RunGame("--input " + taps.string() + " --frames 240 --data-dir " + dir.string()), 0);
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

}  // namespace
}  // namespace td::test
