// Labels standing in the 3D world: where the camera sees them, how big, when they are left out,
// and their drawing under the screens, far ones first.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/render/Camera.h"
#include "platform/scene/Node.h"
#include "platform/ui/UITestSupport.h"
#include "platform/ui/WorldLabel.h"

namespace td::test {
namespace {

// Places labels standing in the world through a perspective camera onto a 540 by 960 screen
// without a window. The fixture owns the scene and a camera at the origin, and Add hands that
// camera to each label it creates. Place() answers for one label with its screen point, scale and
// visibility, while Layout followed by BuildDrawList gives the quads of the whole scene. After a
// label is switched off, the tests run Layout again before they rebuild the list.
struct LabelScene {
  LabelScene() {
    Node& eye = t.scene.CreateNode("Eye");
    camera = &eye.AddComponent<Camera>();  // at the origin, looking along +z
    camera->fieldOfView = 60.0f;
    camera->farClipPlane = 256.0f;
  }
  WorldLabel& Add(const glm::vec3& at, const char* text) {
    Node& node = t.scene.CreateNode("Label", nullptr);
    node.SetPosition(at);
    WorldLabel& label = node.AddComponent<WorldLabel>();
    label.camera = camera;
    label.SetText(text);
    return label;
  }
  UITestScene t{glm::vec2(540.0f, 960.0f)};
  Camera* camera = nullptr;
};

TEST(WorldLabel, StandsWhereTheCameraSeesItsPointAndShrinksWithDistance) {
  LabelScene s;
  WorldLabel& near = s.Add({0.0f, 0.0f, 20.0f}, "Reception");
  const WorldLabel::Placement p = near.Place();
  ASSERT_TRUE(p.visible);
  EXPECT_NEAR(p.screen.x, 270.0f, 0.5f);
  EXPECT_NEAR(p.screen.y, 480.0f, 0.5f);
  // A world unit at 20 units spans 960 / (2 tan 30 * 20) pixels.
  EXPECT_NEAR(p.pixelsPerUnit, 960.0f / (2.0f * std::tan(0.5235988f) * 20.0f), 0.01f);
  WorldLabel& far = s.Add({10.0f, 0.0f, 40.0f}, "Archive");
  const WorldLabel::Placement q = far.Place();
  ASSERT_TRUE(q.visible);
  // Scale follows depth along the view, not straight-line distance: depth 40 gives about 20.8
  // pixels per unit against 41.6 at 20. The distance to this point is about 41.2, which would miss
  // the tolerance.
  EXPECT_NEAR(q.pixelsPerUnit, p.pixelsPerUnit * 0.5f, 0.01f) << "twice as far, half as big";
  EXPECT_GT(q.screen.x, 270.0f) << "to the right of the view's middle";
}

TEST(WorldLabel, BehindTheCameraBeyondItsFarPlaneTransparentOrEmptyItIsLeftOut) {
  LabelScene s;
  struct Case {
    const char* name;
    glm::vec3 at;
    float alpha;
    const char* text;
  };
  // Each case breaks a single condition; 300, for instance, lies past the far plane at 256.
  const Case cases[] = {{"behind", {0, 0, -10}, 1.0f, "x"},
                        {"beyond the far plane", {0, 0, 300}, 1.0f, "x"},
                        {"transparent", {0, 0, 20}, 0.0f, "x"},
                        {"empty", {0, 0, 20}, 1.0f, ""}};
  for (const Case& c : cases) {
    WorldLabel& label = s.Add(c.at, c.text);
    label.color.a = c.alpha;
    EXPECT_FALSE(label.Place().visible) << c.name;
    label.node().SetActive(false);
  }
  s.t.ui.Layout();
  EXPECT_EQ(s.t.ui.BuildDrawList().quadCount(), 0);
}

TEST(WorldLabel, DrawnFarToNearWithItsIconsAndOnlyWhileActive) {
  LabelScene s;
  WorldLabel& near = s.Add({-4.0f, 0.0f, 20.0f}, "A");
  WorldLabel& far = s.Add({4.0f, 0.0f, 60.0f}, "B<sprite=3>");
  // Shadows would add quads of their own and shift the vertex numbers used below.
  near.shadowColor.a = 0.0f;
  far.shadowColor.a = 0.0f;
  ASSERT_NE(s.t.ui.font(), nullptr) << "the DejaVu font is part of the build machine";
  s.t.ui.Layout();
  const UIDrawList& list = s.t.ui.BuildDrawList();
  ASSERT_EQ(list.quadCount(), 3) << "two glyphs and the star";
  // The far label (right of the middle) comes first, so the near one covers it.
  EXPECT_GT(list.vertices()[0].position.x, 270.0f);
  // With four vertices to a quad, 0 begins the B, 4 the star and 8 the A.
  EXPECT_LT(list.vertices()[8].position.x, 270.0f);
  EXPECT_EQ(static_cast<UIFill>(static_cast<int>(list.vertices()[4].fill)), UIFill::icon);
  near.node().SetActive(false);
  s.t.ui.Layout();
  // The far label's glyph and star remain.
  EXPECT_EQ(s.t.ui.BuildDrawList().quadCount(), 2);
  EXPECT_EQ(s.t.ui.worldLabels().size(), 1u);
}

}  // namespace
}  // namespace td::test
