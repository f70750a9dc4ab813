// The camera rig: follow-offset transitions, damping snap and restore, shakes, slow motion,
// roll, field of view by aspect, the path view and its fraction, the sliding views.
#include <gtest/gtest.h>

#include <glm/geometric.hpp>

#include "control/CameraFollow.h"
#include "control/CameraLookAt.h"
#include "control/ControlFixture.h"
#include "control/FollowCamera.h"
#include "control/SplineFollower.h"
#include "core/StaticValues.h"
#include "platform/scene/Time.h"
#include "round/SplinePath.h"

namespace td {
namespace {

using test::ControlScene;

// Compares the lengths of two successive steps, because an approach at a fixed speed would also
// reach the target but would not make the second step longer than the first.
TEST(CameraOffset, TransitionAcceleratesAndEndsWithinATenth) {
  ControlScene t;
  const glm::vec3 target = StaticValues::CameraIngameOffset;
  t.camera->SetFollowOffset(target, true, 2.0f);
  ASSERT_TRUE(t.camera->isNewOffset);
  const glm::vec3 start = t.camera->cur_offset_pos;
  t.Step();
  const float first = glm::distance(start, t.camera->cur_offset_pos);
  glm::vec3 before = t.camera->cur_offset_pos;
  t.Step();
  const float second = glm::distance(before, t.camera->cur_offset_pos);
  EXPECT_GT(second, first) << "starts slowly and speeds up";
  // Twenty seconds is ample time for the transition to end by itself. It stops anywhere within 0.1
  // of the target, so the last check compares the body with cur_offset_pos and not with the exact
  // target.
  t.Simulate(20.0f);
  EXPECT_FALSE(t.camera->isNewOffset);
  EXPECT_LT(glm::distance(t.camera->cur_offset_pos, target), 0.1f);
  EXPECT_EQ(t.camera->body()->followOffset, t.camera->cur_offset_pos) << "the offset stays where it stopped";
}

// Callers may ask for the same offset repeatedly while it is being approached. The repeat must
// leave the transition wholly as it was: the gathered speed, the present offset and the first
// call's target speed of 2, not the 12 asked for later.
TEST(CameraOffset, TheTargetedOffsetAgainDoesNotRestartEvenAtAnotherSpeed) {
  ControlScene t;
  t.camera->SetFollowOffset(StaticValues::CameraIngameOffset, true, 2.0f);
  t.Simulate(0.5f);
  const float speed = t.camera->lerpSpeed;
  const glm::vec3 now = t.camera->cur_offset_pos;
  t.camera->SetFollowOffset(StaticValues::CameraIngameOffset, true, 12.0f);
  EXPECT_EQ(t.camera->lerpSpeed, speed);
  EXPECT_EQ(t.camera->tarLerpSpeed, 2.0f);
  EXPECT_EQ(t.camera->cur_offset_pos, now);
  // Another offset restarts from the present one at speed 0.
  t.camera->SetFollowOffset(StaticValues::CameraIngameLookOffset, true, 1.0f);
  EXPECT_EQ(t.camera->lerpSpeed, 0.0f);
  EXPECT_EQ(t.camera->cur_offset_pos, t.camera->body()->followOffset);
}

// With false as the second argument the offset is set at once. The half second simulated
// afterwards would reveal a leftover transition still pulling the camera toward the old target.
TEST(CameraOffset, AJumpEndsARunningTransition) {
  ControlScene t;
  t.camera->SetFollowOffset(StaticValues::CameraIngameOffset, true, 2.0f);
  t.Simulate(0.3f);
  t.camera->SetFollowOffset(StaticValues::CameraMapOffset, false, 2.0f);
  EXPECT_FALSE(t.camera->isNewOffset);
  t.Simulate(0.5f);
  EXPECT_EQ(t.camera->body()->followOffset, StaticValues::CameraMapOffset);
  EXPECT_EQ(t.camera->cur_offset_pos, StaticValues::CameraMapOffset);
}

TEST(CameraDamping, AViewChangeSnapsAndTheDampingComesBackATenthLater) {
  ControlScene t;
  // A copy taken before the snap, since the zeroing overwrites the values that must come back.
  const auto scene = t.camera->body()->damping;
  t.camera->GameSceneSmooth(0.0f);
  t.camera->RestoreGameSceneSmooth();
  for (float d : t.camera->body()->damping) EXPECT_EQ(d, 0.0f);
  // The two waits bracket the tenth of a second: at 0.05 s the damping is still zero, at 0.12 s it
  // is restored.
  t.Simulate(0.05f);
  for (float d : t.camera->body()->damping) EXPECT_EQ(d, 0.0f);
  t.Simulate(0.07f);
  EXPECT_EQ(t.camera->body()->damping, scene);
}

TEST(CameraLens, FieldOfViewByAspectAndTheWideLayout) {
  struct Case {
    int width, height;
    float fov;
    bool wide;
  };
  // Below an aspect of 1 the expected angles lie on one line, about 48 + 36.67 * (1 - aspect):
  // 768x1024 is 0.75, giving 48 + 9.17 = 57.17. From square upward the angle stays at 48. The wide
  // layout begins somewhere between aspects 0.5625 and 0.75, so a portrait screen can be wide too.
  const Case cases[] = {{900, 1600, 64.04f, false},
                        {768, 1024, 57.17f, true},
                        {800, 800, 48.0f, true},
                        {1600, 900, 48.0f, true},
                        {100, 1000, 81.0f, false}};
  for (const Case& c : cases) {
    ControlScene t;
    t.render.SetScreenSize(c.width, c.height);
    t.camera->UpdateCameraResolution();
    EXPECT_NEAR(t.rig.gameCamera->fieldOfView, c.fov, 0.02f) << c.width << "x" << c.height;
    EXPECT_EQ(t.rig.handsCamera->fieldOfView, t.rig.gameCamera->fieldOfView) << "the hands see as the game does";
    EXPECT_EQ(t.camera->isWideScreen, c.wide);
  }
}

TEST(CameraLens, MenuItemsCameraSwitchFarClipAndShakes) {
  ControlScene t;
  t.camera->UICameraView(true);
  EXPECT_FALSE(t.rig.gameCamera->enabled());
  EXPECT_FALSE(t.rig.handsCamera->enabled());
  EXPECT_TRUE(t.rig.menuItemsCamera->enabled());
  t.camera->UICameraView(false);
  EXPECT_TRUE(t.rig.gameCamera->enabled());
  EXPECT_FALSE(t.rig.menuItemsCamera->enabled());
  t.camera->SetDistance(256.0f);
  EXPECT_EQ(t.rig.gameCamera->farClipPlane, 256.0f);

  t.Simulate(3.0f);  // settled on the rig
  // The body position is where the camera rests without a shake, so the distance from it measures
  // the shake alone.
  const glm::vec3 body = t.camera->body()->bodyPosition();
  ASSERT_EQ(t.camera->cam_impulse.size(), 3u);
  t.camera->Impulse(1);
  t.camera->Impulse(7);  // no such source: nothing
  // Keeps the largest distance over twenty steps, as a shake may pass close to the rest position
  // on any single one.
  float widest = 0.0f;
  for (int i = 0; i < 20; ++i) {
    t.Step();
    widest = std::max(widest, glm::distance(t.rig.gameCamera->node().position(), body));
  }
  EXPECT_GT(widest, 0.1f);
  t.Simulate(1.0f);
  EXPECT_LT(glm::distance(t.rig.gameCamera->node().position(), body), 1e-4f);
}

// There are two phases: the hold, which ends when isSlowMo turns true, and the recovery, which
// ends when it turns false again. isSlowMoActive spans both. Two frame times are tried because the
// hold is measured in game time but the recovery in frames.
TEST(CameraTime, SlowMotionRecoversByAHundredthAFrameToExactlyOne) {
  for (float frame : {1.0f / 60.0f, 1.0f / 20.0f}) {
    ControlScene t;
    t.camera->SlowMoActivate(0.5f, 0.3f);
    EXPECT_FLOAT_EQ(Time::timeScale(), 0.3f);
    EXPECT_TRUE(t.camera->isSlowMoActive);
    // Half a second of game time at 0.3 is 1.67 s of real time.
    int frames = 0;
    // At 1/60 s a frame adds 0.005 s of game time, so the hold takes about 100 frames; at 1/20 s
    // it takes about 34. The limit of 1000 turns a hold that never ends into a failed assertion
    // instead of a hang.
    while (!t.camera->isSlowMo && frames < 1000) {
      t.scene.Frame(frame);
      ++frames;
    }
    ASSERT_TRUE(t.camera->isSlowMo);
    EXPECT_NEAR(static_cast<float>(frames) * frame * 0.3f, 0.5f, frame * 0.3f + 1e-3f);
    const float at = Time::timeScale();
    t.scene.Frame(frame);
    EXPECT_NEAR(Time::timeScale(), at + 0.01f, 1e-5f) << "per frame, whatever the frame time";
    // From 0.3 to 1 at 0.01 a frame is about 70 frames, so 100 are enough. The exact comparison
    // that follows demands that the last step land on 1, not merely near it.
    for (int i = 0; i < 100 && t.camera->isSlowMo; ++i) t.scene.Frame(frame);
    EXPECT_EQ(Time::timeScale(), 1.0f);
    EXPECT_FALSE(t.camera->isSlowMoActive);
  }
}

// The roll may go to either side, so the size is checked without its sign, and then the camera
// must lean to the side of the chosen target.
TEST(CameraTime, RollTurnsTowardThirtyDegreesAndGoesBackAtOnce) {
  ControlScene t;
  t.camera->StartRotation();
  EXPECT_EQ(std::abs(t.camera->rotate_target), 30.0f);
  t.Simulate(1.0f);
  EXPECT_GT(std::abs(t.rig.gameCamera->roll), 10.0f);
  EXPECT_EQ(t.rig.gameCamera->roll > 0.0f, t.camera->rotate_target > 0.0f);
  t.camera->BackRotation();
  t.Step();
  EXPECT_EQ(t.rig.gameCamera->roll, 0.0f);
}

// Puts the rig on a circular path of radius 100 around the origin, with a level height of 120.
// CameraFollow is driven through static calls, so SetUp asserts that its Instance is this scene's
// component; otherwise the tests would steer one rig and inspect another.
class PathView : public testing::Test {
 protected:
  void SetUp() override {
    Node& pathNode = t.scene.CreateNode("Path");
    path = &pathNode.AddComponent<SplinePath>();
    // Point i sits at i/16 of a turn, so fraction 0.25 is point 4, at (0, 4, 100). The first point
    // is not repeated at the end.
    for (int i = 0; i < 16; ++i) {
      const float a = 6.2831853f * static_cast<float>(i) / 16.0f;
      path->points.emplace_back(100.0f * std::cos(a), 4.0f, 100.0f * std::sin(a));
    }
    CameraFollow::SetSplineFollow(path);
    CameraFollow::SetHeight(120.0f);
    follow = t.rig.rig->GetComponent<CameraFollow>();
    ASSERT_EQ(CameraFollow::Instance, follow);
  }
  /// The look input takes the rig to FRACTION of the path.
  void MoveTo(float fraction) { CameraFollow::SetInput(glm::vec2(fraction - follow->move_hor, 0.0f)); }

