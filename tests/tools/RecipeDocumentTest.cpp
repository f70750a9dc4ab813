// Recipe errors name the file and the line of the bad value.
#include <gtest/gtest.h>

#include "content_builder/RecipeDocument.h"

namespace td {
namespace {

// Checks both sides of reading a recipe: bad text or values must fail with a message that locates
// them, and good values must come back converted. Failing cases go through a helper that parses
// the text as r.json, lets a callback read from it, and returns the RecipeError's message. If
// nothing is thrown the result is empty, so the search for the expected text fails the case.
std::string ErrorOf(const std::string& text, void (*use)(const RecipeDocument&)) {
  try {
    const RecipeDocument doc = RecipeDocument::Parse(text, "r.json");
    use(doc);
  } catch (const RecipeError& error) {
    return error.what();
  }
  return "";
}

TEST(RecipeDocument, ErrorsNameTheFileAndLine) {
  struct Case {
    const char* name;
    const char* text;
    // Runs after a successful parse, so the cases with an empty callback must fail inside Parse
    // itself.
    void (*use)(const RecipeDocument&);
    const char* expect;
  };
  const Case cases[] = {
      {"syntax", "{\n  \"a\": 1,\n  \"b\": ]\n}", [](const RecipeDocument&) {}, "r.json:3:8: expected a value"},
      {"duplicate", "{\"a\": 1,\n \"a\": 2}", [](const RecipeDocument&) {}, "r.json:2:"},
      {"missing key", "{\n \"levels\": [\n  {\"arch\": 1}\n ]\n}",
       [](const RecipeDocument& d) { d.root()["levels"][0]["archetype"]; }, "r.json:3: /levels/0: missing key 'archetype'"},
      {"range", "{\"x\": 1,\n\n \"count\": 9000}", [](const RecipeDocument& d) { d.root()["count"].Int(0, 100); },
       "r.json:3: /count: value 9000 outside 0..100"},
      {"choice", "{\"m\":\n \"stone\"}", [](const RecipeDocument& d) { d.root()["m"].Choice({"brick", "wood"}); },
       "r.json:2: /m: 'stone' is not one of brick, wood"},
      {"colour", "{\"c\": \"#12345\"}", [](const RecipeDocument& d) { d.root()["c"].Color(); }, "is not #rrggbb"},
  };
  for (const Case& c : cases) {
    const std::string error = ErrorOf(c.text, c.use);
    EXPECT_NE(error.find(c.expect), std::string::npos) << c.name << ": " << error;
  }
}

TEST(RecipeDocument, ReadsValuesAndColours) {
  const RecipeDocument doc = RecipeDocument::Parse("{\"v\": [1, -2.5, 3e1], \"c\": \"#ff8000\", \"s\": \"a\\\"b\"}", "r");
  EXPECT_EQ(doc.root()["v"].Vec3(), glm::vec3(1, -2.5f, 30));
  // The text holds no alpha, yet the top byte comes back as ff: r ff, g 80, b 00 give 0xff0080ff.
  EXPECT_EQ(doc.root()["c"].Color(), 0xff0080ffu);  // RGBA8 little-endian: r in the low byte
  EXPECT_EQ(doc.root()["s"].String(), "a\"b");
}

}  // namespace
}  // namespace td
