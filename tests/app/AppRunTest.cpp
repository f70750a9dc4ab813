// Runs the game binary: the test scene's screenshot through the render-target read-back,
// a headless run of the same scene, and a scripted round with thrown bombs.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

#include "platform/render/Image.h"
#include "platform/storage/SaveStore.h"
#include "support/GameProcess.h"

namespace td {
namespace {

namespace fs = std::filesystem;

int RunGame(const std::string& arguments) { return test::RunGameBinary(TD_GAME_BINARY, arguments); }

class AppRunTest : public testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("td_app_run_" + std::to_string(::getpid()));
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }
  fs::path dir_;
};

TEST_F(AppRunTest, TestSceneScreenshotShowsTheTowerUnderTheSky) {
  const fs::path shot = dir_ / "shot.png";
  ASSERT_EQ(
      RunGame("--scene test --frames 5 --size 270x480 --data-dir " + dir_.string() + " --screenshot " + shot.string()),
      0);
  const auto image = Image::Load(shot.string());
  ASSERT_TRUE(image.has_value());
  EXPECT_EQ(image->width, 270);
  EXPECT_EQ(image->height, 480);
  const Color32 sky = image->Pixel(135, 470);    // top middle
  const Color32 tower = image->Pixel(135, 240);  // middle: the tower
  const Color32 ground = image->Pixel(20, 20);   // bottom-left: grass
  EXPECT_GT(sky.b, sky.r + 20);
  EXPECT_GT(tower.r, tower.g + 40);
  EXPECT_GT(ground.g, ground.r + 30);
}

TEST_F(AppRunTest, HeadlessRunOfTheTestSceneEndsCleanly) {
  EXPECT_EQ(RunGame("--headless --scene test --frames 600 --data-dir " + dir_.string()), 0);
  EXPECT_EQ(RunGame("--scene nowhere --headless"), 2);  // a usage error
}

TEST_F(AppRunTest, ThrownBombsDetonatedOnLevelZeroBreakPartOfIt) {
  const fs::path report = dir_ / "r.json";
  ASSERT_EQ(RunGame("--headless --scene round:0:0 --throw gen:0,10,0 --throw gen:0,25,0 --detonate --frames 900"
                    " --data-dir " +
                    dir_.string() + " --report " + report.string()),
            0);
  std::ifstream in(report);
  const nlohmann::json json = nlohmann::json::parse(in, nullptr, false);
  ASSERT_FALSE(json.is_discarded());
  const nlohmann::json& round = json.at("rounds").at(0);
  EXPECT_EQ(round.at("bombs_thrown").get<int>(), 2);
  EXPECT_EQ(round.at("bombs_exploded").get<int>(), 2);
  EXPECT_GT(round.at("pieces_broken").get<int>(), 0);
  EXPECT_GT(round.at("breaks_done").get<float>(), 0.0f);
  // A throw the level has no bomb for is skipped, not a failure.
  EXPECT_EQ(RunGame("--headless --scene round:0:0 --throw ball:0,10,0 --frames 300 --data-dir " + dir_.string()), 0);
  EXPECT_EQ(RunGame("--headless --scene round:0:0 --throw nuke:0,10,0"), 2);  // a usage error
}

}  // namespace
}  // namespace td

