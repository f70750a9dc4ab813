// Runs the real game binary in a window (under xvfb-run in CI) and checks its screenshot. Each
// run has data directories of its own, so two suites at once never meet in one (a second game
// on a data directory is refused).
#include <gtest/gtest.h>
#include <stb/stb_image.h>
#include <sys/wait.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/storage/SaveStore.h"
#include "support/TempDir.h"

namespace td {
namespace {

std::string GameCommand(const std::string& args) { return std::string(TD_GAME_BINARY) + " " + args; }

TEST(GameBinary, HeadlessRunExitsCleanlyAndBadFlagsExitTwo) {
  const TempDir temp;
  const auto dir = std::filesystem::path(temp.path()) / "data";
  EXPECT_EQ(std::system(GameCommand("--headless --frames 30 --data-dir " + dir.string()).c_str()), 0);
  EXPECT_TRUE(std::filesystem::exists(dir / "tumbledown.log"));
  const int status = std::system(GameCommand("--frames nope 2>/dev/null").c_str());
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 2);
  EXPECT_EQ(std::system(GameCommand("--version >/dev/null").c_str()), 0);
}

TEST(GameBinary, UnusableDataDirectoryIsAnError) {
  const TempDir temp;
  const auto file = std::filesystem::path(temp.File("not-a-dir"));
  {
    std::FILE* f = std::fopen(file.c_str(), "w");
    std::fclose(f);
  }
  const int status =
      std::system(GameCommand("--headless --frames 1 --data-dir " + file.string() + " 2>/dev/null").c_str());
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 1);
}

TEST(GameBinary, WindowedRunSavesAScreenshotOfTheWindow) {
  if (std::getenv("DISPLAY") == nullptr) GTEST_SKIP() << "needs a display (run under xvfb-run)";
  const TempDir temp;
  const auto dir = std::filesystem::path(temp.path());
  const auto shot = dir / "shot.png";
  ASSERT_EQ(std::system(
                GameCommand("--frames 10 --size 270x480 --data-dir " + dir.string() + " --screenshot " + shot.string())
                    .c_str()),
            0);
  int w = 0, h = 0, channels = 0;
  unsigned char* pixels = stbi_load(shot.c_str(), &w, &h, &channels, 4);
  ASSERT_NE(pixels, nullptr);
  EXPECT_EQ(w, 270);
  EXPECT_EQ(h, 480);
  // Something was drawn: the picture is not the black of an empty buffer.
  long sum = 0;
  for (int i = 0; i < w * h * 4; i += 4) sum += pixels[i] + pixels[i + 1] + pixels[i + 2];
  stbi_image_free(pixels);
  EXPECT_GT(sum / (w * h), 60);
}

TEST(GameBinary, TheSkinsUpgradesAndOfficeScenesShowTheirScreensLitAndSaveNothing) {
  if (std::getenv("DISPLAY") == nullptr) GTEST_SKIP() << "needs a display (run under xvfb-run)";
  struct Scene {
    const char* name;
    double brightness;  ///< the least mean brightness: the skins screen is a dark card of bright tiles
  };
  for (const Scene& check : {Scene{"upgrades", 60.0}, Scene{"office", 60.0}, Scene{"skins", 35.0}}) {
    const char* scene = check.name;
    const TempDir temp;
    const auto dir = std::filesystem::path(temp.path());
    {
      SaveStore store((dir / "save.db").string());
      store.SaveInt("cur_lvl_number", 3);
      const int32_t wrenches[5] = {5, 0, 0, 0, 0};
      store.SaveArray("wrenches", wrenches);
      int32_t opened[16] = {1}, furnished[16] = {3};
      store.SaveArray("unlock_offices", opened);
      store.SaveArray("upgrade_offices", furnished);
    }
    const auto shot = dir / "shot.png";
    ASSERT_EQ(std::system(GameCommand("--frames 120 --size 270x480 --offline --scene " + std::string(scene) +
                                      " --data-dir " + dir.string() + " --screenshot " + shot.string() + " 2>/dev/null")
                              .c_str()),
              0)
        << scene;
    int w = 0, h = 0, channels = 0;
    unsigned char* pixels = stbi_load(shot.c_str(), &w, &h, &channels, 4);
    ASSERT_NE(pixels, nullptr) << scene;
    // Lit and with something on it: bright enough on average, and far from one flat colour.
    double sum = 0.0, squares = 0.0;
    for (int i = 0; i < w * h * 4; i += 4) {
      const double luma = 0.299 * pixels[i] + 0.587 * pixels[i + 1] + 0.114 * pixels[i + 2];
      sum += luma;
      squares += luma * luma;
    }
    stbi_image_free(pixels);
    const double mean = sum / (w * h);
    EXPECT_GT(mean, check.brightness) << scene;
    EXPECT_GT(std::sqrt(squares / (w * h) - mean * mean), 25.0) << scene;
    // A check scene never writes the player's save (a quit would have saved every value).
    SaveStore after((dir / "save.db").string());
    EXPECT_EQ(after.LoadFloat("volume_music", -1.0f), -1.0f) << scene;
    EXPECT_EQ(after.LoadInt("cur_lvl_number", -1), 3) << scene;
  }
}

}  // namespace
}  // namespace td
