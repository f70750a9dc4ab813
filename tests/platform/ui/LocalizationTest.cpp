// The localization table: language choice, English fallback, missing terms logged once.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "platform/scene/Node.h"
#include "platform/system/Localization.h"
#include "platform/ui/Label.h"
#include "platform/ui/UITestSupport.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"

namespace td::test {
namespace {

// Drives the string table from JSON text handed in directly, from files in a directory, from the
// process environment, and from the shipped content. Each test that looks up terms loads a table
// first and then chooses a language, because lookups answer for the current language. Where the
// table is added as a system of a scene, Localization::Current() and the labels of that scene
// reach it without being handed it. Tests that count warnings create their LogCapture just before
// the calls that should log.
TEST(Localization, FallsBackToEnglishThenToTheKeyLoggingOnce) {
  Scene scene;
  Localization& table = scene.AddSystem(std::make_unique<Localization>());
  ASSERT_TRUE(table.LoadTable("en", R"({"menu_play": "Play", "Level": "Level"})", "en"));
  ASSERT_TRUE(table.LoadTable("de", R"({"menu_play": "Spielen"})", "de"));
  ASSERT_TRUE(table.SetLanguage("de"));
  // Refusing an unknown language must leave the current one in place, so German still answers
  // below.
  EXPECT_FALSE(table.SetLanguage("xx"));
  EXPECT_EQ(table.language(), "de");
  LogCapture log;
  EXPECT_EQ(table.Get("menu_play"), "Spielen");
  EXPECT_EQ(table.Get("Level"), "Level");  // not translated: English
  EXPECT_EQ(table.Get("cntr07"), "cntr07");
  EXPECT_EQ(table.Get("cntr07"), "cntr07");
  EXPECT_EQ(log.Count(LogLevel::warning, "cntr07"), 1);
  EXPECT_EQ(Localization::Current(), &table);
}

TEST(Localization, ALanguageIsReadWhenItIsFirstUsed) {
  TempDir dir;
  std::ofstream(dir.File("en.json")) << R"({"menu_play": "Play"})";
  std::ofstream(dir.File("de.json")) << R"({"menu_play": "Spielen"})";
  Localization table;
  ASSERT_TRUE(table.Load(dir.path(), "en"));
  EXPECT_EQ(table.Get("menu_play"), "Play");
  // Nobody calls LoadTable for German here; Use finds de.json through the directory that Load was
  // given.
  EXPECT_TRUE(table.Use("de")) << "read from the directory of the load";
  EXPECT_EQ(table.Get("menu_play"), "Spielen");
  LogCapture log;
  EXPECT_FALSE(table.Use("fr")) << "no such table";
  // The second failure must stay silent: both calls together may log one warning about fr.json.
  EXPECT_FALSE(table.Use("fr"));
  EXPECT_EQ(log.Count(LogLevel::warning, "fr.json"), 1) << "looked for once";
  EXPECT_FALSE(table.Use("../de")) << "nothing outside the directory";
  EXPECT_EQ(table.language(), "de");
  EXPECT_TRUE(table.Use("en"));
  EXPECT_EQ(table.Get("menu_play"), "Play");
}

TEST(Localization, BadTablesAreWarningsNamingTheFile) {
  const auto dir = std::filesystem::temp_directory_path() / "td_loc_test";
  std::filesystem::create_directories(dir);
  std::ofstream(dir / "en.json") << R"({"ok": "fine", "bad": 3})";
  std::ofstream(dir / "fr.json") << "{ not json";
  Localization table;
  LogCapture log;
  // Load still succeeds when the requested French file cannot be parsed, because the English one
  // can. The number under "bad" costs only that term, not the table.
  EXPECT_TRUE(table.Load(dir.string(), "fr"));
  EXPECT_EQ(table.language(), "en");  // the French table is unusable
  EXPECT_TRUE(log.Contains((dir / "fr.json").string()));
  EXPECT_TRUE(log.Contains("term 'bad' is not a string"));
  EXPECT_FALSE(table.Load((dir / "missing").string(), "en"));
  std::filesystem::remove_all(dir);
}

TEST(Localization, TheSystemLocaleChoosesTheLanguage) {
  struct Case {
    const char* all;
    const char* lang;
    const char* expected;
  };
  // LC_ALL outranks LANG, so "fr_FR" beats "de_DE" and "C" gives English despite a German LANG. An
  // empty LC_ALL counts as unset, and "de_DE.UTF-8" is cut down to "de".
  const Case cases[] = {
      {"", "de_DE.UTF-8", "de"}, {"fr_FR", "de_DE", "fr"}, {"C", "de_DE", "en"}, {"", "", "en"}, {"", "C.UTF-8", "en"}};
  const char* savedAll = std::getenv("LC_ALL");
  const char* savedMessages = std::getenv("LC_MESSAGES");
  const char* savedLang = std::getenv("LANG");
  // Copies are taken before the first setenv, which may invalidate the pointers getenv returned.
  // After that the pointers serve only as a null check.
  const std::string all = savedAll ? savedAll : "", messages = savedMessages ? savedMessages : "",
                    lang = savedLang ? savedLang : "";
  // By POSIX order LC_MESSAGES ranks above LANG, so a value from the machine could decide the
  // cases with an empty LC_ALL.
  unsetenv("LC_MESSAGES");
  for (const Case& c : cases) {
    setenv("LC_ALL", c.all, 1);
    setenv("LANG", c.lang, 1);
    EXPECT_EQ(Localization::SystemLanguage(), c.expected) << c.all << " / " << c.lang;
  }
  // A variable that was unset is removed again rather than set to an empty string.
  auto restore = [](const char* name, const char* saved, const std::string& value) {
    if (saved)
      setenv(name, value.c_str(), 1);
    else
      unsetenv(name);
  };
  restore("LC_ALL", savedAll, all);
  restore("LC_MESSAGES", savedMessages, messages);
  restore("LANG", savedLang, lang);
}

TEST(Localization, ShippedTablesAreCompleteAndLabelsFollowTheirTerm) {
  UITestScene t;
  Localization& table = t.scene.AddSystem(std::make_unique<Localization>());
  ASSERT_TRUE(table.Load(std::string(TD_CONTENT_DIR) + "/ui/loc", "de"));
  EXPECT_EQ(table.language(), "de");
  EXPECT_EQ(table.CountMissing("de"), 0);
  Node& screen = t.Build(R"({"name": "S", "components": [{"type": "Canvas"}], "children": [
      {"name": "T", "components": [{"type": "Label", "term": "menu_play"}]}]})");
  Label* label = screen.Find("T")->GetComponent<Label>();
  EXPECT_EQ(label->text(), table.Get("menu_play"));
  table.SetLanguage("en");
  label->SetEnabled(false);
  label->SetEnabled(true);  // shown again: looked up again
  EXPECT_EQ(label->text(), "Play");
  label->SetText("<sprite=0> 12");  // text of its own: the term no longer applies
  label->SetEnabled(false);
  label->SetEnabled(true);
  EXPECT_EQ(label->text(), "<sprite=0> 12");
  EXPECT_TRUE(label->term().empty());
}

}  // namespace
}  // namespace td::test
