// The animator: normalized-time play, triggers and cross-fades, exit times, layers, the
// enable switch, culling, and controllers with mistakes in them.
#include <gtest/gtest.h>

#include "platform/anim/Animator.h"
#include "platform/scene/Node.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/UIImage.h"
#include "platform/ui/UITestSupport.h"
#include "support/LogCapture.h"

namespace td::test {
namespace {

// Poses a small widget tree with an Animator and checks what lands on its nodes. The fixture
// builds the tree, adds the animator and hands it the controller parsed from this JSON; the tests
// then start states with Play or SetTrigger, pass time with Step or whole scene frames, and read
// the result back from the transform, CanvasGroup and image. Track paths are relative to the
// animator's node, and an empty path is that node itself. The last test leaves the fixture aside
// and loads a controller full of mistakes.
constexpr const char* kController = R"({
  "triggers": ["press", "release"],
  "clips": {
    "idle": {"length": 1, "loop": true, "tracks": [{"path": "Body", "property": "position", "keys": [[0, [0, 0, 0]]]}]},
    "move": {"length": 2, "tracks": [
      {"path": "Body", "property": "position", "keys": [[0, [0, 0, 0]], [2, [100, 0, 0]]]},
      {"path": "", "property": "alpha", "keys": [[0, 0], [2, 1]]},
      {"path": "Body", "property": "color", "keys": [[0, [1, 0, 0, 1]], [2, [0, 0, 1, 1]]]},
      {"path": "Flag", "property": "active", "keys": [[0, 0], [1, 1]]}]},
    "spin": {"length": 1, "tracks": [{"path": "Body", "property": "rotation", "keys": [[0, [0, 0, 0]], [1, [0, 0, 90]]]},
                                     {"path": "Body", "property": "scale", "keys": [[0, 1], [1, 2]]}]},
    "lift": {"length": 1, "tracks": [{"path": "Body", "property": "position", "keys": [[0, [0, 500, 0]]]}]}
  },
  "layers": [
    {"name": "Base", "default": "idle",
     "states": ["idle", "move", "spin"],
     "transitions": [
       {"from": "any", "to": "move", "trigger": "press", "duration": 0.5},
       {"from": "move", "to": "idle", "trigger": "release"},
       {"from": "spin", "to": "idle", "exitTime": 1}]},
    {"name": "Overlay", "default": "none", "states": [{"name": "none", "clip": ""}, "lift"]}
  ]})";

class AnimatorFixture : public ::testing::Test {
 protected:
  // The tree comes first because the tracks need targets: CanvasGroup on the root for alpha, Image
  // on Body for color, and a Flag that starts inactive so the active track has something to
  // change.
  void SetUp() override {
    root = &t.Build(R"({"name": "Widget", "components": [{"type": "Canvas"}, {"type": "CanvasGroup"}], "children": [
        {"name": "Body", "components": [{"type": "RectTransform"}, {"type": "Image"}]},
        {"name": "Flag", "active": false}]})");
    animator = &root->AddComponent<Animator>();
    animator->SetController(AnimatorController::FromJson(nlohmann::json::parse(kController), "test"));
    body = root->Find("Body");
    rect = body->GetComponent<RectTransform>();
  }
  float x() const { return rect->anchoredPosition.x; }

  // Owns the scene that the raw pointers below point into. GoogleTest builds a new fixture for
  // each test, so no pose or trigger carries over.
  UITestScene t;
  Node* root = nullptr;
  Node* body = nullptr;
  RectTransform* rect = nullptr;
  Animator* animator = nullptr;
};

