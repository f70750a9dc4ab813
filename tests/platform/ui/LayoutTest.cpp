// Canvas scaling, rect transform layout, and hit tests through nested transforms, masks and groups.
#include <gtest/gtest.h>

#include "platform/scene/Node.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/CanvasScaler.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/Slider.h"
#include "platform/ui/UIImage.h"
#include "platform/ui/UITestSupport.h"

namespace td::test {
namespace {

struct ScalerCase {
  glm::vec2 screen;
  float match;
  float expected;
};

TEST(CanvasScaler, ScalesByWidthHeightOrTheirLogBlend) {
  const ScalerCase cases[] = {
      {{1080, 1920}, 0.0f, 1.0f},  // the reference phone (ratio 0.5625)
      {{1080, 1920}, 1.0f, 1.0f},
      {{750, 1000}, 1.0f, 1000.0f / 1920},  // a tablet (ratio 0.75) matching the height
      {{750, 1000}, 0.0f, 750.0f / 1080},   // ... or the width
      {{540, 960}, 0.0f, 0.5f},             // the desktop window
      {{2160, 1920}, 0.5f, std::sqrt(2.0f)},
      {{750, 1000}, 7.0f, 1000.0f / 1920},  // match is clamped to 1
  };
  for (const ScalerCase& c : cases) {
    Scene scene;
    CanvasScaler& scaler = scene.CreateNode("canvas").AddComponent<CanvasScaler>();
    scaler.SetMatchWidthOrHeight(c.match);
    EXPECT_NEAR(scaler.ScaleFactor(c.screen), c.expected, 1e-4f) << c.screen.x << "x" << c.screen.y << " " << c.match;
  }
}

constexpr const char* kPanel = R"({
  "name": "Screen", "components": [{"type": "Canvas"}, {"type": "CanvasScaler", "match": 0}],
  "children": [
    {"name": "Panel", "components": [{"type": "RectTransform", "anchorMin": [0.1, 0.1], "anchorMax": [0.9, 0.9],
                                      "sizeDelta": [0, 0]}, {"type": "Image"}],
     "children": [
       {"name": "Corner", "components": [
         {"type": "RectTransform", "anchorMin": [1, 1], "anchorMax": [1, 1], "pivot": [1, 1],
          "anchoredPosition": [-20, -10], "sizeDelta": [200, 100]},
         {"type": "Image"}]}
     ]}
  ]})";

TEST(RectTransform, AnchorsPivotAndScaleGiveScreenRectangles) {
  UITestScene t({540, 960});  // half the reference: canvas units are half a pixel
  Node& screen = t.Build(kPanel);
  t.ui.Layout();
  const auto* panel = screen.Find("Panel")->GetComponent<RectTransform>();
  const auto* corner = screen.Find("Panel/Corner")->GetComponent<RectTransform>();
  // Panel: 80 % of 1080 x 1920 canvas units, centred.
  EXPECT_NEAR(panel->size().x, 864.0f, 1e-3f);
  EXPECT_NEAR(panel->size().y, 1536.0f, 1e-3f);
  EXPECT_NEAR(panel->screenRect().x, 54.0f, 1e-3f);
  EXPECT_NEAR(panel->screenRect().y, 96.0f, 1e-3f);
  // Corner: top-right pivot 20 units left of and 10 below the panel's top-right corner.
  const UIRect& r = corner->screenRect();
  EXPECT_NEAR(r.x + r.width, 540.0f - 54.0f - 10.0f, 1e-3f);
  EXPECT_NEAR(r.y + r.height, 960.0f - 96.0f - 5.0f, 1e-3f);
  EXPECT_NEAR(r.width, 100.0f, 1e-3f);
  EXPECT_NEAR(r.height, 50.0f, 1e-3f);

  // The screen grows: the same layout follows without any other change.
  t.ui.SetScreenSize({1080, 1920});
  t.ui.Layout();
  EXPECT_NEAR(corner->screenRect().x + corner->screenRect().width, 1080.0f - 108.0f - 20.0f, 1e-3f);
}

TEST(HitTest, FollowsNestedTransformsMasksAndGroups) {
  UITestScene t;
  Node& screen = t.Build(R"({
    "name": "Screen", "components": [{"type": "Canvas"}, {"type": "CanvasScaler"}],
    "children": [
      {"name": "Back", "components": [{"type": "RectTransform", "stretch": true}, {"type": "Image"}]},
      {"name": "Rotated", "rotation": [0, 0, 90], "scale": [2, 1, 1],
       "components": [{"type": "RectTransform", "sizeDelta": [100, 50]}, {"type": "Image"}]},
      {"name": "Clip", "components": [{"type": "RectTransform", "anchoredPosition": [0, 600], "sizeDelta": [200, 200]},
                                      {"type": "RectMask"}],
       "children": [{"name": "Wide", "components": [{"type": "RectTransform", "sizeDelta": [1000, 50]},
                                                    {"type": "Image"}]}]},
      {"name": "Faded", "components": [{"type": "RectTransform", "anchoredPosition": [0, -600], "sizeDelta": [200, 200]},
                                       {"type": "CanvasGroup", "alpha": 0}],
       "children": [{"name": "Ghost", "components": [{"type": "RectTransform", "stretch": true}, {"type": "Image"}]}]},
      {"name": "Glass", "components": [{"type": "RectTransform", "anchoredPosition": [300, -600], "sizeDelta": [200, 200]},
                                       {"type": "CanvasGroup", "blocksRaycasts": false}],
       "children": [{"name": "Pane", "components": [{"type": "RectTransform", "stretch": true}, {"type": "Image"}]}]}
    ]})");
  t.ui.Layout();
  auto top = [&](glm::vec2 p) -> std::string {
    Graphic* hits[4];
    return t.ui.Raycast(p, hits, 4) > 0 ? hits[0]->node().name() : "";
  };
  const glm::vec2 centre{540, 960};
  // Rotated by 90 degrees and stretched along its own x: 200 tall and 50 wide on screen.
  EXPECT_EQ(top(centre + glm::vec2(0, 95)), "Rotated");
  EXPECT_EQ(top(centre + glm::vec2(0, 105)), "Back");
  EXPECT_EQ(top(centre + glm::vec2(30, 0)), "Back");
  // The wide child shows only inside its mask's 200 x 200 square.
  EXPECT_EQ(top(centre + glm::vec2(90, 600)), "Wide");
  EXPECT_EQ(top(centre + glm::vec2(300, 600)), "Back");
  // A group at alpha 0 hides and un-hits everything below; a non-blocking group lets touches through.
  EXPECT_EQ(top(centre + glm::vec2(0, -600)), "Back");
  EXPECT_EQ(top(centre + glm::vec2(300, -600)), "Back");
  EXPECT_TRUE(t.ui.IsPointerOverUIObject(centre));
  // Inactive and non-raycast graphics are not hit.
  screen.Find("Back")->GetComponent<UIImage>()->raycastTarget = false;
  screen.Find("Rotated")->SetActive(false);
  t.ui.Layout();
  EXPECT_FALSE(t.ui.IsPointerOverUIObject(centre));
  EXPECT_EQ(top(centre + glm::vec2(0, 95)), "");
}

