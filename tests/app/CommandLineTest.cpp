#include <gtest/gtest.h>

#include "app/CommandLine.h"

namespace td {
namespace {

TEST(CommandLine, DefaultsAndValues) {
  const ParseResult none = ParseCommandLine({});
  ASSERT_TRUE(none.options);
  EXPECT_EQ(none.options->width, 540);
  EXPECT_EQ(none.options->height, 960);
  EXPECT_EQ(none.options->frames, -1);
  EXPECT_FALSE(none.options->headless);

  const ParseResult full = ParseCommandLine({"--fullscreen", "--size", "720x1280", "--data-dir", "/tmp/d",
                                             "--headless", "--frames", "600", "--seed", "99", "--screenshot",
                                             "a.png", "--autoplay", "5", "--report", "r.json", "--scene",
                                             "round:0:12"});
  ASSERT_TRUE(full.options) << full.error;
  const Options& o = *full.options;
  EXPECT_EQ(o.windowMode, WindowMode::fullscreen);
  EXPECT_EQ(o.width, 720);
  EXPECT_EQ(o.height, 1280);
  EXPECT_EQ(o.dataDir, "/tmp/d");
  EXPECT_TRUE(o.headless);
  EXPECT_EQ(o.frames, 600);
  EXPECT_EQ(o.seed, 99u);
  EXPECT_EQ(o.screenshot, "a.png");
  EXPECT_EQ(o.autoplayRounds, 5);
  EXPECT_EQ(o.report, "r.json");
  EXPECT_EQ(o.scene, "round:0:12");
}

TEST(CommandLine, UsageErrorsNameTheFlagAndValue) {
  struct Case {
    std::vector<std::string> args;
    const char* message;
  };
  const Case cases[] = {
      {{"--bogus"}, "unknown flag '--bogus'"},
      {{"--frames"}, "--frames needs a number"},
      {{"--frames", "ten"}, "--frames: bad value 'ten'"},
      {{"--frames", "-5"}, "--frames: bad value '-5'"},
      {{"--frames", "12x"}, "--frames: bad value '12x'"},
      {{"--size", "540"}, "--size: bad value '540'"},
      {{"--size", "0x960"}, "--size: bad value '0x960'"},
      {{"--size", "540x960x3"}, "--size: bad value '540x960x3'"},
      {{"--seed", "abc"}, "--seed: bad value 'abc'"},
      {{"--autoplay", "0"}, "--autoplay: bad value '0'"},
      {{"--scene", "round:0"}, "--scene: bad value 'round:0'"},
      {{"--scene", "level:a:1"}, "--scene: bad value 'level:a:1'"},
      {{"--data-dir"}, "--data-dir needs a directory"},
      {{"--headless", "--screenshot"}, "--screenshot needs a file name"},
  };
  for (const Case& c : cases) {
    const ParseResult result = ParseCommandLine(c.args);
    EXPECT_FALSE(result.options) << c.message;
    EXPECT_NE(result.error.find(c.message), std::string::npos) << "got: " << result.error;
  }
}

}  // namespace
}  // namespace td
