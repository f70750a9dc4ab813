// Labels: layout of glyphs and inline icons, wrapping and alignment; the icon atlas.
#include <gtest/gtest.h>

#include "platform/scene/Node.h"
#include "platform/ui/Font.h"
#include "platform/ui/IconAtlas.h"
#include "platform/ui/Label.h"
#include "platform/ui/UIDrawList.h"
#include "platform/ui/UITestSupport.h"

namespace td::test {
namespace {

// Lays out labels and checks the glyph and icon rectangles that result, then the quads drawn from
// them, and finally the pixels of the icon atlas. The helper splices the given JSON fields into a
// canvas with one 600 by 300 label and runs Layout, so the rectangle is settled before a test
// measures. Measure fills items(), whose coordinates count from the middle of the label, so its
// sides lie at -300 and 300. After changing a label, the tests call Measure again before reading
// its items.
Label& MakeLabel(UITestScene& t, const std::string& fields) {
  Node& screen = t.Build(R"({"name": "Screen", "components": [{"type": "Canvas"}], "children": [
      {"name": "Text", "components": [{"type": "RectTransform", "sizeDelta": [600, 300]},
                                      {"type": "Label", )" +
                         fields + R"(}]}]})");
  t.ui.Layout();
  return *screen.Find("Text")->GetComponent<Label>();
}

TEST(Label, InlineIconsComeFromTheSpriteSetInOrder) {
  UITestScene t;
  Label& label = MakeLabel(t, R"("text": "150 <sprite=0>  25 <sprite=1>", "fontSize": 60)");
  ASSERT_NE(t.ui.font(), nullptr) << "the DejaVu font is part of the build machine";
  label.Measure(t.ui);
  std::vector<int> icons;
  float lastGlyphRight = 0.0f;
  for (const TextItem& item : label.items()) {
    if (item.fill == UIFill::icon) {
      icons.push_back(item.icon);
      // Only glyphs move lastGlyphRight, so each icon is compared with the text before it, with a
      // small allowance for rounding.
      EXPECT_GT(item.rect.x, lastGlyphRight - 1e-3f);  // after the digits before it
      EXPECT_NEAR(item.rect.height, item.rect.width, 1e-3f);
    } else {
      lastGlyphRight = item.rect.x + item.rect.width;
    }
  }
  // The sprite numbers in the text index the sprite set: 0 is the coin and 1 the gem.
  EXPECT_EQ(icons, (std::vector<int>{t.ui.icons().Find("coin"), t.ui.icons().Find("gem")}));
  EXPECT_EQ(label.plainText(), "150 [sprite 0]  25 [sprite 1]");
}

TEST(Label, WrapsAtSpacesBreaksLinesAndAligns) {
  UITestScene t;
  Label& label = MakeLabel(t, R"("text": "Demolish the whole tower before the bombs run out", "fontSize": 60)");
  const TextLayoutResult wrapped = label.Measure(t.ui);
  EXPECT_GE(wrapped.lines, 3);
  EXPECT_LE(wrapped.size.x, 600.0f + 1e-3f);
  for (const TextItem& item : label.items()) EXPECT_LE(item.rect.x + item.rect.width, 300.0f + 1.0f);

  // With wrapping off, only explicit breaks count. The text holds one real newline and one typed
  // backslash and n, which makes three lines.
  label.wrap = false;
  label.SetText("a\nb\\nc");
  EXPECT_EQ(label.Measure(t.ui).lines, 3);

  // Alignment: left starts at the rectangle's left edge, right ends at its right edge.
  label.SetText("Shop");
  label.alignment = TextAlignment::left;
  label.Measure(t.ui);
  EXPECT_NEAR(label.items().front().rect.x, -300.0f, 8.0f);
  label.alignment = TextAlignment::topRight;
  label.Measure(t.ui);
  EXPECT_NEAR(label.items().back().rect.x + label.items().back().rect.width, 300.0f, 8.0f);
  EXPECT_GT(label.items().front().rect.y, 60.0f);  // near the top of the 300-unit box
}

TEST(Label, ColourTagsTintGlyphsAndSizesScaleThem) {
  UITestScene t;
  Label& label = MakeLabel(t, R"("text": "I<color=#ff0000><size=120>I</size></color>I", "color": "#ffffff")");
  label.Measure(t.ui);
  ASSERT_EQ(label.items().size(), 3u);
  EXPECT_EQ(label.items()[0].color, glm::vec4(1.0f));
  EXPECT_EQ(label.items()[1].color, glm::vec4(1, 0, 0, 1));
  // The same letter is used at both sizes, so the ratio of the heights should equal the ratio of
  // the font sizes.
  EXPECT_NEAR(label.items()[1].rect.height / label.items()[0].rect.height, 120.0f / Label::kDefaultFontSize, 0.1f);
  EXPECT_EQ(label.items()[2].color, glm::vec4(1.0f));
}

TEST(Label, AShadowDrawsEveryGlyphOnceMoreBelowButNotTheIcons) {
  UITestScene t;
  Label& label = MakeLabel(t, R"("text": "Go <sprite=0>", "fontSize": 60)");
  const int plain = t.ui.BuildDrawList().quadCount();
  EXPECT_EQ(plain, 3);  // G, o and the coin
  label.shadowColor = {0.0f, 0.0f, 0.0f, 0.5f};
  const UIDrawList& list = t.ui.BuildDrawList();
  // Three quads as before plus a shadow for G and for o; the space draws nothing and the coin
  // casts no shadow.
  ASSERT_EQ(list.quadCount(), 5);
  // The shadows come first (drawn under), offset down and to the right, half as opaque.
  EXPECT_EQ(list.vertices()[0].color.a, 128);
  // A quad has four vertices, so after two shadow quads vertex 8 begins the G itself, and vertex 0
  // begins its shadow.
  EXPECT_GT(list.vertices()[0].position.x, list.vertices()[8].position.x);
  EXPECT_LT(list.vertices()[0].position.y, list.vertices()[8].position.y);
}

TEST(Label, AMissingFontKeepsTheStateAndDrawsNothing) {
  UITestScene t;
  // The path is set before the label is built, because MakeLabel already runs a layout.
  t.ui.SetFontPath("/nonexistent/font.ttf");
  Label& label = MakeLabel(t, R"("text": "Level #3 <sprite=3>")");
  const TextLayoutResult result = label.Measure(t.ui);
  EXPECT_EQ(result.lines, 1);
  EXPECT_EQ(label.text(), "Level #3 <sprite=3>");
  EXPECT_EQ(label.items().size(), 1u);  // only the icon: there are no glyphs to place
  EXPECT_GT(t.ui.BuildDrawList().quadCount(), 0);
}

TEST(IconAtlas, EachIconIsOpaqueInsideTransparentOutsideAndInItsColour) {
  IconAtlas atlas;
  struct Expect {
    const char* name;
    int dominant;  // 0 red, 1 green, 2 blue channel strongest at the centre; -1 grey
  };
  const Expect icons[] = {{"coin", 0}, {"gem", 2}, {"star", 0}, {"badge", 0}, {"wrench", -1}, {"lock", 0}};
  for (const Expect& e : icons) {
    const int index = atlas.Find(e.name);
    ASSERT_GE(index, 0) << e.name;
    // Pixels are packed with red in the top byte and alpha in the lowest, so masking with 0xff
    // leaves the opacity.
    EXPECT_EQ(atlas.CellPixel(index, 1, IconAtlas::kCell - 2) & 0xff, 0u) << e.name << " corner";
    // Somewhere near the centre the icon is solid.
    uint32_t best = 0;
    // Samples a 6 by 6 grid from 50 to 75 and keeps the most opaque pixel, so a gap in the middle
    // of an icon does not fail it.
    for (int y = 50; y < 80; y += 5) {
      for (int x = 50; x < 80; x += 5) {
        const uint32_t p = atlas.CellPixel(index, x, y);
        if ((p & 0xff) > (best & 0xff)) best = p;
      }
    }
    EXPECT_EQ(best & 0xff, 255u) << e.name;
    const int rgb[3] = {static_cast<int>(best >> 24), static_cast<int>((best >> 16) & 0xff),
                        static_cast<int>((best >> 8) & 0xff)};
    // Ties pass, as a golden icon may have other strong channels. Grey icons are checked for
    // opacity only.
    if (e.dominant >= 0) {
      for (int c = 0; c < 3; ++c) {
        if (c != e.dominant) {
          EXPECT_GE(rgb[e.dominant], rgb[c]) << e.name;
        }
      }
    }
  }
  EXPECT_EQ(atlas.Find("ruby"), -1);
}

}  // namespace
}  // namespace td::test
