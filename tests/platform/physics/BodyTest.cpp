// Rigid bodies: forces and explosions, kinematic following, poses written back,
// interpolation, sleeping, continuous collision and kinematic bodies stopping what hits them.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <glm/geometric.hpp>

#include "PhysicsTestContext.h"

namespace td::test {
namespace {

constexpr float kFrame = 1.0f / 60.0f;

TEST(ExplosionTest, FallsOffLinearlyToTheRadiusAndLiftsByTheModifier) {
  // Impulse mode on a body of mass 2: the velocity change is the impulse over 2.
  struct Case {
    const char* what;
    glm::vec3 body;
    float upwardsModifier;
    glm::vec3 expectedVelocity;
  };
  const float force = 40.0f;
  const float radius = 10.0f;
  const Case cases[] = {
      {"beyond the radius", {10.5f, 0, 0}, 0.0f, {0, 0, 0}},
      {"exactly at the radius", {10, 0, 0}, 0.0f, {0, 0, 0}},
      {"at the centre: full force, straight up", {0, 0, 0}, 0.0f, {0, 20, 0}},
      {"at the centre with a lift", {0, 0, 0}, 1.0f, {0, 20, 0}},
      {"halfway", {5, 0, 0}, 0.0f, {10, 0, 0}},
      {"a quarter of the way", {0, 0, -2.5f}, 0.0f, {0, 0, -15}},
      {"lifted: direction from a lowered centre", {3, 0, 0}, 4.0f, {0.6f * 14, 0.8f * 14, 0}},
  };
  for (const Case& c : cases) {
    PhysicsTestContext context(PhysicsTestContext::TestSettings(true));
    Rigidbody& body = context.CreateDynamicSphere(c.body, 0.5f, 2.0f);
    body.AddExplosionForce(force, {0, 0, 0}, radius, c.upwardsModifier, ForceMode::impulse);
    const glm::vec3 v = body.velocity();
    EXPECT_NEAR(v.x, c.expectedVelocity.x, 1e-3f) << c.what;
    EXPECT_NEAR(v.y, c.expectedVelocity.y, 1e-3f) << c.what;
    EXPECT_NEAR(v.z, c.expectedVelocity.z, 1e-3f) << c.what;
  }
}

TEST(ExplosionTest, ModesAndKinematicBodies) {
  PhysicsTestContext context(PhysicsTestContext::TestSettings(true));
  Rigidbody& heavy = context.CreateDynamicSphere({5, 0, 0}, 0.5f, 4.0f);
  Rigidbody& frozen = context.CreateDynamicSphere({-5, 0, 0}, 0.5f, 4.0f);
  frozen.SetKinematic(true);
  // Velocity change ignores mass.
  heavy.AddExplosionForce(20.0f, {0, 0, 0}, 10.0f, 0.0f, ForceMode::velocityChange);
  EXPECT_NEAR(heavy.velocity().x, 10.0f, 1e-3f);
  frozen.AddExplosionForce(20.0f, {0, 0, 0}, 10.0f, 0.0f, ForceMode::impulse);
  frozen.AddForce({100, 0, 0}, ForceMode::velocityChange);
  context.Step();
  EXPECT_EQ(frozen.velocity(), glm::vec3(0.0f));
  EXPECT_NEAR(frozen.node().position().x, -5.0f, 1e-5f);

  // A continuous force acts over one step: F / m * dt.
  heavy.SetVelocity({0, 0, 0});
  heavy.AddExplosionForce(20.0f, heavy.worldCenterOfMass() - glm::vec3(0, 0, 5), 10.0f, 0.0f, ForceMode::force);
  context.Step();
  EXPECT_NEAR(heavy.velocity().z, 10.0f / 4.0f * kFrame, 1e-4f);
}

TEST(ForceTest, FourModesChangeVelocityAsDocumented) {
  struct Case {
    ForceMode mode;
    float expected;  // velocity after one step for 6 units along x on a body of mass 3
  };
  const Case cases[] = {
      {ForceMode::force, 6.0f / 3.0f * kFrame},
      {ForceMode::acceleration, 6.0f * kFrame},
      {ForceMode::impulse, 6.0f / 3.0f},
      {ForceMode::velocityChange, 6.0f},
  };
  for (const Case& c : cases) {
    PhysicsTestContext context(PhysicsTestContext::TestSettings(true));
    Rigidbody& body = context.CreateDynamicBox({0, 0, 0}, glm::vec3(1.0f), 3.0f);
    body.AddForce({6, 0, 0}, c.mode);
    context.Step();
    EXPECT_NEAR(body.velocity().x, c.expected, 1e-4f) << static_cast<int>(c.mode);
    // The next step adds nothing: continuous forces last one step.
    context.Step();
    EXPECT_NEAR(body.velocity().x, c.expected, 1e-4f) << static_cast<int>(c.mode);
  }
}

TEST(KinematicTest, FollowsItsParentsMovesAndScale) {
  PhysicsTestContext context;
  Node& level = context.scene().CreateNode("level");
  Rigidbody& piece = context.CreateKinematicBox({0, 0, 0}, glm::vec3(2.0f), &level);
  context.Step();
  std::array<RaycastHit, 2> hits{};
  auto castDown = [&](float x) {
    return context.world().Raycast({x, 50, 0}, {0, -1, 0}, 100, PhysicsWorld::kAllLayers, hits);
  };
  EXPECT_EQ(castDown(0), 1);
  EXPECT_EQ(castDown(20), 0);

  level.SetPosition({20, 0, 0});
  context.Step();
  EXPECT_EQ(castDown(0), 0);
  ASSERT_EQ(castDown(20), 1);
  EXPECT_NEAR(hits[0].point.y, 1.0f, 1e-3f);
  EXPECT_NEAR(piece.position().x, 20.0f, 1e-4f);

  level.SetLocalScale(glm::vec3(3.0f));
  context.Step();
  ASSERT_EQ(castDown(20), 1);
  EXPECT_NEAR(hits[0].point.y, 3.0f, 1e-3f);
  EXPECT_EQ(castDown(22.5f), 1);

  // It is never moved by gravity or contacts, and pushes a dynamic box it carries.
  Rigidbody& crate = context.CreateDynamicBox({20, 4, 0}, glm::vec3(2.0f));
  context.Simulate(1.0f);
  EXPECT_NEAR(crate.node().position().y, 4.0f, 0.1f);
  EXPECT_NEAR(piece.node().position().y, 0.0f, 1e-5f);
  for (int i = 0; i < 30; ++i) {
    level.SetPosition(level.position() + glm::vec3(0, 0.05f, 0));
    context.Step();
  }
  EXPECT_NEAR(crate.node().position().y, 4.0f + 1.5f, 0.15f);
  // Following its node it has the node's velocity; a placement far away is a teleport.
  EXPECT_NEAR(piece.velocity().y, 0.05f * 60.0f, 0.05f);
  level.SetPosition({-200, 0, 0});
  context.Step();
  EXPECT_EQ(piece.velocity(), glm::vec3(0.0f));
  EXPECT_NEAR(piece.position().x, -200.0f, 1e-3f);
}

TEST(DynamicTest, WritesPosesBackAndInterpolatesBetweenSteps) {
  PhysicsTestContext context(PhysicsTestContext::TestSettings(true));
  Rigidbody& plain = context.CreateDynamicSphere({0, 0, 0}, 0.5f);
  Rigidbody& smooth = context.CreateDynamicSphere({0, 5, 0}, 0.5f);
  smooth.SetInterpolate(true);
  plain.SetVelocity({6, 0, 0});
  smooth.SetVelocity({6, 0, 0});
  context.Step(10);
  // Ten steps of 0.1 units.
  EXPECT_NEAR(plain.node().position().x, 1.0f, 1e-4f);
  EXPECT_NEAR(plain.position().x, 1.0f, 1e-4f);

  // Half-step frames: one frame steps, the next only blends, so the interpolated node
  // lies between the last two steps while the plain one jumps a whole step at a time.
  Scene& scene = context.scene();
  float lastStep = smooth.position().x;
  for (int i = 0; i < 6; ++i) {
    scene.Frame(kFrame / 2.0f);
    const float shown = smooth.node().position().x;
    const float simulated = smooth.position().x;
    EXPECT_LE(shown, simulated + 1e-4f);
    EXPECT_GE(shown, simulated - 0.1f - 1e-4f);
    EXPECT_NEAR(plain.node().position().x, plain.position().x, 1e-5f);
    if (simulated == lastStep) {
      EXPECT_GT(shown, simulated - 0.1f + 0.01f) << "frame " << i;
    }
    lastStep = simulated;
  }

  // Moving the node by hand teleports the body and keeps its velocity.
  plain.node().SetPosition({-30, 0, 0});
  context.Step();
  EXPECT_NEAR(plain.position().x, -30.0f + 0.1f, 1e-4f);
  EXPECT_NEAR(plain.velocity().x, 6.0f, 1e-4f);
}

// Reads its node's pose in LateUpdate, where cameras and effects follow moving bodies.
class LatePoseReader : public Component {
 public:
  void LateUpdate() override { seen = node().position(); }
  glm::vec3 seen{0.0f};
};

TEST(DynamicTest, InterpolatedPosesAreOnTheNodeBeforeLateUpdateAndSettleAtRest) {
  PhysicsTestContext context;
  context.CreateStaticBox({0, -1, 0}, {40, 2, 40});
  Rigidbody& crate = context.CreateDynamicBox({0, 6.0f, 0}, glm::vec3(2.0f));
  crate.SetInterpolate(true);
  auto& reader = crate.node().AddComponent<LatePoseReader>();
  Scene& scene = context.scene();
  // Uneven frames, so most of them blend between two steps.
  for (int i = 0; i < 40; ++i) {
    scene.Frame(i % 2 == 0 ? kFrame * 0.7f : kFrame * 1.2f);
    ASSERT_EQ(reader.seen, crate.node().position()) << "frame " << i << ": LateUpdate saw last frame's pose";
  }
  // Halfway between two steps the node shows a blend of them.
  scene.Frame(kFrame * 0.5f);
  ASSERT_GT(crate.node().position().y, 2.0f);
  ASSERT_NE(crate.node().position(), crate.position());
  // Put to sleep while it falls, from its next step on the node shows exactly where the body
  // stopped, not the blend it showed last.
  crate.Sleep();
  for (int i = 0; i < 4; ++i) {
    scene.Frame(kFrame * 0.7f);
    EXPECT_EQ(crate.node().position(), crate.position()) << "frame " << i << " asleep";
  }
  // Moved by hand while asleep, it is simulated from there and falls back to the ground.
  crate.node().SetPosition({5, 4, 0});
  context.Simulate(2.0f);
  EXPECT_NEAR(crate.node().position().x, 5.0f, 0.05f);
  EXPECT_NEAR(crate.node().position().y, 1.0f, 0.05f);
}

TEST(SleepTest, RestsThenSleepsAndWakesOnImpulse) {
  PhysicsTestContext context;
  context.CreateStaticBox({0, -1, 0}, {40, 2, 40});
  Rigidbody& crate = context.CreateDynamicBox({0, 1.0f, 0}, glm::vec3(2.0f));
  context.Step();
  EXPECT_FALSE(crate.IsSleeping());
  EXPECT_EQ(context.world().awakeBodyCount(), 1);
  context.Simulate(4.0f);
  EXPECT_TRUE(crate.IsSleeping());
  EXPECT_EQ(context.world().awakeBodyCount(), 0);
  const glm::vec3 rest = crate.node().position();
  EXPECT_NEAR(rest.y, 1.0f, 0.05f);

  crate.AddForce({0, 0, 10}, ForceMode::impulse);
  EXPECT_FALSE(crate.IsSleeping());
  context.Step();
  EXPECT_EQ(context.world().awakeBodyCount(), 1);
  EXPECT_GT(crate.node().position().z, rest.z);

  crate.Sleep();
  EXPECT_TRUE(crate.IsSleeping());
  crate.WakeUp();
  EXPECT_FALSE(crate.IsSleeping());
}

TEST(ContinuousCollisionTest, FastSmallBodiesStopAtAThinWall) {
  for (float speed : {130.0f, 170.0f, 200.0f}) {
    PhysicsTestContext context(PhysicsTestContext::TestSettings(true));
    context.CreateStaticBox({10, 0, 0}, {1, 20, 20});  // x in [9.5, 10.5]
    Rigidbody& bomb = context.CreateDynamicSphere({0, 0, 0}, 0.25f, 1.0f);
    bomb.AddForce({speed, 0, 0}, ForceMode::velocityChange);
    float farthest = 0.0f;
    for (int i = 0; i < 30; ++i) {
      context.Step();
      farthest = std::max(farthest, bomb.position().x);
    }
    EXPECT_LT(farthest, 10.5f) << "speed " << speed;
  }
}

TEST(KinematicTest, StopsABodyThrownOrRolledIntoItWhileItStandsOnTheGround) {
  // A structure's piece is a kinematic body standing on static ground (or just above it); a
  // bomb thrown or rolled into it must be stopped or sent back, never let through, with
  // continuous collision (the usual case) and without it (the solver alone).
  struct Case {
    float speed;
    float lift;        // gap under the piece
    bool rolling;      // along the ground, else thrown through the air
    bool continuous;
    bool madeKinematic;  // a body switched to kinematic, else created kinematic
  };
  const Case cases[] = {
      {30, 0.0f, false, true, false},  {30, 0.0f, true, true, false},   {150, 0.0f, false, true, false},
      {150, 0.0f, true, true, false},  {30, 0.01f, false, true, false}, {30, 0.01f, true, true, false},
      {150, 0.01f, false, true, false}, {150, 0.01f, true, true, false}, {30, 0.0f, false, false, false},
      {30, 0.01f, true, false, false}, {30, 0.0f, true, true, true},    {30, 0.0f, false, false, true},
  };
  constexpr float kRadius = 0.5f;
  constexpr float kFace = 9.0f;  // the piece spans x in [9, 11]
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "speed " << c.speed << " lift " << c.lift << " rolling " << c.rolling
                                    << " continuous " << c.continuous << " made kinematic " << c.madeKinematic);
    PhysicsTestContext context;
    context.CreateStaticBox({0, -1, 0}, {200, 2, 200});
    const glm::vec3 pieceAt(10.0f, 2.5f + c.lift, 0.0f);
    Rigidbody* piece = nullptr;
    if (c.madeKinematic) {
      piece = &context.CreateDynamicBox(pieceAt, {2, 5, 6}, 40.0f);
      context.Step();
      piece->SetKinematic(true);
      piece->node().SetPosition(pieceAt);
    } else {
      piece = &context.CreateKinematicBox(pieceAt, {2, 5, 6});
    }
    context.Step(5);  // at rest: the piece has gone to sleep
    Rigidbody& bomb = context.CreateDynamicSphere({0, c.rolling ? kRadius : 1.5f, 0}, kRadius, 1.0f);
    bomb.SetContinuousCollision(c.continuous);
    bomb.SetVelocity({c.speed, 0, 0});
    float farthest = 0.0f;
    for (int i = 0; i < 60; ++i) {
      context.Step();
      farthest = std::max(farthest, bomb.position().x);
    }
    // A step may end with the sphere sunk into the face (by up to the part the swept sphere
    // of continuous collision leaves out, or a step's travel without it), but never past its
    // centre; then it is pushed out with its speed spent, not held in the face by motion
    // clamping with its speed still on.
    EXPECT_LT(farthest, kFace);
    EXPECT_LT(bomb.position().x + kRadius, kFace + 0.05f);
    EXPECT_LT(bomb.velocity().x, 1.0f);
    EXPECT_NEAR(glm::length(piece->position() - pieceAt), 0.0f, 1e-4f);
  }
}

