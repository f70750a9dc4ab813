// The screen manager and screen animations on the shipped layouts: ids, show and hide with
// their switch-off and cancellation, the overlay's hold on touch input, and the scaling rule.
#include <gtest/gtest.h>

#include "control/ControlManager.h"
#include "platform/anim/Animator.h"
#include "platform/scene/Node.h"
#include "platform/system/Localization.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/CanvasScaler.h"
#include "platform/ui/Label.h"
#include "platform/ui/RectMask.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/UITestSupport.h"
#include "screens/UIAnimation.h"
#include "screens/UIManager.h"
#include "support/LogCapture.h"
#include "ui/ScreenActions.h"

namespace td::test {
namespace {

using id = UIManager::id;

class Screens : public ::testing::Test {
 protected:
  void SetUp() override {
    UIManager::RegisterComponents(t.scene.registry());
    control = &t.scene.CreateNode("Control").AddComponent<ControlManager>();
    RegisterScreenActions(t.scene.GetSystem<UISystem>()->actions());
    root = &UIManager::CreateUIRoot(t.scene, TD_CONTENT_DIR);
    t.Frames(1);
  }
  void TearDown() override {
    t.scene.Destroy(*root);
    t.Frames(1);
    EXPECT_EQ(UIManager::Instance, nullptr);  // a test must not leave the manager published
  }
  static UIAnimation& Anim(id screen) { return *UIManager::Screen(screen); }
  static float Alpha(id screen) { return Anim(screen).node().GetComponent<CanvasGroup>()->alpha; }
  static bool LabelsOn(id screen) {
    for (Label* label : Anim(screen).childTexts) {
      if (!label->enabled()) return false;
    }
    return true;
  }