TEST_F(AnimatorFixture, PlayAtANormalizedTimePosesAtOnceAndRunsOnFromThere) {
  // Normalized 0.5 of the 2 s clip is 1 s, so x is halfway from 0 to 100. No Step has run: Play
  // itself writes the pose.
  animator->Play("move", 0, 0.5f);
  EXPECT_FLOAT_EQ(x(), 50.0f);
  EXPECT_FLOAT_EQ(root->GetComponent<CanvasGroup>()->alpha, 0.5f);
  EXPECT_TRUE(root->Find("Flag")->activeSelf());  // active steps at its key (1 s)
  EXPECT_EQ(body->GetComponent<UIImage>()->color, glm::vec4(0.5f, 0.0f, 0.5f, 1.0f));
  // Step takes seconds, not normalized time: 0.5 s of a 2 s clip adds 0.25, giving 0.75 and x =
  // 75.
  animator->Step(0.5f);
  EXPECT_FLOAT_EQ(x(), 75.0f);
  EXPECT_FLOAT_EQ(animator->normalizedTime(0), 0.75f);
  animator->Play("move", -1, 1.0f);  // layer -1: the first layer with the state
  EXPECT_FLOAT_EQ(x(), 100.0f);
  animator->Step(5.0f);  // a finished clip holds its last pose
  EXPECT_FLOAT_EQ(x(), 100.0f);
  // Going back to the start must also undo the active track, whose key at 0 holds 0.
  animator->Play("move", 0, 0.0f);
  EXPECT_FALSE(root->Find("Flag")->activeSelf());

  // Rotation keys are Euler degrees, while the node holds a quaternion that glm reads back in
  // radians, hence the conversion and the tolerance. A scale key may be a single number: halfway
  // from 1 to 2 is 1.5.
  animator->Play("spin", 0, 0.5f);
  EXPECT_NEAR(glm::degrees(glm::eulerAngles(body->localRotation()).z), 45.0f, 1e-3f);
  EXPECT_NEAR(body->localScale().x, 1.5f, 1e-5f);
}

TEST_F(AnimatorFixture, TriggersCrossFadeAndStaySetUntilUsed) {
  animator->Play("idle", 0, 0.0f);
  animator->SetTrigger("release");  // no transition from idle on release: it waits
  animator->SetTrigger("press");
  // A step of no length still takes transitions. Starting the fade uses up press but leaves
  // release set.
  animator->Step(0.0f);
  EXPECT_TRUE(animator->IsInTransition(0));
  EXPECT_FALSE(animator->IsTriggerSet("press"));
  EXPECT_TRUE(animator->IsTriggerSet("release"));
  // The incoming clip runs during the fade: 0.25 s of its 2 s gives x = 12.5, and 0.25 s of the
  // 0.5 s fade gives the weight.
  animator->Step(0.25f);  // half way: idle's 0 blended with move's 12.5 at weight 0.5
  EXPECT_NEAR(x(), 6.25f, 1e-3f);
  // Until the fade is over, the state reported is the one being left.
  EXPECT_EQ(animator->currentState(0), "idle");
  animator->Step(0.25f);
  EXPECT_FALSE(animator->IsInTransition(0));
  // The fade ended in move, and the waiting release fires at once (no fade).
  EXPECT_EQ(animator->currentState(0), "idle");
  EXPECT_FALSE(animator->IsTriggerSet("release"));

  // A trigger reset before the next step starts nothing.
  animator->SetTrigger("press");
  animator->ResetTrigger("press");
  animator->Step(0.1f);
  EXPECT_FALSE(animator->IsInTransition(0));
  EXPECT_EQ(animator->currentState(0), "idle");

  // Captures only from here on. Unknown names each warn once and leave the current state alone.
  LogCapture log;
  animator->SetTrigger("pres");
  animator->Play("jump");
  EXPECT_EQ(log.Count(LogLevel::warning, "no trigger 'pres'"), 1);
  EXPECT_EQ(log.Count(LogLevel::warning, "no state 'jump'"), 1);
  EXPECT_EQ(animator->currentState(0), "idle");
}

TEST_F(AnimatorFixture, ExitTimeTransitionsAndLayersThatOverride) {
  animator->Play("spin", 0, 0.0f);
  animator->Step(0.9f);
  EXPECT_EQ(animator->currentState(0), "spin");
  // Brings the 1 s clip to 1.1 s, past its exit time of 1. That transition has neither trigger nor
  // duration, so idle is current within the same step.
  animator->Step(0.2f);
  EXPECT_EQ(animator->currentState(0), "idle");

  animator->Play("move", 0, 0.5f);
  // The overlay's default state has an empty clip, so it drives nothing until lift plays. Its
  // position replaces the whole vector, taking x from 50 to 0 as well as setting y.
  animator->Play("lift", 1, 0.0f);
  EXPECT_FLOAT_EQ(rect->anchoredPosition.y, 500.0f);  // the later layer's position wins
  EXPECT_FLOAT_EQ(x(), 0.0f);
  EXPECT_FLOAT_EQ(root->GetComponent<CanvasGroup>()->alpha, 0.5f);  // what it does not drive stays
}

