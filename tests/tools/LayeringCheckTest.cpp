// scripts/check-layering on small fixture trees: it passes a tree whose includes run down the
// layers, and fails, naming the file, on one include that runs up, on two folders including
// each other, and on an engine header in game code.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "support/TempDir.h"

namespace td {
namespace {

namespace fs = std::filesystem;

struct Tree {
  TempDir dir;
  Tree() {
    Write("src/CMakeLists.txt", "set(TD_GAME_LAYERS core round ui flow)\n");
    Write("src/platform/scene/Node.h", "#pragma once\n");
    Write("src/core/GameData.h", "#pragma once\n#include \"platform/scene/Node.h\"\n");
    Write("src/round/Round.cpp", "#include \"core/GameData.h\"\n");
    Write("src/ui/Menu.cpp", "#include \"round/Round.h\"\n#include \"core/GameData.h\"\n");
  }
  void Write(const std::string& file, const std::string& text) {
    const fs::path path = fs::path(dir.path()) / file;
    fs::create_directories(path.parent_path());
    std::ofstream(path) << text;
  }
  /// The script's exit status and what it printed.
  int Check(std::string& output) {
    const std::string log = dir.File("out.txt");
    const int status = std::system((std::string(TD_CHECK_LAYERING) + " " + dir.path() + " >" + log + " 2>&1").c_str());
    std::ifstream in(log);
    output.assign(std::istreambuf_iterator<char>(in), {});
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
};

TEST(LayeringCheck, DownwardIncludesPassAndAnUpwardOneFailsNamingIt) {
  std::string output;
  {
    Tree tree;
    EXPECT_EQ(tree.Check(output), 0) << output;
  }
  const struct {
    const char* name;
    const char* file;
    const char* text;
    const char* named;
  } faults[] = {
      {"a lower folder includes a higher one", "src/core/Currency.cpp", "#include \"ui/Hud.h\"\n",
       "core/Currency.cpp:1 includes ui/"},
      {"two folders include each other", "src/round/Round.h", "#include \"ui/Menu.h\"\n",
       "round/Round.h:1 includes ui/"},
      {"the platform includes the game", "src/platform/scene/Scene.cpp", "#include \"core/GameData.h\"\n",
       "platform/scene/Scene.cpp:1 includes core/"},
      {"game code includes an engine", "src/round/Physics.cpp", "#include <btBulletDynamicsCommon.h>\n",
       "engine headers included from game logic"},
  };
  for (const auto& fault : faults) {
    SCOPED_TRACE(fault.name);
    Tree tree;
    tree.Write(fault.file, fault.text);
    EXPECT_EQ(tree.Check(output), 1) << output;
    EXPECT_NE(output.find(fault.named), std::string::npos) << output;
  }
}

}  // namespace
}  // namespace td
