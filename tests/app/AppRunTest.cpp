// Runs the game binary: the test scene's screenshot through the render-target read-back,
// a headless run of the same scene, and a scripted round with thrown bombs.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

#include "platform/render/Image.h"

namespace td {
namespace {

namespace fs = std::filesystem;

int RunGame(const std::string& arguments) {
  const char* display = std::getenv("DISPLAY");
  const std::string driver = display == nullptr || *display == '\0' ? "SDL_VIDEODRIVER=offscreen " : "";
  const int status = std::system((driver + TD_GAME_BINARY + " " + arguments + " 2>/dev/null").c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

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
