// Rich-text parsing: sprites, colours, sizes, nesting, line breaks, and malformed tags as text.
#include <gtest/gtest.h>

#include "platform/ui/RichText.h"

namespace td::test {
namespace {

// Checks the markup parser through its two steps: Parse cuts the text into runs, and PlainText
// joins the same text and runs into what a reader would see. A run holds a position and length in
// the source plus its style, so the source string has to stay available for as long as the runs
// are read. The helper here chains both steps for tests that care only about the visible text; the
// nesting test reads the runs themselves.
std::string Plain(std::string_view text) {
  std::vector<RichRun> runs;
  RichText::Parse(text, runs);
  std::string plain;
  RichText::PlainText(text, runs, plain);
  return plain;
}

TEST(RichText, TagsBecomeStyleAndMalformedTagsStayText) {
  struct Case {
    const char* text;
    const char* plain;
  };
  const Case cases[] = {
      {"150 <sprite=0>", "150 [sprite 0]"},
      {"<sprite=1><sprite=3>", "[sprite 1][sprite 3]"},
      {"<color=red>Hot</color> cold", "Hot cold"},
      {"<size=64>Play\n<size=45> Simple", "Play\n Simple"},
      {"one\\ntwo", "one\ntwo"},                               // a backslash and n, as translators type it
      {"<color=#ff000>x</color>", "<color=#ff000>x</color>"},  // bad hex stays, and so does the unmatched close
      {"a < b > c", "a < b > c"},
      {"<sprite=-1><sprite=x>", "<sprite=-1><sprite=x>"},
      {"<bold>x</bold>", "<bold>x</bold>"},
      {"</size>left", "</size>left"},
      {"<size=0>zero", "<size=0>zero"},
      {"unclosed <color=red", "unclosed <color=red"},
      {"<<sprite=2>", "<[sprite 2]"},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(Plain(c.text), c.plain) << c.text;
}

TEST(RichText, NestedTagsStackAndUnwind) {
  // Each letter sits between two tags, so a to h give eight runs and no run contains tag
  // characters.
  const std::string text = "a<color=#00ff00>b<size=50%>c<color=blue>d</color>e</size>f</color>g<size=30>h";
  std::vector<RichRun> runs;
  RichText::Parse(text, runs);
  ASSERT_EQ(runs.size(), 8u);
  auto at = [&](int i) { return text.substr(runs[static_cast<size_t>(i)].begin, runs[static_cast<size_t>(i)].length); };
  EXPECT_EQ(at(0), "a");
  EXPECT_FALSE(runs[0].hasColor);
  EXPECT_EQ(at(1), "b");
  EXPECT_EQ(runs[1].color, glm::vec4(0, 1, 0, 1));
  EXPECT_EQ(at(2), "c");
  // A percentage becomes a scale, 50% being 0.5, while the plain number in the last tag sets an
  // absolute size of 30.
  EXPECT_FLOAT_EQ(runs[2].sizeScale, 0.5f);
  EXPECT_EQ(at(3), "d");
  EXPECT_NE(runs[3].color, runs[1].color);
  // Colour and size nest independently: the blue tag changes the colour and keeps the enclosing
  // scale.
  EXPECT_FLOAT_EQ(runs[3].sizeScale, 0.5f);
  EXPECT_EQ(at(4), "e");
  EXPECT_EQ(runs[4].color, runs[1].color);  // the blue closed, the green is back
  EXPECT_EQ(at(5), "f");
  EXPECT_FLOAT_EQ(runs[5].sizeScale, 1.0f);
  EXPECT_EQ(at(6), "g");
  EXPECT_FALSE(runs[6].hasColor);
  EXPECT_EQ(at(7), "h");
  EXPECT_FLOAT_EQ(runs[7].size, 30.0f);  // left open at the end: applies to the rest
}

TEST(RichText, ColoursByNameAndHex) {
  EXPECT_EQ(RichText::ParseColor("#ff8800"), glm::vec4(1.0f, 136.0f / 255, 0.0f, 1.0f));
  // Each digit of the short form is doubled, so f80 reads as ff8800; hex 88 is 136.
  EXPECT_EQ(RichText::ParseColor("#f80"), glm::vec4(1.0f, 136.0f / 255, 0.0f, 1.0f));
  // Surrounding quotes are accepted, and a fourth pair of digits is the alpha: hex 80 is 128.
  EXPECT_EQ(RichText::ParseColor("\"#00000080\"")->a, 128.0f / 255);
  EXPECT_TRUE(RichText::ParseColor("white").has_value());
  EXPECT_FALSE(RichText::ParseColor("#12345").has_value());
  EXPECT_FALSE(RichText::ParseColor("#gg0000").has_value());
  EXPECT_FALSE(RichText::ParseColor("mauve").has_value());
}

TEST(RichText, DeepNestingAndHostileInputNeverBreakIt) {
  std::string deep;
  for (int i = 0; i < 40; ++i) deep += "<color=red>";
  deep += "x";
  for (int i = 0; i < 40; ++i) deep += "</color>";
  // One more tag after 40 opens and 40 closes shows that the parser still recognises tags once the
  // nesting has unwound.
  deep += "<color=red>y";
  EXPECT_EQ(Plain(deep), "xy");
  // Every byte value and every cut of a tag-laden string parses.
  std::string bytes;
  for (int i = 0; i < 256; ++i) bytes.push_back(static_cast<char>(i));
  EXPECT_FALSE(Plain(bytes).empty());
  const std::string tagged = "<size=40><color=#fff>a<sprite=2></color></size>\n";
  // The cuts run from the empty string to the whole one. Nothing is compared; the loop passes if
  // each parse returns.
  for (size_t cut = 0; cut <= tagged.size(); ++cut) Plain(tagged.substr(0, cut));
}

}  // namespace
}  // namespace td::test
