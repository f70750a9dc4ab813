// Runs the game binary on `--scene ui` and checks its screenshot: the currency bar with the
// coin and gem icons at the top, the title, and the play button, over the test world.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "platform/render/Image.h"
#include "support/GameProcess.h"

namespace td::test {
namespace {

namespace fs = std::filesystem;

int RunGame(const std::string& arguments) { return RunGameBinary(TD_GAME_BINARY, arguments); }

struct Region {
  int x0, y0, x1, y1;  ///< pixels from the bottom-left, half-open
};

int Count(const Image& image, Region r, bool (*test)(Color32)) {
  int count = 0;
  for (int y = r.y0; y < r.y1; ++y) {
    for (int x = r.x0; x < r.x1; ++x) count += test(image.Pixel(x, y)) ? 1 : 0;
  }
  return count;
}

TEST(UIShowcaseRun, TheScreenshotShowsTheCurrencyBarWithCoinAndGemIcons) {
  const fs::path dir = fs::temp_directory_path() / ("td_ui_run_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  const fs::path shot = dir / "ui.png";
  ASSERT_EQ(
      RunGame("--scene ui --frames 20 --size 540x960 --data-dir " + dir.string() + " --screenshot " + shot.string()),
      0);
  const auto image = Image::Load(shot.string());
  fs::remove_all(dir);
  ASSERT_TRUE(image.has_value());
  ASSERT_EQ(image->width, 540);
  ASSERT_EQ(image->height, 960);
  // The bar: 500 x 75 pixels at the top, dark and translucent over the sky.
  const Region bar{20, 960 - 20 - 75, 520, 960 - 20};
  const Color32 barMiddle = image->Pixel(270, 960 - 57);
  EXPECT_LT(barMiddle.r, 110);
  EXPECT_LT(barMiddle.b, 130);
  // The coin's gold in the left third, the gem's blue in the middle third, both small and round.
  constexpr int kGemsFrom = 200, kStarsFrom = 360;
  const int coin = Count(*image, {bar.x0, bar.y0, kGemsFrom, bar.y1}, [](Color32 p) {
    return p.r > 200 && p.g > 120 && p.g < 215 && p.b < 70;  // deeper than the digits' pale yellow
  });
  const int gem =
      Count(*image, {kGemsFrom, bar.y0, kStarsFrom, bar.y1}, [](Color32 p) { return p.b > 180 && p.r < 90; });
  EXPECT_GT(coin, 200);
  EXPECT_GT(gem, 100);
  // The digits: "1 250" in pale yellow beside the coin, "35" in pale cyan beside the gem.
  EXPECT_GT(Count(*image, {bar.x0, bar.y0, kGemsFrom, bar.y1},
                  [](Color32 p) { return p.r > 230 && p.g > 200 && p.b > 70 && p.b < 160; }),
            300);
  EXPECT_GT(Count(*image, {kGemsFrom, bar.y0, kStarsFrom, bar.y1},
                  [](Color32 p) { return p.r > 110 && p.g > 200 && p.b > 230; }),
            200);
  // The play button: orange, in the lower part of the screen.
  const Color32 play = image->Pixel(150, 960 - 820);
  EXPECT_GT(play.r, 230);
  EXPECT_GT(play.g, 120);
  EXPECT_LT(play.b, 60);
}

TEST(UIShowcaseRun, AHeadlessRunKeepsTheScreensWithoutDrawing) {
  const fs::path dir = fs::temp_directory_path() / ("td_ui_headless_" + std::to_string(::getpid()));
  EXPECT_EQ(RunGame("--headless --scene ui --frames 240 --data-dir " + dir.string()), 0);
  fs::remove_all(dir);
}

}  // namespace
}  // namespace td::test
