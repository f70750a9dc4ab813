// Joints: bodies held together at an anchor, hinge axes, the world's constraint count as
// bodies come and go, and the body settings ragdolls lean on (frozen rotation, rescaling
// a moving body, ignored pairs of destroyed colliders).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <glm/geometric.hpp>
#include <glm/gtc/quaternion.hpp>

#include "PhysicsTestContext.h"
#include "platform/physics/ConeTwistJoint.h"
#include "platform/physics/HingeJoint.h"
#include "platform/scene/Node.h"
#include "support/LogCapture.h"

namespace td::test {
namespace {

/// A heavier free body at the origin and a ball 2 units off it along +x, joined at the heavy
/// one's centre; the ball's node is a child of the heavy one's, so the joint finds it. No
/// gravity: the ball is flung and the joint alone keeps it on its circle.
struct Pendulum {
  // The limit is in degrees and applies to both sides of the rest pose: a hinge gets -limit to
  // limit, a cone-twist gets it as both swing spans. The default of 170 leaves the swing
  // practically free.
  Pendulum(PhysicsTestContext& context, bool hinge, float limit = 170.0f) {
    // Built as a template is, so the joint wakes with its fields set.
    context.scene().BeginBuild();
    anchor = &context.CreateDynamicSphere(glm::vec3(0.0f), 0.5f, 20.0f);
    // The parent link is what names the other body: connectedBody is not set here, and the first
    // test checks that the joint found the heavy one.
    Node& node = context.scene().CreateNode("ball", &anchor->node());
    node.SetLocalPosition(glm::vec3(2.0f, 0.0f, 0.0f));
    ball = &node.AddComponent<Rigidbody>();
    node.AddComponent<SphereCollider>(0.25f);
    if (hinge) {
      auto& h = node.AddComponent<HingeJoint>();
      // The hinge turns about z, across the arm, which leaves the ball only the x-y plane to move
      // in.
      h.axis = glm::vec3(0.0f, 0.0f, 1.0f);
      h.lowerLimit = -limit;
      h.upperLimit = limit;
      joint = &h;
    } else {
      auto& c = node.AddComponent<ConeTwistJoint>();
      // Here the axis runs along the arm, so the ball can swing away from it in y and in z alike.
      c.axis = glm::vec3(1.0f, 0.0f, 0.0f);
      c.swingSpan1 = c.swingSpan2 = limit;
      joint = &c;
    }
    // The anchor is given in the ball's own space. The ball sits at +2 on x, so -2 leads back to
    // the heavy body's centre.
    joint->anchor = glm::vec3(-2.0f, 0.0f, 0.0f);
    // Fields set after this call would come too late for the joint's waking, so axis, limits and
    // anchor all precede it.
    context.scene().FinishBuild(anchor->node());
  }
  Rigidbody* anchor;
  Rigidbody* ball;
  Joint* joint;
};

/// Degrees between the anchor's +x and the ball's offset from it.
float SwingOf(const Pendulum& p) {
  // The heavy body is free and turns a little itself, so the offset is brought into its frame
  // before measuring. An offset of (0, 2, 0) there normalises to x = 0 and gives 90 degrees; the
  // angle has no sign.
  const glm::vec3 offset = glm::normalize(
      p.anchor->node().InverseTransformDirection(p.ball->node().position() - p.anchor->node().position()));
  // Rounding can leave a unit vector's x just past 1, for which acos returns NaN; the clamp
  // prevents that.
  return glm::degrees(std::acos(std::clamp(offset.x, -1.0f, 1.0f)));
}

TEST(JointTest, KeepsTheBodyAtItsDistanceFromTheAnchorAsItSwings) {
  for (bool hinge : {false, true}) {
    PhysicsTestContext context(PhysicsTestContext::TestSettings(true));
    Pendulum pendulum(context, hinge);
    EXPECT_EQ(pendulum.joint->connectedBody, pendulum.anchor);
    EXPECT_EQ(context.world().constraintCount(), 1);
    // The push has a part in y and a part in z. The hinge must suppress the z part, while the
    // cone-twist must let it through.
    pendulum.ball->SetVelocity(glm::vec3(0.0f, 4.0f, 1.5f));
    for (int i = 0; i < 6; ++i) {
      context.Simulate(0.1f);
      const glm::vec3 offset = pendulum.ball->node().position() - pendulum.anchor->node().position();
      EXPECT_NEAR(glm::length(offset), 2.0f, 0.05f) << (hinge ? "hinge" : "cone-twist");
      if (hinge) {
        const glm::vec3 local = pendulum.anchor->node().InverseTransformDirection(offset);
        EXPECT_NEAR(local.z, 0.0f, 0.1f) << "a hinge about z keeps the ball in the anchor's x-y plane";
      }
    }
    // About 4 units/s on a 2 unit arm is 2 radians/s, or near 69 degrees in the 0.6 s simulated.
    EXPECT_GT(SwingOf(pendulum), 45.0f) << "it swung round";
    if (!hinge) {
      EXPECT_GT(std::abs(pendulum.ball->node().position().z), 0.3f) << "a cone-twist joint swings both ways";
    }
  }
}

TEST(JointTest, LimitsHoldTheSwing) {
  for (bool hinge : {false, true}) {
    PhysicsTestContext context(PhysicsTestContext::TestSettings(true));
    Pendulum pendulum(context, hinge, 30.0f);
    pendulum.ball->SetVelocity(glm::vec3(0.0f, 6.0f, 0.0f));
    float widest = 0.0f;
    for (int i = 0; i < 60; ++i) {
      context.Step();
      // Sampled every frame, because the ball can come back from the limit and its final angle
      // would hide the peak.
      widest = std::max(widest, SwingOf(pendulum));
    }
    // The lower bound proves that the ball really went for the 30 degree limit, which it nears in
    // under 0.2 s; the upper one allows the joint ten degrees of give.
    EXPECT_GT(widest, 20.0f) << (hinge ? "hinge" : "cone-twist");
    EXPECT_LT(widest, 40.0f) << (hinge ? "hinge" : "cone-twist");
  }
}

TEST(JointTest, TheConstraintLeavesAndReturnsWithItsBodies) {
  PhysicsTestContext context(PhysicsTestContext::TestSettings(true));
  Pendulum pendulum(context, false);
  PhysicsWorld& world = context.world();
  ASSERT_EQ(world.constraintCount(), 1);

  pendulum.ball->node().SetActive(false);
  EXPECT_EQ(world.constraintCount(), 0) << "a body that leaves takes its joints along";
  pendulum.ball->node().SetActive(true);
  EXPECT_EQ(world.constraintCount(), 1);

  pendulum.joint->SetEnabled(false);
  EXPECT_EQ(world.constraintCount(), 0);
  pendulum.joint->SetEnabled(true);
  EXPECT_EQ(world.constraintCount(), 1);
  // Re-entry keeps the rest pose of the first build: the ball stays 2 units out.
  pendulum.ball->SetVelocity(glm::vec3(0.0f, 3.0f, 0.0f));
  context.Simulate(0.5f);
  EXPECT_NEAR(glm::length(pendulum.ball->node().position() - pendulum.anchor->node().position()), 2.0f, 0.05f);

  // This destroys the Rigidbody component, not its node. The ball is a child of that node and is
  // still needed below. From here on pendulum.anchor must not be dereferenced.
  context.scene().Destroy(*pendulum.anchor);
  context.Step();
  EXPECT_EQ(world.constraintCount(), 0) << "the joint lets go of a destroyed body";
  // The joint outlives the body it held, so its pointer has to be cleared rather than left
  // dangling.
  EXPECT_EQ(pendulum.joint->connectedBody, nullptr);
  context.Simulate(0.2f);  // the ball falls freely; nothing names the dead body
  context.scene().Destroy(pendulum.ball->node());
  context.Step();
  EXPECT_EQ(world.constraintCount(), 0);
  EXPECT_EQ(world.bodyCount(), 0);
}

TEST(JointTest, BuildingAndDestroyingChainsLeavesNothingBehind) {
  PhysicsTestContext context;
  PhysicsWorld& world = context.world();
  for (int round = 0; round < 50; ++round) {
    Node& root = context.scene().CreateNode("chain");
    Node* parent = &root;
    root.AddComponent<Rigidbody>().SetKinematic(true);
    root.AddComponent<SphereCollider>(0.2f);
    for (int link = 0; link < 5; ++link) {
      Node& node = context.scene().CreateNode("link", parent);
      node.SetLocalPosition(glm::vec3(0.0f, -0.5f, 0.0f));
      node.AddComponent<Rigidbody>();
      node.AddComponent<SphereCollider>(0.2f);
      node.AddComponent<ConeTwistJoint>().anchor = glm::vec3(0.0f, 0.25f, 0.0f);
      parent = &node;
    }
    // Each of the five links holds one joint to its parent, and the constraints exist before the
    // first step.
    ASSERT_EQ(world.constraintCount(), 5);
    context.Step(3);
    // Half the time the chain goes inactive first, as a figure's old model does.
    if (round % 2 == 0) root.SetActive(false);
    // Destroying the root must take the five linked descendants along, as the body count of zero
    // below confirms.
    context.scene().Destroy(root);
    context.Step();
    ASSERT_EQ(world.constraintCount(), 0) << "round " << round;
    ASSERT_EQ(world.bodyCount(), 0) << "round " << round;
  }
}

TEST(JointTest, AJointWithNothingToHoldWarnsAndDoesNothing) {
  PhysicsTestContext context;
  // The capture has to exist before the joint is added: the warning is expected straight from
  // AddComponent, with no step in between.
  LogCapture log;
  Rigidbody& lone = context.CreateDynamicSphere(glm::vec3(0.0f), 0.5f);
  lone.node().AddComponent<ConeTwistJoint>();
  EXPECT_TRUE(log.Contains("joint on 'sphere'"));
  EXPECT_EQ(context.world().constraintCount(), 0);
  context.Simulate(0.1f);
}

TEST(BodySettingsTest, AFrozenBodyIsNotTurnedByAnOffCentreKnock) {
  PhysicsTestContext context;
  context.CreateStaticBox(glm::vec3(0.0f, -0.5f, 0.0f), glm::vec3(20.0f, 1.0f, 20.0f));
  Rigidbody& upright = context.CreateDynamicBox(glm::vec3(0.0f, 1.0f, 0.0f), glm::vec3(0.5f, 2.0f, 0.5f));
  upright.SetFreezeRotation(true);
  // The ball strikes the box's upper part. The box stands 2 high with its centre at y 1, so a hit
  // near y 1.6 would tip it over if its rotation were free.
  Rigidbody& ball = context.CreateDynamicSphere(glm::vec3(-3.0f, 1.8f, 0.0f), 0.2f, 5.0f);
  ball.SetVelocity(glm::vec3(12.0f, 0.0f, 0.0f));
  context.Simulate(1.0f);
  EXPECT_GT(upright.node().position().x, 0.05f) << "the knock pushed it";
  // The dot product with the identity is the cosine of half the turn, so 0.9999 allows about 1.6
  // degrees. The absolute value is needed because q and -q are the same rotation.
  EXPECT_GT(std::abs(glm::dot(upright.node().rotation(), glm::quat(1.0f, 0.0f, 0.0f, 0.0f))), 0.9999f);
}

TEST(BodySettingsTest, RescalingAMovingInterpolatedBodyDoesNotHoldItBack) {
  PhysicsTestContext context(PhysicsTestContext::TestSettings(true));
  Rigidbody& ball = context.CreateDynamicSphere(glm::vec3(0.0f), 1.0f);
  ball.SetInterpolate(true);
  ball.SetVelocity(glm::vec3(10.0f, 0.0f, 0.0f));
  for (int i = 0; i < 60; ++i) {
    // The scale changes before each step, shrinking from 1 to 1 - 0.005 * 59 = 0.705, the value
    // checked at the end.
    ball.node().SetLocalScale(glm::vec3(1.0f - 0.005f * static_cast<float>(i)));
    context.Step();
  }
  // Sixty frames at 10 units/s make 10 units. If rescaling put the body back to an interpolated
  // pose, it would lose ground each frame and end up short.
  EXPECT_NEAR(ball.position().x, 10.0f, 0.5f);
  EXPECT_NEAR(ball.velocity().x, 10.0f, 0.01f);
  EXPECT_LT(glm::length(ball.node().lossyScale() - glm::vec3(0.705f)), 1e-3f);
}

TEST(BodySettingsTest, ADestroyedColliderTakesItsIgnoredPairsAlong) {
  PhysicsSettings settings = PhysicsTestContext::TestSettings();
  // Ten rounds against room for four: pairs left behind by destroyed colliders would fill the
  // table by the fifth.
  settings.maxIgnoredPairs = 4;
  PhysicsTestContext context(settings);
  LogCapture log;
  Node& keeper = context.CreateStaticBox(glm::vec3(0.0f), glm::vec3(1.0f));
  Collider& kept = *keeper.GetComponent<Collider>();
  for (int i = 0; i < 10; ++i) {
    Rigidbody& passing = context.CreateDynamicSphere(glm::vec3(0.0f, 5.0f, 0.0f), 0.5f);
    context.world().IgnoreCollision(kept, *passing.node().GetComponent<Collider>());
    context.scene().Destroy(passing.node());
    context.Step();
  }
  Rigidbody& last = context.CreateDynamicSphere(glm::vec3(0.0f, 5.0f, 0.0f), 0.5f);
  Collider& lastCollider = *last.node().GetComponent<Collider>();
  context.world().IgnoreCollision(kept, lastCollider);
  EXPECT_TRUE(context.world().IsIgnoring(kept, lastCollider));
  // A full table would show in the log, so silence here means that every round gave its entry
  // back.
  EXPECT_FALSE(log.Contains("ignored collider pairs"));
}

}  // namespace
}  // namespace td::test
