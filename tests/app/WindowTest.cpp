// Runs the real game binary in a window (under xvfb-run in CI) and checks its screenshot.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include <stb/stb_image.h>
#include <sys/wait.h>

namespace td {
namespace {

std::string GameCommand(const std::string& args) {
  return std::string(TD_GAME_BINARY) + " " + args;
}

TEST(GameBinary, HeadlessRunExitsCleanlyAndBadFlagsExitTwo) {
  const auto dir = std::filesystem::temp_directory_path() / "td-app-headless";
  std::filesystem::remove_all(dir);
  EXPECT_EQ(std::system(GameCommand("--headless --frames 30 --data-dir " + dir.string()).c_str()), 0);
  EXPECT_TRUE(std::filesystem::exists(dir / "tumbledown.log"));
  const int status = std::system(GameCommand("--frames nope 2>/dev/null").c_str());
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 2);
  EXPECT_EQ(std::system(GameCommand("--version >/dev/null").c_str()), 0);
}

TEST(GameBinary, UnusableDataDirectoryIsAnError) {
  const auto file = std::filesystem::temp_directory_path() / "td-app-not-a-dir";
  { std::FILE* f = std::fopen(file.c_str(), "w"); std::fclose(f); }
  const int status = std::system(GameCommand("--headless --frames 1 --data-dir " + file.string() + " 2>/dev/null").c_str());
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 1);
}

TEST(GameBinary, WindowedRunSavesAScreenshotOfTheWindow) {
  if (std::getenv("DISPLAY") == nullptr) GTEST_SKIP() << "needs a display (run under xvfb-run)";
  const auto dir = std::filesystem::temp_directory_path() / "td-app-window";
  std::filesystem::create_directories(dir);
  const auto shot = dir / "shot.png";
  std::filesystem::remove(shot);
  ASSERT_EQ(std::system(GameCommand("--frames 10 --size 270x480 --data-dir " + dir.string() + " --screenshot " +
                            shot.string()).c_str()), 0);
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

}  // namespace
}  // namespace td