  LogCapture log;  // first, so it hears the layouts load
  UITestScene t;
  ControlManager* control = nullptr;
  Node* root = nullptr;
};

TEST_F(Screens, EveryIdAddressesItsScreenWithATitleAndTheStates) {
  ASSERT_EQ(UIManager::Instance, root->GetComponent<UIManager>());
  EXPECT_EQ(log.Count(LogLevel::warning), 0) << (log.lines().empty() ? "" : log.lines().front());
  Localization table;
  ASSERT_TRUE(table.Load(std::string(TD_CONTENT_DIR) + "/ui/loc", "en"));
  for (int i = 0; i < UIManager::kScreenCount; ++i) {
    const id screen = static_cast<id>(i);
    UIAnimation* anim = UIManager::Instance->uiAnim[static_cast<size_t>(i)];
    ASSERT_NE(anim, nullptr) << i;
    EXPECT_EQ(anim->node().name(), UIManager::Name(screen));
    EXPECT_EQ(&anim->node(), &root->child(i));  // the position rule: hierarchy order is id order
    EXPECT_EQ(UIManager::Instance->uiScale[static_cast<size_t>(i)], anim->node().GetComponent<CanvasScaler>());
    ASSERT_NE(anim->anim, nullptr);
    for (const char* state : {"show", "hide", "show_l", "show_r", "hide_l", "hide_r"}) {
      EXPECT_GE(anim->anim->controller()->FindState(0, state), 0) << UIManager::Name(screen) << " " << state;
    }
    EXPECT_FLOAT_EQ(anim->disableAnimTime, 1.5f);
    // A title (the joystick screen has only its ring and finger; the HUDs and the play button
    // sit over the world without one, and the office view's title is the room shown).
    if (screen == id::Control || screen == id::Overlay || screen == id::GameCurrency || screen == id::MenuPlay ||
        screen == id::GameHUD || screen == id::IngameHUD || screen == id::GameOffice) {
      continue;
    }
    bool titled = false;
    for (Label* label : anim->childTexts) {
      titled = titled || (label->node().name() == "Title" && table.Has(label->term()) &&
                          label->term() == std::string("title_") + UIManager::Name(screen));
    }
    EXPECT_TRUE(titled) << UIManager::Name(screen);
  }
  EXPECT_EQ(static_cast<int>(id::Control), 34);
  EXPECT_EQ(static_cast<int>(id::IngameHUD), 25);
}

TEST_F(Screens, ScreensStartHiddenAndSwitchedOff) {
  t.Simulate(1.6f);
  EXPECT_FLOAT_EQ(Alpha(id::MenuMain), 0.0f);
  EXPECT_FALSE(Anim(id::MenuMain).anim->enabled());
  EXPECT_FALSE(LabelsOn(id::MenuMain));
  EXPECT_FALSE(t.ui.IsPointerOverUIObject({540, 960}));  // nothing hidden catches a touch
}

TEST_F(Screens, PrewarmedShowAndHideTakeTheFinalPoseAtOnce) {
  UIManager::ShowUI(id::Settings, true);
  EXPECT_FLOAT_EQ(Alpha(id::Settings), 1.0f);
  t.ui.Layout();
  EXPECT_TRUE(t.ui.IsPointerOverUIObject({540, 960}));  // the dimmed backdrop covers the screen
  UIManager::HideUI(id::Settings, true);
  EXPECT_FLOAT_EQ(Alpha(id::Settings), 0.0f);
  t.ui.Layout();
  EXPECT_FALSE(t.ui.IsPointerOverUIObject({540, 960}));

  UIManager::ShowUI(id::Settings, false);
  EXPECT_FLOAT_EQ(Alpha(id::Settings), 0.0f);  // an animated show starts from nothing
  t.Simulate(0.1f);
  EXPECT_GT(Alpha(id::Settings), 0.2f);
  EXPECT_LT(Alpha(id::Settings), 0.8f);
  t.Simulate(0.3f);
  EXPECT_FLOAT_EQ(Alpha(id::Settings), 1.0f);
}

TEST_F(Screens, TheShowTailStopsOnlyTheTopAnimatorAndTheHideTailEverything) {
  UIAnimation& skins = Anim(id::SkinsBombGen);
  ASSERT_NE(skins.rectMask, nullptr);
  ASSERT_EQ(skins.childScrolls.size(), 1u);
  UIManager::ShowUI(id::SkinsBombGen, false);
  t.Simulate(1.4f);
  EXPECT_TRUE(skins.anim->enabled());
  t.Simulate(0.2f);
  EXPECT_FALSE(skins.anim->enabled());
  EXPECT_TRUE(LabelsOn(id::SkinsBombGen));
  EXPECT_TRUE(skins.childScrolls[0]->enabled());
  EXPECT_FLOAT_EQ(Alpha(id::SkinsBombGen), 1.0f);  // frozen in the shown pose

  UIManager::HideUI(id::SkinsBombGen, false);
  EXPECT_TRUE(skins.anim->enabled());
  t.Simulate(1.6f);
  EXPECT_FALSE(skins.anim->enabled());
  EXPECT_FALSE(LabelsOn(id::SkinsBombGen));
  EXPECT_FALSE(skins.childScrolls[0]->enabled());
  EXPECT_FALSE(skins.rectMask->enabled());
}

TEST_F(Screens, ALaterRequestCancelsTheEarlierSwitchOff) {
  // Hide, then show within 1.5 s: the screen stays shown and fully on.
  UIManager::ShowUI(id::Shop, true);
  UIManager::HideUI(id::Shop, false);
  t.Simulate(1.0f);
  UIManager::ShowUI(id::Shop, false);
  t.Simulate(1.0f);  // past the hide's 1.5 s
  EXPECT_TRUE(LabelsOn(id::Shop));
  EXPECT_FLOAT_EQ(Alpha(id::Shop), 1.0f);
  EXPECT_TRUE(Anim(id::Shop).anim->enabled());
  // Shown again: the switch-off timer restarts from the second show.
  UIManager::ShowUI(id::Shop, false);
  t.Simulate(1.0f);
  EXPECT_TRUE(Anim(id::Shop).anim->enabled());
  t.Simulate(0.6f);
  EXPECT_FALSE(Anim(id::Shop).anim->enabled());
  EXPECT_FLOAT_EQ(Alpha(id::Shop), 1.0f);
  EXPECT_TRUE(LabelsOn(id::Shop));
  // A hidden screen can be shown again at any time, after its full switch-off too.
  UIManager::HideUI(id::Shop, false);
  t.Simulate(2.0f);
  UIManager::ShowUI(id::Shop, true);
  EXPECT_TRUE(LabelsOn(id::Shop));
  EXPECT_FLOAT_EQ(Alpha(id::Shop), 1.0f);
}

TEST_F(Screens, TheSlidingVariantsMoveThePanelSideways) {
  UIAnimation& map = Anim(id::GameMap);
  auto* panel = map.node().Find("Panel")->GetComponent<RectTransform>();
  map.ShowUI_left();
  EXPECT_FLOAT_EQ(panel->anchoredPosition.x, -1080.0f);
  t.Simulate(0.5f);
  EXPECT_FLOAT_EQ(panel->anchoredPosition.x, 0.0f);
  map.HideUI_right();
  t.Simulate(0.5f);
  EXPECT_FLOAT_EQ(panel->anchoredPosition.x, 1080.0f);
  EXPECT_FLOAT_EQ(Alpha(id::GameMap), 0.0f);
  UIManager::ShowUI(id::GameMap, true);  // the plain show puts the panel back in place
  EXPECT_FLOAT_EQ(panel->anchoredPosition.x, 0.0f);
}

TEST_F(Screens, TheOverlayStopsInputAtOnceAndHidingItGivesInputBackAfterAPause) {
  control->isPressed = true;
  UIManager::ShowUI(id::Control, true);
  UIManager::ShowUI(id::Overlay, false);
  EXPECT_FALSE(control->enabled());
  EXPECT_FALSE(t.ui.eventSystem().enabled());
  EXPECT_FALSE(control->isPressed);
  t.Simulate(0.3f);
  EXPECT_LT(Alpha(id::Control), 1.0f);  // the press ended: the joystick screen hides

  t.Simulate(2.0f);
  EXPECT_FALSE(control->enabled());  // stopped, not paused: it stays off while the overlay is up
  UIManager::HideUI(id::Overlay, false);
  EXPECT_FALSE(control->enabled());
  t.Simulate(0.1f);
  EXPECT_FALSE(control->enabled());
  t.Simulate(0.1f);
  EXPECT_TRUE(control->enabled());
  EXPECT_TRUE(t.ui.eventSystem().enabled());

  // Showing the overlay again cancels a pending return.
  UIManager::HideUI(id::Overlay, false);
  UIManager::ShowUI(id::Overlay, false);
  t.Simulate(0.5f);
  EXPECT_FALSE(control->enabled());
}

TEST_F(Screens, TheScalingRuleFollowsPhoneOrTabletProportions) {
  struct Case {
    glm::vec2 screen;
    float match;
    float scale;
  };
  // A 2:3 phone is matched by its width but scaled by its height, so the drawn height fits.
  const Case cases[] = {{{750, 1000}, 1.0f, 1000.0f / 1920},
                        {{1080, 1920}, 0.0f, 1.0f},
                        {{540, 960}, 0.0f, 0.5f},
                        {{320, 480}, 0.0f, 480.0f / 1920},
                        {{540, 1170}, 0.0f, 0.5f}};
  for (const Case& c : cases) {
    t.ui.SetScreenSize(c.screen);
    UIManager::SetScreen(c.screen.x / c.screen.y > UIManager::kTabletAspect);
    for (CanvasScaler* scaler : UIManager::Instance->uiScale) {
      ASSERT_NE(scaler, nullptr);
      EXPECT_FLOAT_EQ(scaler->matchWidthOrHeight(), c.match);
      EXPECT_NEAR(scaler->ScaleFactor(c.screen), c.scale, 1e-5f);
    }
  }
}

TEST(ScreenContent, MissingOrBrokenLayoutsBecomeEmptyScreensWithWarnings) {
  UITestScene t;
  UIManager::RegisterComponents(t.scene.registry());
  LogCapture log;
  Node& root = UIManager::CreateUIRoot(t.scene, "/nonexistent");
  EXPECT_EQ(log.Count(LogLevel::warning, "/nonexistent/ui/screens/"), UIManager::kScreenCount);
  for (int i = 0; i < UIManager::kScreenCount; ++i)
    ASSERT_NE(UIManager::Instance->uiAnim[static_cast<size_t>(i)], nullptr);
  UIManager::ShowUI(id::Shop, false);  // no animator: shows without moving, and says so only at creation
  t.Simulate(2.0f);
  t.scene.Destroy(root);
  t.Frames(1);
  EXPECT_EQ(UIManager::Instance, nullptr);
  UIManager::ShowUI(id::Shop, false);  // with no UI root, a warning and nothing else
  EXPECT_TRUE(log.Contains("screen 31 is not loaded"));
}

}  // namespace
}  // namespace td::test
