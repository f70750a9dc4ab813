// Touch state frame by frame: phases from scripted input, quick taps, several fingers, and
// the mouse (through SDL events) as a finger.
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include "platform/input/SdlTouchSource.h"
#include "platform/input/TouchInput.h"
#include "platform/scene/Scene.h"

namespace td {
namespace {

constexpr float kFrame = 1.0f / 60.0f;

class TouchInputTest : public testing::Test {
 protected:
  TouchInputTest() : input_(scene_.AddSystem(std::make_unique<TouchInput>())) {}

  /// Runs a frame; returns the first touch's phase, or nothing when no finger is reported.
  std::optional<TouchPhase> Step() {
    scene_.Frame(kFrame);
    if (input_.touchCount() == 0) return std::nullopt;
    return input_.GetTouch(0).phase;
  }

  void Script(int64_t frame, TouchEventKind kind, float x, float y) {
    input_.Schedule(frame, TouchEvent{kind, kScriptTouchSource, glm::vec2(x, y)});
  }

  Scene scene_;
  TouchInput& input_;
};

TEST_F(TouchInputTest, ScriptedTouchGoesBeganMovedStationaryEndedThenNone) {
  Script(1, TouchEventKind::down, 100, 200);
  Script(2, TouchEventKind::move, 110, 190);
  Script(4, TouchEventKind::up, 120, 180);
  EXPECT_EQ(Step(), std::nullopt);  // frame 0
  EXPECT_EQ(Step(), TouchPhase::began);
  EXPECT_EQ(input_.GetTouch(0).position, glm::vec2(100, 200));
  EXPECT_EQ(Step(), TouchPhase::moved);
  EXPECT_EQ(input_.GetTouch(0).deltaPosition, glm::vec2(10, -10));
  EXPECT_EQ(Step(), TouchPhase::stationary);
  EXPECT_EQ(input_.GetTouch(0).deltaPosition, glm::vec2(0, 0));
  EXPECT_EQ(Step(), TouchPhase::ended);  // still reported in the frame it lifts
  EXPECT_EQ(input_.GetTouch(0).position, glm::vec2(120, 180));
  EXPECT_EQ(input_.pointerPosition(), glm::vec2(120, 180));
  EXPECT_EQ(Step(), std::nullopt);
  EXPECT_EQ(input_.scheduledCount(), 0);
}

TEST_F(TouchInputTest, TapWithinOneFrameIsBeganThenEnded) {
  // Down and up between two frames: the frame must still see the press, the next the lift.
  Step();
  input_.Push(TouchEvent{TouchEventKind::down, 7, glm::vec2(5, 5)});
  input_.Push(TouchEvent{TouchEventKind::up, 7, glm::vec2(5, 5)});
  EXPECT_EQ(Step(), TouchPhase::began);
  EXPECT_EQ(Step(), TouchPhase::ended);
  EXPECT_EQ(Step(), std::nullopt);
  // A move in the frame it went down keeps it began.
  input_.Push(TouchEvent{TouchEventKind::down, 7, glm::vec2(5, 5)});
  input_.Push(TouchEvent{TouchEventKind::move, 7, glm::vec2(9, 5)});
  EXPECT_EQ(Step(), TouchPhase::began);
  EXPECT_EQ(input_.GetTouch(0).position, glm::vec2(9, 5));
}

TEST_F(TouchInputTest, FingersKeepOrderAndIdsAndCancelEndsATouch) {
  input_.Push(TouchEvent{TouchEventKind::down, 100, glm::vec2(1, 1)});
  input_.Push(TouchEvent{TouchEventKind::down, 200, glm::vec2(2, 2)});
  Step();
  ASSERT_EQ(input_.touchCount(), 2);
  EXPECT_EQ(input_.GetTouch(0).fingerId, 0);
  EXPECT_EQ(input_.GetTouch(1).fingerId, 1);
  input_.Push(TouchEvent{TouchEventKind::up, 100, glm::vec2(1, 1)});
  Step();
  EXPECT_EQ(input_.GetTouch(0).phase, TouchPhase::ended);
  EXPECT_EQ(input_.GetTouch(1).phase, TouchPhase::stationary);
  Step();
  ASSERT_EQ(input_.touchCount(), 1);
  EXPECT_EQ(input_.GetTouch(0).fingerId, 1);  // the second finger keeps its id and becomes touch 0
  input_.Push(TouchEvent{TouchEventKind::down, 300, glm::vec2(3, 3)});
  input_.Push(TouchEvent{TouchEventKind::cancel, 200, glm::vec2(2, 2)});
  Step();
  EXPECT_EQ(input_.GetTouch(0).phase, TouchPhase::cancelled);
  EXPECT_EQ(input_.GetTouch(1).fingerId, 0);  // the lowest free id
  // Stray events (an up with no finger down, more fingers than tracked) change nothing.
  input_.Push(TouchEvent{TouchEventKind::up, 999, glm::vec2(0, 0)});
  for (int i = 0; i < TouchInput::kMaxTouches + 3; ++i) {
    input_.Push(TouchEvent{TouchEventKind::down, 1000 + i, glm::vec2(0, 0)});
  }
  Step();
  EXPECT_EQ(input_.touchCount(), TouchInput::kMaxTouches);
}

TEST_F(TouchInputTest, ScriptFramesInThePastArriveNextFrame) {
  Step();
  Step();
  Script(0, TouchEventKind::down, 1, 1);  // frame 0 is over
  EXPECT_EQ(Step(), TouchPhase::began);
}

SDL_Event MouseButton(Uint32 type, int x, int y, Uint8 button = SDL_BUTTON_LEFT, Uint32 which = 0) {
  SDL_Event event{};
  event.type = type;
  event.button.button = button;
  event.button.which = which;
  event.button.x = x;
  event.button.y = y;
  return event;
}

SDL_Event MouseMotion(int x, int y, Uint32 which = 0) {
  SDL_Event event{};
  event.type = SDL_MOUSEMOTION;
  event.motion.which = which;
  event.motion.x = x;
  event.motion.y = y;
  return event;
}

TEST_F(TouchInputTest, LeftMouseButtonIsAFingerWithTheOriginAtTheBottomLeft) {
  SdlTouchSource source(input_);
  source.SetSizes(540, 960, 1080, 1920);  // a high-density screen: two pixels a point
  source.Handle(MouseMotion(10, 20));
  Step();
  EXPECT_EQ(input_.touchCount(), 0);  // hovering is no touch
  EXPECT_EQ(input_.pointerPosition(), glm::vec2(20, 1920 - 40));

  source.Handle(MouseButton(SDL_MOUSEBUTTONDOWN, 100, 900));
  EXPECT_EQ(Step(), TouchPhase::began);
  EXPECT_EQ(input_.GetTouch(0).position, glm::vec2(200, 120));
  source.Handle(MouseMotion(110, 900));
  EXPECT_EQ(Step(), TouchPhase::moved);
  source.Handle(MouseButton(SDL_MOUSEBUTTONDOWN, 110, 900, SDL_BUTTON_RIGHT));  // other buttons are no finger
  EXPECT_EQ(Step(), TouchPhase::stationary);
  source.Handle(MouseButton(SDL_MOUSEBUTTONUP, 110, 900));
  EXPECT_EQ(Step(), TouchPhase::ended);
  EXPECT_EQ(Step(), std::nullopt);

  // Mouse events SDL makes from touches are not a second finger.
  source.Handle(MouseButton(SDL_MOUSEBUTTONDOWN, 5, 5, SDL_BUTTON_LEFT, SDL_TOUCH_MOUSEID));
  EXPECT_EQ(Step(), std::nullopt);

  // Losing focus while held cancels the touch: its release would never come.
  source.Handle(MouseButton(SDL_MOUSEBUTTONDOWN, 100, 900));
  Step();
  source.CancelHeld();
  EXPECT_EQ(Step(), TouchPhase::cancelled);
}

TEST_F(TouchInputTest, SdlFingersBecomeTouches) {
  SdlTouchSource source(input_);
  source.SetSizes(540, 960, 540, 960);
  SDL_Event event{};
  event.type = SDL_FINGERDOWN;
  event.tfinger.fingerId = 3;
  event.tfinger.x = 0.5f;
  event.tfinger.y = 0.25f;  // SDL counts from the top
  source.Handle(event);
  EXPECT_EQ(Step(), TouchPhase::began);
  EXPECT_EQ(input_.GetTouch(0).position, glm::vec2(270, 720));
  event.type = SDL_FINGERUP;
  source.Handle(event);
  EXPECT_EQ(Step(), TouchPhase::ended);
}

}  // namespace
}  // namespace td
