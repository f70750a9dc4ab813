// A record's settings come back in the replay as the recorded run had them: the seed, the
// scene and its scripts, and whether the settings judged the frame rate (a windowed run a person
// plays lowers its quality by the recorded steps; its headless replay must judge them too).
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "app/GameRun.h"
#include "app/Replay.h"
#include "support/TempDir.h"

namespace td {
namespace {

Options Parsed(const std::vector<std::string>& args) {
  ParseResult parsed = ParseCommandLine(args);
  EXPECT_TRUE(parsed.options) << parsed.error;
  return parsed.options.value_or(Options{});
}

TEST(Replay, TheRecordedSettingsComeBackInTheReplayHoweverItRuns) {
  TempDir dir;
  const std::string script = dir.File("touches.txt");
  std::ofstream(script) << "10 down 100 200\n12 up 100 200\n";
  struct Case {
    const char* name;
    std::vector<std::string> recorded;
    bool frameRateCheck;
  };
  const Case cases[] = {
      {"a person in a window, in German at midnight",
       {"--seed", "7", "--language", "de", "--weather", "midnight"},
       true},
      {"the bot", {"--seed", "8", "--autoplay", "2"}, false},
      {"headless", {"--headless", "--seed", "9"}, false},
      {"a round scene with its scripts",
       {"--seed", "5", "--scene", "round:0:1", "--throw", "rocket:1,2.5,-3", "--explode", "0,20,0:30:60", "--detonate",
        "--input", script},
       false},
  };
  for (const Case& c : cases) {
    const Options recorded = Parsed(c.recorded);
    ASSERT_EQ(FrameRateCheckFor(recorded), c.frameRateCheck) << c.name;
    std::string error;
    const std::string path = dir.File("run.tdr");
    {
      auto tape = RunTape::Record(path, RecordStart(recorded, dir.path(), 42, 540, 960, {}), error);
      ASSERT_NE(tape, nullptr) << error;
      ASSERT_TRUE(tape->Finish({})) << c.name;
    }
    const auto tape = RunTape::Play(path, error);
    ASSERT_NE(tape, nullptr) << c.name << ": " << error;
    EXPECT_EQ(RecordedFrameRateCheck(*tape), c.frameRateCheck) << c.name;

    // Replayed headless, into a directory of its own.
    Options commandLine = Parsed({"--headless", "--replay", path});
    commandLine.dataDir = dir.File(std::string("replay-") + c.recorded[1]);
    const std::optional<ReplayPlan> plan = PrepareReplay(*tape, commandLine, 42, error);
    ASSERT_TRUE(plan) << c.name << ": " << error;
    const Options& replayed = plan->options;
    EXPECT_EQ(replayed.seed, recorded.seed) << c.name;
    EXPECT_TRUE(replayed.headless) << c.name;
    EXPECT_EQ(replayed.autoplayRounds, 0) << c.name << ": the touches are on the tape";
    EXPECT_EQ(replayed.scene, recorded.scene) << c.name;
    EXPECT_EQ(replayed.detonate, recorded.detonate) << c.name;
    EXPECT_EQ(replayed.language, recorded.language) << c.name;
    EXPECT_EQ(replayed.weather, recorded.weather) << c.name;
    ASSERT_EQ(replayed.throws.size(), recorded.throws.size()) << c.name;
    for (size_t i = 0; i < recorded.throws.size(); ++i) {
      EXPECT_EQ(replayed.throws[i].kind, recorded.throws[i].kind) << c.name;
      EXPECT_EQ(replayed.throws[i].z, recorded.throws[i].z) << c.name;
    }
    ASSERT_EQ(replayed.explosions.size(), recorded.explosions.size()) << c.name;
    EXPECT_EQ(replayed.inputScript.empty(), recorded.inputScript.empty()) << c.name;
    // Another content hash is refused, naming both.
    EXPECT_FALSE(PrepareReplay(*tape, commandLine, 43, error)) << c.name;
    EXPECT_NE(error.find("other content"), std::string::npos) << error;
  }
}

}  // namespace
}  // namespace td
