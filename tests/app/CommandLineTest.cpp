/*
 * Checks how argument lists become an Options value or an error text, and how the language for a
 * run is chosen. Most tests pass a vector of strings to ParseCommandLine and read the ParseResult:
 * on success options is set and its fields are compared, on a usage error options is empty and
 * error holds the message. RunLanguage is tested apart from the parser, because it compares the
 * wanted code with the table files in a folder. The parser therefore judges just the form of a
 * language code, while RunLanguage decides whether the game can play in it.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "app/CommandLine.h"
#include "app/GameRun.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"

namespace td {
namespace {

TEST(CommandLine, DefaultsAndValues) {
  const ParseResult none = ParseCommandLine({});
  // An ASSERT, since the lines below dereference options and must not run when it is empty.
  ASSERT_TRUE(none.options);
  EXPECT_EQ(none.options->width, 540);
  EXPECT_EQ(none.options->height, 960);
  // The default is a negative number, which cannot be mistaken for a requested count: the error
  // table below has --frames -5 refused.
  EXPECT_EQ(none.options->frames, -1);
  EXPECT_FALSE(none.options->headless);

  // Flags without a value (--fullscreen, --headless) stand between flags that take one, so a
  // parser that consumed one argument too many or too few would shift the values after them and
  // fail the checks below.
  const ParseResult full = ParseCommandLine(
      {"--fullscreen", "--size",     "720x1280",     "--data-dir", "/tmp/d",     "--headless", "--frames", "600",
       "--seed",       "99",         "--screenshot", "a.png",      "--autoplay", "5",          "--report", "r.json",
       "--scene",      "round:0:12", "--audio-wave", "fx.wav",     "--language", "de"});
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
  EXPECT_EQ(o.audioWave, "fx.wav");
  // Read from the empty command line, to show that the recording is off unless asked for.
  EXPECT_TRUE(none.options->audioWave.empty());
  EXPECT_EQ(o.language, "de");
  EXPECT_TRUE(none.options->language.empty()) << "the saved choice, or the device's";
}

TEST(CommandLine, ARunLanguageIsOneTheGameShipsElseEnglishWithAWarning) {
  TempDir tables;
  // Each stream is a temporary that closes at the end of its statement, so the files exist before
  // RunLanguage looks. Two of the four must not count as languages: notes.txt has another
  // extension, and de_AT is not a plain two-letter code. The expected list is therefore "de, en".
  for (const char* name : {"en.json", "de.json", "notes.txt", "de_AT.json"}) std::ofstream(tables.File(name)) << "{}";
  const struct {
    const char* wanted;
    const char* plays;
    const char* warning;  // nullptr: none
  } cases[] = {
      {"", "", nullptr},
      {"de", "de", nullptr},
      {"en", "en", nullptr},
      {"fr", "en", "--language fr: the game has no such language (it has de, en); playing in English"},
      {"notes", "en", "(it has de, en)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.wanted);
    // A new capture for each case, so that the count of 0 or 1 warnings belongs to this language
    // alone.
    LogCapture log;
    EXPECT_EQ(RunLanguage(c.wanted, tables.path()), c.plays);
    EXPECT_EQ(log.Count(LogLevel::warning), c.warning != nullptr ? 1 : 0);
    if (c.warning != nullptr) {
      // A part of the message is enough: the "fr" case spells out nearly the whole line, the
      // "notes" case just the list of languages found.
      EXPECT_TRUE(log.Contains(c.warning));
    }
  }
  LogCapture log;
  // With no folder to read, even "de", which played above, falls back to English, and the warning
  // names the folder that was searched.
  EXPECT_EQ(RunLanguage("de", tables.File("missing")), "en");
  EXPECT_TRUE(log.Contains("(it has none in " + tables.File("missing") + ")"));
}

TEST(CommandLine, ExplosionsAreKeptInOrder) {
  // The form is x,y,z:radius:damage, so the first value gives the point (0, 20, -1.5), radius 30
  // and damage 60. The second shows that a damage of 0 is accepted, whereas the error table
  // refuses a radius of 0.
  const ParseResult parsed = ParseCommandLine({"--explode", "0,20,-1.5:30:60", "--explode", "4,5,6:0.5:0"});
  ASSERT_TRUE(parsed.options) << parsed.error;
  const auto& e = parsed.options->explosions;
  ASSERT_EQ(e.size(), 2u);
  EXPECT_EQ(e[0].x, 0.0f);
  EXPECT_EQ(e[0].y, 20.0f);
  EXPECT_EQ(e[0].z, -1.5f);
  EXPECT_EQ(e[0].radius, 30.0f);
  EXPECT_EQ(e[0].damage, 60.0f);
  EXPECT_EQ(e[1].radius, 0.5f);
  EXPECT_EQ(e[1].damage, 0.0f);
}

TEST(CommandLine, ThrowsAreKeptInOrderWithTheirKinds) {
  // --detonate sits between two throws to show that it neither ends the list nor changes its
  // order; it sets one flag for the run.
  const ParseResult parsed = ParseCommandLine(
      {"--throw", "gen:0,10,0", "--detonate", "--throw", "rocket:-2.5,25,4", "--throw", "bonus:1,2,3"});
  ASSERT_TRUE(parsed.options) << parsed.error;
  const auto& throws = parsed.options->throws;
  ASSERT_EQ(throws.size(), 3u);
  // The name becomes a number: gen is 0, rocket 4 and bonus 5. Other code uses these numbers, so a
  // change in the order of the kinds shows up here.
  EXPECT_EQ(throws[0].kind, 0);
  EXPECT_FLOAT_EQ(throws[0].y, 10.0f);
  EXPECT_EQ(throws[1].kind, 4);
  EXPECT_FLOAT_EQ(throws[1].x, -2.5f);
  EXPECT_FLOAT_EQ(throws[1].z, 4.0f);
  EXPECT_EQ(throws[2].kind, 5);
  EXPECT_TRUE(parsed.options->detonate);
  EXPECT_FALSE(ParseCommandLine({}).options->detonate);
  for (const char* name : {"gen", "black", "mul", "ball", "rocket", "bonus"})
    EXPECT_GE(BombKindByName(name), 0) << name;
}

TEST(CommandLine, InputScriptIsKept) {
  const ParseResult parsed = ParseCommandLine({"--scene", "round:0:0", "--input", "taps.txt"});
  ASSERT_TRUE(parsed.options) << parsed.error;
  EXPECT_EQ(parsed.options->inputScript, "taps.txt");
}

TEST(CommandLine, NetworkTimeIsOneServerOrNone) {
  // The port is optional in HOST[:PORT]; the text is kept whole, port included, and not split by
  // the parser.
  const ParseResult server = ParseCommandLine({"--headless", "--ntp", "127.0.0.1:4123"});
  ASSERT_TRUE(server.options) << server.error;
  EXPECT_EQ(server.options->ntpServer, "127.0.0.1:4123");
  EXPECT_FALSE(server.options->offline);
  const ParseResult offline = ParseCommandLine({"--offline"});
  ASSERT_TRUE(offline.options) << offline.error;
  EXPECT_TRUE(offline.options->offline);
  EXPECT_TRUE(offline.options->ntpServer.empty());
  // The usage text is searched for the literal spelling, so renaming a flag or its placeholder
  // means changing this list too.
  for (const char* flag : {"--ntp HOST[:PORT]", "--offline"}) {
    EXPECT_NE(std::string(UsageText()).find(flag), std::string::npos) << flag;
  }
}

TEST(CommandLine, LevelValidationTakesItsCountriesDifficultyAndTries) {
  // --report is needed here, as --validate-levels alone is an error. Difficulty 9 is the highest
  // value accepted, since 10 is refused below.
  const ParseResult parsed = ParseCommandLine({"--validate-levels", "--countries", "0,3", "--difficulty", "9",
                                               "--tries", "5", "--jobs", "2", "--report", "v.json"});
  ASSERT_TRUE(parsed.options) << parsed.error;
  EXPECT_TRUE(parsed.options->validateLevels);
  EXPECT_EQ(parsed.options->validateCountries, (std::vector<int>{0, 3}));
  EXPECT_EQ(parsed.options->validateDifficulty, 9);
  EXPECT_EQ(parsed.options->validateTries, 5);
  EXPECT_EQ(parsed.options->validateJobs, 2);
}

TEST(CommandLine, UsageErrorsNameTheFlagAndValue) {
  struct Case {
    std::vector<std::string> args;
    // A part of the expected error, not the whole text.
    const char* message;
  };
  // The cases cover missing values, malformed text, ranges and flags that clash. Numbers must use
  // up the whole argument, so "12x" fails instead of reading as 12. "99999999999" does not fit in
  // 32 bits and must be refused, not wrapped; 2147483647 does fit, yet lies above what --autoplay
  // allows. "-1" as a seed, "inf" and "nan" need refusing on purpose, because the standard C
  // conversions accept them.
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
      {{"--autoplay", "2147483647"}, "--autoplay: bad value '2147483647'"},
      {{"--autoplay", "99999999999"}, "--autoplay: bad value '99999999999'"},
      {{"--frames", "99999999999"}, "--frames: bad value '99999999999'"},
      {{"--seed", "-1"}, "--seed: bad value '-1'"},
      {{"--scene", "round:0"}, "--scene: bad value 'round:0'"},
      {{"--scene", "level:a:1"}, "--scene: bad value 'level:a:1'"},
      {{"--data-dir"}, "--data-dir needs a directory"},
      {{"--explode"}, "--explode needs a value"},
      {{"--throw"}, "--throw needs a value"},
      {{"--throw", "nuke:0,1,2"}, "--throw: bad value 'nuke:0,1,2'"},
      {{"--throw", "gen:0,1"}, "--throw: bad value 'gen:0,1'"},
      {{"--throw", "gen0,1,2"}, "--throw: bad value 'gen0,1,2'"},
      {{"--throw", "gen:0,1,2:3"}, "--throw: bad value 'gen:0,1,2:3'"},
      {{"--throw", "gen:0,inf,2"}, "--throw: bad value 'gen:0,inf,2'"},
      {{"--throw", "Gen:0,1,2"}, "--throw: bad value 'Gen:0,1,2'"},
      {{"--audio-wave"}, "--audio-wave needs a file name"},
      {{"--explode", "0,20,0:30"}, "--explode: bad value '0,20,0:30'"},
      {{"--explode", "0,20:30:60"}, "--explode: bad value '0,20:30:60'"},
      {{"--explode", "0,20,0:0:60"}, "--explode: bad value '0,20,0:0:60'"},
      {{"--explode", "0,20,0:30:-1"}, "--explode: bad value '0,20,0:30:-1'"},
      {{"--explode", "0,x,0:30:60"}, "--explode: bad value '0,x,0:30:60'"},
      {{"--explode", "0,20,0:30:60:1"}, "--explode: bad value '0,20,0:30:60:1'"},
      {{"--explode", "0,20,0:nan:60"}, "--explode: bad value '0,20,0:nan:60'"},
      {{"--headless", "--screenshot"}, "--screenshot needs a file name"},
      {{"--input"}, "--input needs a file name"},
      {{"--ntp"}, "--ntp needs a value HOST[:PORT]"},
      {{"--ntp", "host:0"}, "--ntp: bad value 'host:0'"},
      {{"--ntp", "a b"}, "--ntp: bad value 'a b'"},
      {{"--ntp", "pool.ntp.org", "--offline"}, "--offline and --ntp exclude each other"},
      {{"--validate-levels"}, "--validate-levels needs --report"},
      {{"--tries", "3", "--report", "v.json"}, "go with --validate-levels"},
      {{"--validate-levels", "--report", "v.json", "--countries", "0,,1"}, "--countries: bad value '0,,1'"},
      {{"--validate-levels", "--report", "v.json", "--countries", "30"}, "--countries: bad value '30'"},
      {{"--validate-levels", "--report", "v.json", "--difficulty", "10"}, "--difficulty: bad value '10'"},
      {{"--validate-levels", "--report", "v.json", "--tries", "0"}, "--tries: bad value '0'"},
      {{"--record", "a.tdr", "--replay", "b.tdr"}, "--record and --replay exclude each other"},
      {{"--export-clip", "c.webp"}, "--export-clip needs --replay FILE"},
      {{"--replay", "b.tdr", "--autoplay", "3"}, "it takes no --autoplay"},
      {{"--validate-levels", "--report", "v.json", "--record", "a.tdr"}, "it takes no --record or --replay"},
      {{"--record"}, "--record needs a file name"},
      {{"--language"}, "--language needs a code"},
      {{"--language", "de_DE"}, "--language: bad value 'de_DE'"},
      {{"--language", "DE"}, "--language: bad value 'DE'"},
      {{"--language", ""}, "--language: bad value ''"},
  };
  for (const Case& c : cases) {
    const ParseResult result = ParseCommandLine(c.args);
    // The message labels the failure, as it already quotes the flag and the value of the case.
    EXPECT_FALSE(result.options) << c.message;
    EXPECT_NE(result.error.find(c.message), std::string::npos) << "got: " << result.error;
  }
}

}  // namespace
}  // namespace td
