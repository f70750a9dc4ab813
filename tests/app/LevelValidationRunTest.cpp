// --validate-levels on the real binary and content built from the test recipes by the real
// content builder: country 0's levels carry plenty of bombs and pass; country 1's last level
// is a wide factory with one generic bomb, which no throw can bring down far enough, and the
// run fails naming it. One seed gives the same figures twice.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <string>

#include "app/LevelValidator.h"
#include "content_builder/ContentBuilder.h"
#include "support/TempDir.h"

namespace td {
namespace {

namespace fs = std::filesystem;

class ValidatedContent {
 public:
  ValidatedContent() {
    fs::copy(TD_RECIPES, recipes_.path(), fs::copy_options::recursive);
    for (const char* name : {"test/country00.json", "test/country01.json"}) {
      Edit(name, [](nlohmann::json& country) {
        for (nlohmann::json& level : country["levels"]) level["bombs"] = {{{"kind", "gen"}, {"count", 8}}};
      });
    }
    Edit("test/country01.json", [](nlohmann::json& country) {
      country["levels"].back() = {
          {"archetype", "factory"}, {"pieces", 80}, {"bombs", {{{"kind", "gen"}, {"count", 1}}}}};
    });
    ContentBuilder::Build({recipes_.path(), out_.path(), true});
  }
  const std::string& path() const { return out_.path(); }

 private:
  template <class Change>
  void Edit(const std::string& name, Change change) {
    const std::string file = recipes_.File(name);
    std::ifstream in(file);
    nlohmann::json document = nlohmann::json::parse(in);
    change(document);
    std::ofstream(file, std::ios::trunc) << document.dump(2);
  }
  TempDir recipes_, out_;
};

struct Validation {
  int status = -1;
  nlohmann::json report;
  std::string errors;
};

Validation Validate(const std::string& content, const std::string& flags) {
  TempDir dir;
  // Its games play in a directory of their own under TMPDIR, kept when a level fails: here it
  // goes with the test's.
  const std::string command = "TMPDIR=" + dir.path() + " " + std::string(TD_GAME_BINARY) +
                              " --validate-levels --content " + content + " --report " + dir.File("v.json") + " " +
                              flags + " 2>" + dir.File("stderr.txt");
  const int status = std::system(command.c_str());
  Validation result;
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  std::ifstream report(dir.File("v.json"));
  result.report = report ? nlohmann::json::parse(report, nullptr, false) : nlohmann::json();
  std::ifstream errors(dir.File("stderr.txt"));
  result.errors.assign(std::istreambuf_iterator<char>(errors), std::istreambuf_iterator<char>());
  return result;
}

TEST(LevelValidation, WinnableLevelsPassAndTheirFiguresRepeatForOneSeed) {
  const ValidatedContent content;
  // The bot brings the water tower down about five times in six; the seed is one whose tries
  // all win, so the run passes and the repeat has figures to compare.
  const Validation first = Validate(content.path(), "--countries 0 --tries 2 --seed 13");
  ASSERT_EQ(first.status, 0) << first.errors;
  ASSERT_TRUE(first.report.is_object());
  const nlohmann::json& levels = first.report["levels"];
  ASSERT_EQ(levels.size(), 4u);
  for (const nlohmann::json& level : levels) {
    EXPECT_EQ(level["country"], 0);
    EXPECT_EQ(level["wins"], 2) << level.dump();
    EXPECT_TRUE(level["pass"].get<bool>()) << level.dump();
    EXPECT_TRUE(level["framed"].get<bool>()) << level.dump();
    EXPECT_EQ(level["bomb_kinds_thrown"], nlohmann::json::array({"gen"}));
    EXPECT_GT(level["frames"].get<int>(), 0);
  }
  EXPECT_EQ(first.report["summary"]["passing"], 4);

  const Validation again = Validate(content.path(), "--countries 0 --tries 2 --seed 13");
  ASSERT_TRUE(again.report.is_object());
  for (size_t i = 0; i < levels.size(); ++i) {
    for (const char* key : {"wins", "best_progress", "median_progress", "bombs_used", "frames", "dust_breaks"}) {
      EXPECT_EQ(again.report["levels"][i][key], levels[i][key]) << "level " << i << ", " << key;
    }
  }
}

TEST(LevelValidation, ALevelWithTooFewBombsFailsTheRunByName) {
  const ValidatedContent content;
  const Validation run = Validate(content.path(), "--countries 1 --tries 2 --seed 11");
  EXPECT_EQ(run.status, 1) << run.errors;
  EXPECT_NE(run.errors.find("level 1:2 fails: won 0 of 2 (needs 2)"), std::string::npos) << run.errors;
  EXPECT_NE(run.errors.find("the games' logs are kept in "), std::string::npos) << run.errors;
  ASSERT_TRUE(run.report.is_object());
  EXPECT_EQ(run.report["summary"]["failing"], nlohmann::json::array({"1:2"}));
  const nlohmann::json& factory = run.report["levels"][2];
  EXPECT_FALSE(factory["pass"].get<bool>());
  EXPECT_EQ(factory["bombs_used"], 1);
  EXPECT_LT(factory["best_progress"].get<double>(), 100.0);
}

TEST(LevelValidation, NoLevelToValidateIsAUsageError) {
  const ValidatedContent content;
  EXPECT_EQ(Validate(content.path(), "--countries 7").status, 2);
}

TEST(LevelValidation, TheWinsALevelNeedsFallFromFourInFiveToTwoInFive) {
  struct Case {
    int tries, difficulty, wins;
  };
  for (const Case& c : {Case{5, 0, 4}, Case{5, 9, 2}, Case{5, 5, 3}, Case{3, 0, 3}, Case{2, 0, 2}, Case{1, 9, 1},
                        Case{10, 9, 4}, Case{5, 12, 2}}) {
    EXPECT_EQ(WinsNeeded(c.tries, c.difficulty), c.wins) << c.tries << " tries at " << c.difficulty;
  }
}

}  // namespace
}  // namespace td
