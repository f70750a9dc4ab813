// Torques, the spin cap, and the warm-up that lets a collapse step without the heap.
#include <gtest/gtest.h>

#include <glm/geometric.hpp>
#include <vector>

#include "PhysicsTestContext.h"
#include "platform/physics/PhysicsAllocator.h"

namespace td::test {
namespace {

constexpr float kFrame = 1.0f / 60.0f;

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

TEST(AllocationTest, BodiesJoiningTheWorldFitInTheRoomAWarmUpMade) {
  // Rubble waits out of the world with its colliders off and joins it during play, many more
  // bodies than are ever awake: the warm-up makes room for them beside its small sheet.
  constexpr int kJoining = 1000;
  PhysicsTestContext context;
  std::vector<Rigidbody*> boxes;
  for (int i = 0; i < kJoining; ++i) {
    Rigidbody& box = context.CreateDynamicBox(
        {static_cast<float>(i % 40) * 3.0f, 1.0f, static_cast<float>(i / 40) * 3.0f}, glm::vec3(1.0f));
    box.SetKinematic(true);
    box.node().GetComponent<BoxCollider>()->SetEnabled(false);
    boxes.push_back(&box);
  }
  context.Step();
  context.world().WarmUp(10, kJoining);
  const uint64_t before = PhysicsAllocator::stats().systemAllocations;
  for (Rigidbody* box : boxes) box->node().GetComponent<BoxCollider>()->SetEnabled(true);
  context.Step();
  EXPECT_EQ(context.world().bodyCount(), kJoining);
  EXPECT_EQ(PhysicsAllocator::stats().systemAllocations, before);
}

}  // namespace
}  // namespace td::test
