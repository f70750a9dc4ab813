// Press, release and click from the pointer; the event system's switch; actions named by layouts.
#include <gtest/gtest.h>

#include "platform/input/TouchInput.h"
#include "platform/scene/Node.h"
#include "platform/ui/Button.h"
#include "platform/ui/TouchPointerSource.h"
#include "platform/ui/UIImage.h"
#include "platform/ui/UITestSupport.h"
#include "support/LogCapture.h"

namespace td::test {
namespace {

constexpr const char* kTwoButtons = R"({
  "name": "Screen", "components": [{"type": "Canvas"}],
  "children": [
    {"name": "Play", "components": [{"type": "RectTransform", "anchoredPosition": [0, 0], "sizeDelta": [300, 120]},
                                    {"type": "Image"}, {"type": "Button", "action": "Test.Play"}]},
    {"name": "Shop", "components": [{"type": "RectTransform", "anchoredPosition": [0, 300], "sizeDelta": [300, 120]},
                                    {"type": "Image"}, {"type": "Button", "action": "Test.Shop"}]}
  ]})";

class ButtonEvents : public ::testing::Test {
 protected:
  void SetUp() override {
    t.ui.actions().Register("Test.Play", [this] { ++plays; });
    t.ui.actions().Register("Test.Shop", [this] { ++shops; });
    screen = &t.Build(kTwoButtons);
    play = screen->Find("Play")->GetComponent<Button>();
    t.Frames(1);
  }
  UITestScene t;
  Node* screen = nullptr;
  Button* play = nullptr;
  int plays = 0;
  int shops = 0;
  const glm::vec2 playAt{540, 960};
  const glm::vec2 shopAt{540, 1260};
};

TEST_F(ButtonEvents, ATapClicksTheButtonUnderIt) {
  t.pointer.Tap(playAt + glm::vec2(100, 40));
  t.Frames(1);
  EXPECT_TRUE(play->isPressed());
  EXPECT_NE(play->node().GetComponent<UIImage>()->stateTint, glm::vec4(1.0f));  // the pressed look
  t.Frames(2);
  EXPECT_EQ(plays, 1);
  EXPECT_EQ(shops, 0);
  EXPECT_FALSE(play->isPressed());
  EXPECT_EQ(play->node().GetComponent<UIImage>()->color, glm::vec4(1.0f));  // the tint itself untouched
}

TEST_F(ButtonEvents, LiftingElsewhereOrAfterADragDoesNotClick) {
  t.pointer.Gesture(playAt, shopAt, 3);                     // slid onto another button
  t.pointer.Gesture(playAt, playAt + glm::vec2(0, 50), 1);  // slid within the button: a click still
  t.Frames(12);
  EXPECT_EQ(plays, 1);
  EXPECT_EQ(shops, 0);
}

TEST_F(ButtonEvents, AFingerThatVanishesOrStartsLateClicksNothing) {
  t.pointer.queue.push_back({true, 1, playAt, PointerPhase::began});
  t.pointer.queue.push_back({false, 0, {}, PointerPhase::began});     // lost without an ended phase
  t.pointer.queue.push_back({true, 2, playAt, PointerPhase::moved});  // first seen already moving
  t.pointer.queue.push_back({true, 2, playAt, PointerPhase::ended});
  t.Frames(6);
  EXPECT_EQ(plays, 0);
}

TEST_F(ButtonEvents, SwitchingTheEventSystemOffEndsThePressWithoutAClick) {
  t.pointer.queue.push_back({true, 1, playAt, PointerPhase::began});
  t.Frames(1);
  ASSERT_TRUE(play->isPressed());
  t.ui.eventSystem().SetEnabled(false);
  EXPECT_FALSE(play->isPressed());
  t.pointer.queue.push_back({true, 1, playAt, PointerPhase::ended});
  t.pointer.Tap(playAt);
  t.Frames(4);
  EXPECT_EQ(plays, 0);
  // The hit test still answers while events are off.
  EXPECT_TRUE(t.ui.IsPointerOverUIObject(playAt));
  t.ui.eventSystem().SetEnabled(true);
  t.pointer.Tap(playAt);
  t.Frames(3);
  EXPECT_EQ(plays, 1);
}