TEST_F(AnimatorFixture, ADisabledAnimatorStandsStillAndCullingSkipsOnlyTransforms) {
  animator->Play("move", 0, 0.0f);
  animator->SetEnabled(false);
  t.Simulate(1.0f);
  EXPECT_FLOAT_EQ(animator->normalizedTime(0), 0.0f);
  animator->SetEnabled(true);
  // One second of the 2 s clip moves x to 50. The tolerance of 1 is 0.02 s of movement, leaving
  // room for frame stepping.
  t.Simulate(1.0f);
  EXPECT_NEAR(x(), 50.0f, 1.0f);

  animator->cullingMode = Animator::Culling::cullUpdateTransforms;
  // Hidden, the animator keeps its clock and its alpha track running: 1.5 s of 2 s gives 0.75,
  // while x stays put.
  animator->visible = false;
  const float before = x();
  t.Simulate(0.5f);
  EXPECT_FLOAT_EQ(x(), before);
  EXPECT_NEAR(root->GetComponent<CanvasGroup>()->alpha, 0.75f, 0.02f);
  animator->visible = true;
  // The clip ran on while hidden, so one visible frame jumps x to about 75 instead of resuming
  // from 50.
  t.Frames(1);
  EXPECT_NEAR(x(), 75.0f, 1.5f);
}

TEST(AnimatorController, MistakesAreWarningsAndTheRestStillWorks) {
  LogCapture log;
  auto controller = AnimatorController::FromJson(nlohmann::json::parse(R"({
    "triggers": ["go", 5],
    "clips": {"a": {"tracks": [{"path": "", "property": "wobble", "keys": [[0, 1]]},
                               {"path": "", "property": "position", "keys": [[0, 1]]},
                               {"path": "Missing", "property": "scale", "keys": [[0, 1], [0.5, 2]]}]}},
    "layers": [{"default": "nowhere", "states": ["a", {"name": "b", "clip": "c"}],
                "transitions": [{"from": "a", "to": "zz", "trigger": "go"}, {"from": "a", "to": "b"},
                                {"from": "a", "to": "b", "trigger": "stop"}, {"from": "a", "to": "b", "trigger": "go"}]}]
  })"),
                                                 "ui/anim/broken.json");
  // One warning for each mistake: the trigger 5, the property wobble, a position key that is not a
  // vector, the default nowhere, the clip c, the target zz, a transition with neither trigger nor
  // exit time, and the trigger stop.
  EXPECT_EQ(log.Count(LogLevel::warning, "ui/anim/broken.json"), 8);
  EXPECT_EQ(controller->triggers.size(), 1u);
  ASSERT_EQ(controller->clips.size(), 1u);
  EXPECT_EQ(controller->clips[0].tracks.size(), 1u);   // only the scale track was well-formed
  EXPECT_FLOAT_EQ(controller->clips[0].length, 0.5f);  // no length: the last key's time
  EXPECT_EQ(controller->layers[0].transitions.size(), 1u);

  UITestScene t;
  Node& node = t.scene.CreateNode("lonely");
  Animator& animator = node.AddComponent<Animator>();
  animator.SetController(controller);
  animator.Play("a");  // binds: the missing child is reported once and skipped
  animator.SetTrigger("go");
  // State b is kept although its clip does not exist, so the one surviving transition can still
  // reach it.
  animator.Step(0.1f);
  EXPECT_EQ(animator.currentState(0), "b");
  EXPECT_EQ(log.Count(LogLevel::warning, "'Missing', which is not there"), 1);

  // With no controller set, Play and Step do nothing and the state name is empty.
  Animator& empty = t.scene.CreateNode("empty").AddComponent<Animator>();
  empty.Play("x");
  empty.Step(1.0f);
  EXPECT_EQ(empty.currentState(0), "");
}

}  // namespace
}  // namespace td::test
