// The "level:C:L" start scene in the real game binary (under xvfb-run in CI): a level built as
// the game builds it stands in the middle of its country's scenery, sky above, ground below.
#include <gtest/gtest.h>
#include <stb/stb_image.h>
#include <sys/wait.h>

#include <cstdlib>
#include <glm/geometric.hpp>
#include <glm/vec3.hpp>
#include <string>

#include "support/TempDir.h"

namespace td {
namespace {

TEST(LevelScene, TheGameShowsALevelStandingInItsScenery) {
  if (std::getenv("DISPLAY") == nullptr) GTEST_SKIP() << "needs a display (run under xvfb-run)";
  TempDir dir;
  const std::string shot = dir.File("lvl.png");
  // The system's GL and D-Bus libraries leak a little at exit; that is not the game's to fix.
  const std::string command = std::string("ASAN_OPTIONS=detect_leaks=0 ") + TD_GAME_BINARY +
                              " --scene level:0:0 --frames 60 --content " + TD_FULL_CONTENT + " --data-dir " +
                              dir.path() + " --screenshot " + shot + " >/dev/null 2>&1";
  const int status = std::system(command.c_str());
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  int w = 0, h = 0, n = 0;
  unsigned char* pixels = stbi_load(shot.c_str(), &w, &h, &n, 3);
  ASSERT_NE(pixels, nullptr);
  // The top rows are sky, the middle is the building: their colours differ clearly.
  auto at = [&](int x, int y) {
    return glm::ivec3(pixels[(y * w + x) * 3], pixels[(y * w + x) * 3 + 1], pixels[(y * w + x) * 3 + 2]);
  };
  const glm::ivec3 sky = at(w / 2, 5), middle = at(w / 2, h / 2), bottom = at(w / 2, h - 5);
  stbi_image_free(pixels);
  EXPECT_GT(glm::length(glm::vec3(sky - middle)), 40.0f) << "a building stands in the middle of the view";
  EXPECT_GT(glm::length(glm::vec3(sky - bottom)), 40.0f) << "the ground fills the bottom";
}

}  // namespace
}  // namespace td