  ControlScene t;
  SplinePath* path = nullptr;
  CameraFollow* follow = nullptr;
};

TEST_F(PathView, TheRigSitsAtTheFractionOfThePathLiftedByItsHeight) {
  struct Case {
    float fraction;
    glm::vec3 ground;
  };
  // The ground points are the path's own at each quarter. The expected height adds half the level
  // height, 120 / 2 = 60, and the look target rises to a quarter of it, 30.
  const Case cases[] = {{0.0f, {100, 4, 0}}, {0.25f, {0, 4, 100}}, {0.5f, {-100, 4, 0}}, {0.75f, {0, 4, -100}}};
  CameraFollow::BeginCamera();
  t.Simulate(3.0f);  // the height settles at half the level height
  for (const Case& c : cases) {
    MoveTo(c.fraction);
    t.Step();
    const glm::vec3 at = t.rig.rig->position();
    EXPECT_NEAR(at.x, c.ground.x, 1.0f) << c.fraction;
    EXPECT_NEAR(at.z, c.ground.z, 1.0f) << c.fraction;
    EXPECT_NEAR(at.y, c.ground.y + 60.0f, 0.5f) << c.fraction;
    // The rig faces the look target, which rises with it to at most half the level height.
    const glm::vec3 look = CameraLookAt::Position();
    EXPECT_NEAR(look.y, 30.0f, 0.5f);
    EXPECT_GT(glm::dot(t.rig.rig->forward(), glm::normalize(look - at)), 0.999f);
  }
}

TEST_F(PathView, TheFractionWrapsBothWays) {
  struct Case {
    float start, input, after;
  };
  // Passing an end lands exactly on the other end and drops the excess: 0.995 + 0.01 gives 0, not
  // 0.005, and 0.003 - 0.01 gives 1.
  const Case cases[] = {{0.995f, 0.01f, 0.0f}, {0.003f, -0.01f, 1.0f}, {0.5f, 0.01f, 0.51f}};
  CameraFollow::BeginCamera();
  for (const Case& c : cases) {
    MoveTo(c.start);
    // Added on top of MoveTo's input with no step between, so both must count.
    CameraFollow::SetInput(glm::vec2(c.input, 0.0f));
    t.Step();
    EXPECT_NEAR(follow->move_hor, c.after, 1e-5f) << c.start << " + " << c.input;
  }
  // The menu drift goes round the loop in 20 s and wraps too.
  CameraFollow::ResetCamera();
  MoveTo(0.9f);
  // 2.5 s of a 20 s loop is 0.125, and 0.9 + 0.125 wraps to 0.025.
  t.Simulate(2.5f);
  EXPECT_NEAR(follow->move_hor, 0.025f, 0.002f);
}

TEST_F(PathView, HeightInputIsBoundedByTheLevelHeight) {
  CameraFollow::BeginCamera();
  for (float dy : {500.0f, -900.0f}) {
    CameraFollow::SetInput(glm::vec2(0.0f, dy));
    // Read without a step, since the target is bounded as the input arrives. The second input
    // starts from 120, and 120 - 900 is held at 0.
    EXPECT_EQ(follow->move_ver_tar, dy > 0.0f ? 120.0f : 0.0f);
  }
}

TEST_F(PathView, SlidingStaysInBoundsByDragButGlidesBeyondThem) {
  CameraFollow::SetSlidingMode(true, glm::vec3(0.0f));
  ASSERT_TRUE(follow->isSliding);
  EXPECT_FALSE(t.rig.rig->GetComponent<SplineFollower>()->enabled());
  EXPECT_EQ(t.rig.gameCamera->farClipPlane, 256.0f);
  EXPECT_EQ(t.camera->tar_offset_pos, StaticValues::CameraMapOffset);
  struct Drag {
    glm::vec2 input;
    float x, z;
  };
  // The drags run in sequence, each from where the last one ended, so x stays at -115 while z
  // moves. Input moves the rig one to one: 60 steps of 10 could cover 600 units, far more than the
  // 215 between the x bounds, so every drag ends against a bound.
  const Drag drags[] = {{{10, 0}, 100, 0}, {{-10, 0}, -115, 0}, {{0, 10}, -115, 60}, {{0, -10}, -115, -90}};
  for (const Drag& d : drags) {
    for (int i = 0; i < 60; ++i) {
      CameraFollow::SetInput(d.input);
      t.Step();
    }
    EXPECT_EQ(t.rig.rig->position().x, d.x);
    EXPECT_EQ(t.rig.rig->position().z, d.z);
  }
  CameraFollow::SetInput(glm::vec2(0.0f));
  // Outside the drag bounds on both axes, where x ends at 100 and z at -90.
  const glm::vec3 beyond(300.0f, 0.0f, -200.0f);
  CameraFollow::SetSlidingTarget(beyond);
  t.Simulate(3.0f);
  EXPECT_FALSE(follow->isSlidingTarget);
  EXPECT_LT(glm::distance(t.rig.rig->position(), beyond), 0.5f);
  EXPECT_EQ(CameraLookAt::Position(), t.rig.rig->position() + CameraFollow::LookOffsetMap);
  t.Simulate(0.5f);
  EXPECT_LT(glm::distance(t.rig.rig->position(), beyond), 0.5f) << "a glide's end is kept, not pulled in";
  const glm::vec3 reached = t.rig.rig->position();
  CameraFollow::SetInput(glm::vec2(5.0f, -5.0f));  // farther out: held at the reached place
  t.Step();
  EXPECT_EQ(t.rig.rig->position(), reached);
  CameraFollow::SetInput(glm::vec2(-5.0f, 5.0f));  // back in: it moves
  t.Step();
  // The move starts from the reached place, with no jump back to the drag bounds.
  EXPECT_EQ(t.rig.rig->position(), reached + glm::vec3(-5.0f, 0.0f, 5.0f));
  CameraFollow::SetInput(glm::vec2(0.0f));

  // A second call while sliding changes nothing, not even the view.
  CameraFollow::SetSlidingMode(false, glm::vec3(0.0f));
  EXPECT_EQ(follow->lookOffset, CameraFollow::LookOffsetMap);
  EXPECT_EQ(t.camera->tar_offset_pos, StaticValues::CameraMapOffset);
  // Only this call leaves the sliding mode here, and it hands the rig back to the path follower.
  CameraFollow::StopSlidingMode();
  EXPECT_FALSE(follow->isSliding);
  EXPECT_TRUE(t.rig.rig->GetComponent<SplineFollower>()->enabled());
}

}  // namespace
TEST_F(PathView, TheRoundOffsetStaysLevelBehindATiltedRig) {
  // The rig looks down at the building; the camera must stay the offset's height above it and
  // the offset's distance farther out, not swing up over the roof with the tilt.
  t.camera->SetFollowOffset(StaticValues::CameraIngameOffset, false, 2.0f);
  CameraFollow::BeginCamera();
  t.Simulate(3.0f);
  const glm::vec3 rig = t.rig.rig->position();
  // Guards the premise, as a level rig would pass the checks below whichever way the offset was
  // turned. The rig at about 64 looks at 30 from 100 away, so forward.y is near -0.32.
  ASSERT_LT(t.rig.rig->forward().y, -0.2f);  // the rig is tilted down
  const glm::vec3 eye = t.rig.gameCamera->node().position();
  EXPECT_NEAR(eye.y - rig.y, StaticValues::CameraIngameOffset.y, 0.5f);
  // The path is centred on the origin, so the difference of the two horizontal distances is how
  // much farther out the camera stands. The offset's z is negative behind the rig, hence the minus
  // sign below.
  const float out = std::hypot(eye.x, eye.z) - std::hypot(rig.x, rig.z);
  EXPECT_NEAR(out, -StaticValues::CameraIngameOffset.z, 0.5f);
}

}  // namespace td
