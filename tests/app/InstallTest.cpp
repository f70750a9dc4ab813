// make install's tree: the game, its content, icon, desktop entry and AppStream metadata under
// a prefix; the desktop tools accept the entry and the metadata; the installed game starts from
// another folder and finds its content under the prefix.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "support/TempDir.h"

namespace td {
namespace {

namespace fs = std::filesystem;

int Shell(const std::string& command) {
  const int status = std::system(command.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(Install, TheTreeIsCompleteValidAndTheInstalledGameRuns) {
  TempDir prefix;
  ASSERT_EQ(Shell("cmake --install " + std::string(TD_BUILD_DIR) + " --prefix " + prefix.path() + " >/dev/null"), 0);
  const fs::path root = prefix.path();
  const fs::path desktop = root / "share/applications/io.github.tumbledown.Tumbledown.desktop";
  const fs::path metainfo = root / "share/metainfo/io.github.tumbledown.Tumbledown.metainfo.xml";
  EXPECT_TRUE(fs::exists(root / "bin/tumbledown"));
  EXPECT_TRUE(fs::exists(root / "share/tumbledown/content/Levels/cntr00/lvl0.tdr"));
  EXPECT_TRUE(fs::exists(root / "share/tumbledown/content/ui/screens/MenuMain.json"));
  EXPECT_TRUE(fs::exists(root / "share/icons/hicolor/256x256/apps/io.github.tumbledown.Tumbledown.png"));
  EXPECT_FALSE(fs::exists(root / "share/tumbledown/content/.stamp"));
  EXPECT_EQ(Shell("desktop-file-validate " + desktop.string()), 0);
  EXPECT_EQ(Shell("appstreamcli validate --no-net " + metainfo.string() + " >/dev/null"), 0);

  TempDir elsewhere;
  EXPECT_EQ(Shell("cd " + elsewhere.path() + " && " + (root / "bin/tumbledown").string() +
                  " --headless --frames 60 --data-dir " + elsewhere.File("data") + " 2>/dev/null"),
            0);
}

}  // namespace
}  // namespace td