namespace td {
namespace {

// Touches replayed from a script take the player's path: a drag turns the view and throws
// nothing, each tap throws a generic bomb from the hands, and the bombs stick to the building
// (they wait, placed, for the detonator).
TEST(AppInputScript, ADragThenTapsThrowGenericBombsThatStickToTheBuilding) {
  const fs::path dir = fs::temp_directory_path() / ("td_app_input_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  const fs::path script = dir / "touches.txt";
  {
    std::ofstream out(script);
    out << "# drag to look, then three taps on the building\n"
           "150 down 200 500\n155 move 240 500\n160 move 280 500\n165 up 280 500\n"
           "200 down 270 520\n202 up 270 520\n"
           "240 down 250 480\n242 up 250 480\n"
           "280 down 290 560\n282 up 290 560\n";
  }
  const fs::path report = dir / "r.json";
  ASSERT_EQ(RunGame("--headless --scene round:0:0 --input " + script.string() + " --frames 420 --data-dir " +
                    dir.string() + " --report " + report.string()),
            0);
  std::ifstream in(report);
  const nlohmann::json json = nlohmann::json::parse(in, nullptr, false);
  ASSERT_FALSE(json.is_discarded());
  const nlohmann::json& round = json.at("rounds").at(0);
  EXPECT_EQ(round.at("bombs_thrown").get<int>(), 3) << "the drag throws nothing, each tap one bomb";
  EXPECT_EQ(round.at("bombs_placed").get<int>(), 3) << "every bomb stuck where it landed";
  EXPECT_EQ(round.at("pieces_broken").get<int>(), 0) << "nothing goes off before the detonator";
  fs::remove_all(dir);
}

}  // namespace
}  // namespace td

namespace td {
namespace {

std::string ReadAll(const fs::path& path) {
  std::ifstream in(path);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// A round check ends by itself once its round has finished and its results are in, on a copy
// of the progress: the player's save is not written.
TEST_F(AppRunTest, ARoundCheckEndsByItselfOnceItsResultsAreIn) {
  const fs::path report = dir_ / "r.json";
  ASSERT_EQ(RunGame("--headless --scene round:0:0 --throw gen:0,10,0 --detonate --report " + report.string() +
                    " --data-dir " + dir_.string()),
            0);
  std::ifstream in(report);
  const nlohmann::json json = nlohmann::json::parse(in, nullptr, false);
  ASSERT_FALSE(json.is_discarded());
  EXPECT_TRUE(json.at("rounds").at(0).at("finished").get<bool>());
  EXPECT_EQ(SaveStore((dir_ / "save.db").string()).LoadInt("cur_lvl_number", -1), -1)
      << "a check scene never writes the save";
}

TEST_F(AppRunTest, AnUnknownLevelOrCountryIsAUsageErrorNamingIt) {
  const struct {
    const char* scene;
    const char* says;
  } cases[] = {{"round:29:0", "there is no country 29"},
               {"round:0:999", "country 0 has no level 999"},
               {"level:31:2", "there is no country 31"}};
  for (const auto& c : cases) {
    const fs::path errors = dir_ / "errors.txt";
    const std::string command = std::string(TD_GAME_BINARY) + " --headless --scene " + c.scene + " --data-dir " +
                                dir_.string() + " 2>" + errors.string();
    const int status = std::system(command.c_str());
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 2) << c.scene;
    EXPECT_NE(ReadAll(errors).find(c.says), std::string::npos) << ReadAll(errors);
  }
}

// Scripted touches play the round as a player would: the round is not ended by the no-bombs
// timer while the script still has its taps to come. A missing script is a clear warning.
TEST_F(AppRunTest, AScriptedRoundRunsUntilItsLastTapAndAMissingScriptIsAWarning) {
  const fs::path script = dir_ / "late.txt";
  {
    std::ofstream out(script);
    out << "600 down 270 520\n602 up 270 520\n";  // ten seconds in, long after the old timer ended it
  }
  const fs::path report = dir_ / "r.json";
  ASSERT_EQ(RunGame("--headless --scene round:0:0 --input " + script.string() + " --frames 660 --data-dir " +
                    dir_.string() + " --report " + report.string()),
            0);
  std::ifstream in(report);
  const nlohmann::json json = nlohmann::json::parse(in, nullptr, false);
  ASSERT_FALSE(json.is_discarded());
  EXPECT_EQ(json.at("rounds").at(0).at("bombs_thrown").get<int>(), 1) << "the late tap still threw";

  const fs::path errors = dir_ / "errors.txt";
  for (const std::string scene : {"--scene round:0:0", "--scene test"}) {
    const std::string command = std::string(TD_GAME_BINARY) + " --headless " + scene + " --frames 5 --input " +
                                (dir_ / "missing.txt").string() + " --data-dir " + dir_.string() + " 2>" +
                                errors.string();
    const int status = std::system(command.c_str());
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << scene;
    EXPECT_NE(ReadAll(errors).find("--input"), std::string::npos) << scene << ": " << ReadAll(errors);
  }
}

}  // namespace
}  // namespace td