TEST_F(ButtonEvents, ANonInteractableButtonSwallowsTheTapAndLooksDisabled) {
  play->SetInteractable(false);
  EXPECT_FLOAT_EQ(play->node().GetComponent<UIImage>()->stateTint.a, Button::kDisabledAlpha);
  t.pointer.Tap(playAt);
  t.Frames(3);
  EXPECT_EQ(plays, 0);
  EXPECT_EQ(play->clickCount(), 0);
  play->SetInteractable(true);
  play->Click();
  EXPECT_EQ(plays, 1);
}

TEST_F(ButtonEvents, ADestroyedButtonMidPressIsForgotten) {
  t.pointer.queue.push_back({true, 1, playAt, PointerPhase::began});
  t.Frames(1);
  t.scene.Destroy(play->node());  // gone at the end of the next frame, the finger still down
  t.pointer.queue.push_back({true, 1, playAt, PointerPhase::stationary});
  t.pointer.queue.push_back({true, 1, playAt, PointerPhase::ended});
  t.Frames(3);  // would touch freed memory if the press were kept
  EXPECT_EQ(plays, 0);
  EXPECT_EQ(t.ui.eventSystem().pressed(), nullptr);
}

TEST(LayoutActions, AnUnknownActionIsAContentErrorWithFileAndName) {
  UITestScene t;
  t.ui.actions().Register("MainMenu.SelectPlay", [] {});
  LogCapture log;
  Node& screen = t.Build(R"({"name": "Menu", "components": [{"type": "Canvas"}], "children": [
      {"name": "Play", "components": [{"type": "Image"}, {"type": "Button", "action": "MainMenu.SelectPlay"}]},
      {"name": "Typo", "components": [{"type": "Image"}, {"type": "Button", "action": "MainMenu.SelectPaly"}]}]})",
                         nullptr, "ui/screens/MenuMain.json");
  EXPECT_EQ(log.Count(LogLevel::warning), 1);
  EXPECT_TRUE(log.Contains("ui/screens/MenuMain.json: Menu/Typo"));
  EXPECT_TRUE(log.Contains("unknown action 'MainMenu.SelectPaly'"));
  // The button is still there, calling nothing.
  Button* typo = screen.Find("Typo")->GetComponent<Button>();
  ASSERT_NE(typo, nullptr);
  EXPECT_TRUE(typo->action.empty());
  EXPECT_EQ(screen.Find("Play")->GetComponent<Button>()->action, "MainMenu.SelectPlay");
}

TEST(TouchPointer, AFingerOnTheTouchInputClicksThroughTheSamePath) {
  // Touch input first in the frame, then the UI: the order the game adds its systems in.
  Scene scene;
  TouchInput& touches = scene.AddSystem(std::make_unique<TouchInput>());
  UISystem& ui = scene.AddSystem(std::make_unique<UISystem>(glm::vec2(1080, 1920)));
  RegisterUIComponents(scene.registry());
  TouchPointerSource pointer(touches);
  ui.SetPointerSource(&pointer);
  int plays = 0;
  ui.actions().Register("Test.Play", [&] { ++plays; });
  std::vector<std::string> errors;
  Instantiate(scene, NodeTemplate::FromJson(nlohmann::json::parse(kTwoButtons), errors), nullptr, "test");
  const TouchEvent down{TouchEventKind::down, kScriptTouchSource, {540, 960}};
  const TouchEvent up{TouchEventKind::up, kScriptTouchSource, {545, 965}};
  touches.Schedule(2, down);
  touches.Schedule(2, up);  // down and up between two frames: a quick tap is not lost
  touches.Schedule(6, TouchEvent{TouchEventKind::down, kScriptTouchSource, {540, 960}});
  touches.Schedule(7, TouchEvent{TouchEventKind::cancel, kScriptTouchSource, {540, 960}});
  for (int i = 0; i < 10; ++i) scene.Frame(kUIFrame);
  EXPECT_EQ(plays, 1);  // the cancelled press clicks nothing
}

}  // namespace
}  // namespace td::test
