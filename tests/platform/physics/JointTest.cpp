// Joints between bodies (ragdoll bones), torques, and the warm-up leaving nothing behind.
#include <gtest/gtest.h>

#include <cmath>
#include <glm/geometric.hpp>

#include "PhysicsTestContext.h"
#include "platform/physics/ConeTwistJoint.h"
#include "platform/physics/HingeJoint.h"
#include "platform/physics/PhysicsAllocator.h"

namespace td::test {
namespace {

constexpr float kFrame = 1.0f / 60.0f;

TEST(JointTest, HingeHoldsAPendulumAtItsPivotAndCountsConstraints) {
  PhysicsTestContext context;
  Rigidbody& frame = context.CreateKinematicBox({0, 10, 0}, glm::vec3(1.0f));
  Rigidbody& bob = context.CreateDynamicBox({3, 10, 0}, glm::vec3(1.0f));
  // Pivot at the frame's centre, turning about z: the bob swings in the x-y plane.
  auto& hinge = bob.node().AddComponent<HingeJoint>();
  hinge.SetAnchor({-3, 0, 0});
  hinge.SetAxis({0, 0, 1});
  hinge.SetConnectedBody(&frame);
  context.Step();
  EXPECT_TRUE(hinge.isConnected());
  EXPECT_EQ(context.world().constraintCount(), 1);
  float lowest = 10.0f;
  for (int i = 0; i < 90; ++i) {
    context.Step();
    const glm::vec3 p = bob.node().position();
    EXPECT_NEAR(glm::length(p - glm::vec3(0, 10, 0)), 3.0f, 0.1f) << "step " << i;
    EXPECT_NEAR(p.z, 0.0f, 0.05f);
    lowest = std::min(lowest, p.y);
  }
  EXPECT_LT(lowest, 8.0f);  // it swung down

  // Switching the joint off frees the bob; on again, it rejoins where it is.
  hinge.SetEnabled(false);
  EXPECT_EQ(context.world().constraintCount(), 0);
  hinge.SetEnabled(true);
  EXPECT_EQ(context.world().constraintCount(), 1);
  // The connected body leaving the world takes the constraint with it; destroying it
  // disconnects the joint for good.
  frame.node().SetActive(false);
  EXPECT_EQ(context.world().constraintCount(), 0);
  frame.node().SetActive(true);
  context.Step();
  EXPECT_EQ(context.world().constraintCount(), 1);
  context.scene().Destroy(frame.node());
  context.Step(2);
  EXPECT_EQ(context.world().constraintCount(), 0);
  EXPECT_EQ(hinge.connectedBody(), nullptr);
  context.scene().Destroy(bob.node());
  context.Step();
  EXPECT_EQ(context.world().bodyCount(), 0);
}

TEST(JointTest, ConeTwistKeepsBonesTogetherAndApart) {
  PhysicsTestContext context;
  context.CreateStaticBox({0, -1, 0}, {40, 2, 40});
  // A chain of three bones dropped on the ground: joined at their ends, never colliding
  // with each other.
  Rigidbody* previous = nullptr;
  std::vector<Rigidbody*> bones;
  for (int i = 0; i < 3; ++i) {
    Rigidbody& bone = context.CreateDynamicSphere({static_cast<float>(i) * 1.0f, 4, 0}, 0.6f, 2.0f);
    if (previous != nullptr) {
      auto& joint = bone.node().AddComponent<ConeTwistJoint>();
      joint.SetAnchor({-0.5f, 0, 0});
      joint.SetAxis({1, 0, 0});
      joint.SetLimits(0.5f, 0.5f, 0.2f);
      joint.SetConnectedBody(previous);
    }
    bones.push_back(&bone);
    previous = &bone;
  }
  context.Simulate(3.0f);
  EXPECT_EQ(context.world().constraintCount(), 2);
  for (int i = 1; i < 3; ++i) {
    const float gap = glm::length(bones[static_cast<size_t>(i)]->node().position() -
                                  bones[static_cast<size_t>(i - 1)]->node().position());
    EXPECT_NEAR(gap, 1.0f, 0.1f);
  }
  for (Rigidbody* bone : bones) EXPECT_NEAR(bone->node().position().y, 0.6f, 0.1f);
}

TEST(TorqueTest, ModesAndTheSpinCap) {
  // A sphere of mass 2 and radius 1: inertia 0.4 * m * r^2 = 0.8 about every axis.
  struct Case {
    ForceMode mode;
    float torque;
    float expected;  // angular velocity about z after one step
  };
  const Case cases[] = {
      {ForceMode::force, 4.0f, 4.0f / 0.8f * kFrame}, {ForceMode::acceleration, 4.0f, 4.0f * kFrame},
      {ForceMode::impulse, 4.0f, 4.0f / 0.8f},        {ForceMode::velocityChange, 4.0f, 4.0f},
      {ForceMode::velocityChange, 90.0f, 7.0f},  // capped at the spin limit
  };
  for (const Case& c : cases) {
    PhysicsTestContext context(PhysicsTestContext::TestSettings(true));
    Rigidbody& ball = context.CreateDynamicSphere({0, 0, 0}, 1.0f, 2.0f);
    ball.SetAngularDrag(0.0f);
    ball.AddTorque({0, 0, c.torque}, c.mode);
    context.Step();
    EXPECT_NEAR(ball.angularVelocity().z, c.expected, 1e-3f) << static_cast<int>(c.mode) << " " << c.torque;
  }
}

TEST(WarmUpTest, LeavesTheWorldAsItWas) {
  PhysicsTestContext context;
  context.CreateStaticBox({0, -1, 0}, {20, 2, 20});
  Rigidbody& crate = context.CreateDynamicBox({0, 3, 0}, glm::vec3(1.0f));
  context.world().WarmUp(500);
  EXPECT_EQ(context.world().bodyCount(), 1);
  EXPECT_EQ(context.world().manifoldCount(), 0);
  context.Simulate(2.0f);
  EXPECT_NEAR(crate.node().position().y, 0.5f, 0.05f);
  EXPECT_EQ(context.world().contactPairCount(), 1);
}

TEST(AllocationTest, AWarmedUpCollapseStepsWithoutReachingTheHeap) {
  PhysicsTestContext context;
  context.world().WarmUp(200);
  context.CreateStaticBox({0, -1, 0}, {100, 2, 100});
  std::vector<Rigidbody*> boxes;
  for (int i = 0; i < 200; ++i) {
    boxes.push_back(
        &context.CreateDynamicBox({static_cast<float>(i % 5) * 2.0f, 1.0f + static_cast<float>(i / 25) * 2.0f,
                                   static_cast<float>((i / 5) % 5) * 2.0f},
                                  glm::vec3(2.0f)));
  }
  // From the first step on: the contacts of the standing stacks, then of the blast.
  const uint64_t before = PhysicsAllocator::stats().systemAllocations;
  context.Step(10);
  for (Rigidbody* box : boxes) box->AddExplosionForce(200.0f, {4, 0, -3}, 20.0f, 1.0f, ForceMode::impulse);
  context.Simulate(3.0f);
  EXPECT_EQ(PhysicsAllocator::stats().systemAllocations, before);
  EXPECT_GT(context.world().peakAwakeBodyCount(), 150);
}

}  // namespace
}  // namespace td::test