TEST(BodyLifecycleTest, CountsAndSwitchesKeepTheWorldConsistent) {
  PhysicsTestContext context;
  PhysicsWorld& world = context.world();
  Rigidbody& a = context.CreateDynamicBox({0, 10, 0}, glm::vec3(1.0f));
  Rigidbody& b = context.CreateDynamicBox({5, 10, 0}, glm::vec3(1.0f));
  context.CreateStaticBox({0, -1, 0}, {40, 2, 40});
  EXPECT_EQ(world.bodyCount(), 2);
  EXPECT_EQ(world.standaloneColliderCount(), 1);
  EXPECT_EQ(world.constraintCount(), 0);

  b.node().SetActive(false);
  EXPECT_EQ(world.bodyCount(), 1);
  b.node().SetActive(true);
  EXPECT_EQ(world.bodyCount(), 2);

  // A kinematic body stays where its node is; back to dynamic, it falls again.
  a.SetKinematic(true);
  context.Simulate(0.5f);
  EXPECT_NEAR(a.node().position().y, 10.0f, 1e-5f);
  a.SetKinematic(false);
  context.Simulate(0.5f);
  EXPECT_LT(a.node().position().y, 9.0f);

  // Gravity is a setting of the world.
  world.SetGravity({0, 0, 0});
  const float y = b.node().position().y;
  b.SetVelocity({0, 0, 0});
  context.Simulate(0.5f);
  EXPECT_NEAR(b.node().position().y, y, 1e-3f);

  // A collider switched off lets its body fall through the ground.
  world.SetGravity({0, -9.81f, 0});
  b.node().GetComponent<BoxCollider>()->SetEnabled(false);
  context.Simulate(3.0f);
  EXPECT_LT(b.node().position().y, -5.0f);
  context.scene().Destroy(b.node());
  context.Step();
  EXPECT_EQ(world.bodyCount(), 1);
}

}  // namespace
}  // namespace td::test