TEST(Slider, ClampsRoundsNotifiesAndMovesItsFill) {
  UITestScene t;
  Node& screen = t.Build(R"({
    "name": "Screen", "components": [{"type": "Canvas"}],
    "children": [{"name": "Bar", "components": [{"type": "RectTransform", "sizeDelta": [400, 40]}, {"type": "Image"},
                                                {"type": "Slider", "min": 0, "max": 10, "value": 5, "fill": "Fill"}],
                  "children": [{"name": "Fill", "components": [{"type": "RectTransform", "stretch": true},
                                                               {"type": "Image"}]}]}]})");
  auto* slider = screen.Find("Bar")->GetComponent<Slider>();
  auto* fill = screen.Find("Bar/Fill")->GetComponent<RectTransform>();
  EXPECT_FLOAT_EQ(fill->anchorMax.x, 0.5f);
  std::vector<float> changes;
  slider->onValueChanged = [&](float v) { changes.push_back(v); };
  slider->SetValue(12.0f);
  slider->SetValue(12.0f);  // unchanged: no second notification
  slider->SetValueWithoutNotify(2.5f);
  slider->wholeNumbers = true;
  slider->SetValue(7.4f);
  EXPECT_EQ(changes, (std::vector<float>{10.0f, 7.0f}));
  EXPECT_FLOAT_EQ(fill->anchorMax.x, 0.7f);
  slider->SetRange(5.0f, 1.0f);  // an inverted range collapses to its minimum
  EXPECT_FLOAT_EQ(slider->value(), 5.0f);
  EXPECT_FLOAT_EQ(slider->normalizedValue(), 0.0f);

  // Dragging across the bar sets the value from the finger's place.
  slider->SetRange(0.0f, 10.0f);
  t.ui.Layout();
  t.pointer.Gesture({540 - 200 + 10, 960}, {540 + 100, 960}, 4);
  t.Frames(8);
  EXPECT_FLOAT_EQ(slider->value(), 8.0f);  // 300 of 400 units, rounded to whole numbers
}

TEST(ScrollView, NormalizedPositionMovesTheContentWithinItsRange) {
  UITestScene t;
  Node& screen = t.Build(R"({
    "name": "Screen", "components": [{"type": "Canvas"}],
    "children": [{"name": "View", "components": [{"type": "RectTransform", "sizeDelta": [400, 500]}, {"type": "Image"},
                                                 {"type": "RectMask"}, {"type": "ScrollView", "content": "Content"}],
                  "children": [{"name": "Content", "components": [
                     {"type": "RectTransform", "anchorMin": [0, 1], "anchorMax": [1, 1], "pivot": [0.5, 1],
                      "sizeDelta": [0, 1500]}]}]}]})");
  auto* view = screen.Find("View")->GetComponent<ScrollView>();
  auto* content = screen.Find("View/Content")->GetComponent<RectTransform>();
  t.ui.Layout();
  EXPECT_FLOAT_EQ(view->ScrollableHeight(), 1000.0f);
  EXPECT_FLOAT_EQ(content->anchoredPosition.y, 0.0f);  // 1: the top shows
  view->SetVerticalNormalizedPosition(0.25f);
  EXPECT_FLOAT_EQ(content->anchoredPosition.y, 750.0f);
  view->SetVerticalNormalizedPosition(-3.0f);
  EXPECT_FLOAT_EQ(view->verticalNormalizedPosition(), 0.0f);
  // Dragging up 100 pixels from the top shows 100 units further down.
  view->SetVerticalNormalizedPosition(1.0f);
  t.pointer.Gesture({540, 900}, {540, 1000}, 5);
  t.Frames(8);
  EXPECT_NEAR(view->verticalNormalizedPosition(), 0.9f, 1e-4f);
  // Disabled, it keeps its position.
  view->SetEnabled(false);
  t.pointer.Gesture({540, 900}, {540, 1000}, 5);
  t.Frames(8);
  EXPECT_NEAR(view->verticalNormalizedPosition(), 0.9f, 1e-4f);
}

}  // namespace
}  // namespace td::test
