// Bodies out of Bullet, on real Bullet: a body whose colliders are all off leaves the world (a
// dynamic one drifts on, meeting nothing) and comes back with its pose, velocity and contacts;
// queries never find it meanwhile; bodies may leave and come back from inside contact callbacks;
// and a mass burst leaves not a single pair behind in Bullet's broadphase.
#include <gtest/gtest.h>

#include <array>
#include <glm/geometric.hpp>
#include <vector>

#include "PhysicsTestContext.h"

namespace td::test {
namespace {

Collider& ColliderOf(Rigidbody& body) { return *body.node().GetComponent<Collider>(); }

TEST(PlacementTest, ADisabledBodyComesBackWithItsPoseAndContacts) {
  PhysicsTestContext context;
  PhysicsWorld& world = context.world();
  context.CreateStaticBox({0, -1, 0}, {60, 2, 60});
  Rigidbody& box = context.CreateDynamicBox({0, 0.5f, 0}, glm::vec3(1.0f));
  auto& boxLog = box.node().AddComponent<ContactRecorder>();
  context.Simulate(1.0f);
  ASSERT_EQ(boxLog.enters.size(), 1u);
  ASSERT_EQ(world.contactPairCount(), 1);

  // Off and on within one frame: it stays (within the millimetre a new contact settles by), and
  // the contact is found (and heard) again.
  const glm::vec3 resting = box.position();
  ColliderOf(box).SetEnabled(false);
  ColliderOf(box).SetEnabled(true);
  context.Simulate(0.5f);
  EXPECT_LT(glm::length(box.position() - resting), 5e-3f);
  EXPECT_EQ(world.contactPairCount(), 1);
  EXPECT_EQ(boxLog.enters.size(), 2u);

  // A kinematic body with its collider off is in no world at all: its node may move meanwhile,
  // and it comes back where its node is, carrying what rests on it.
  Rigidbody& deck = context.CreateKinematicBox({-20, 2, 0}, {6, 1, 6});
  Rigidbody& crate = context.CreateDynamicBox({-20, 3, 0}, glm::vec3(1.0f));
  context.Simulate(1.0f);
  const int withDeck = world.bulletBodyCount();
  const int pairsWithDeck = world.contactPairCount();
  ColliderOf(deck).SetEnabled(false);
  EXPECT_EQ(world.bulletBodyCount(), withDeck - 1);
  deck.node().SetPosition({-20, 1.5f, 0});
  ColliderOf(deck).SetEnabled(true);
  EXPECT_EQ(world.bulletBodyCount(), withDeck);
  EXPECT_NEAR(deck.position().y, 1.5f, 1e-5f);
  context.Simulate(1.0f);
  EXPECT_NEAR(crate.position().y, 2.5f, 0.05f) << "the crate settles on the deck where it is now";
  EXPECT_EQ(world.contactPairCount(), pairsWithDeck);
}

TEST(PlacementTest, ADisabledDynamicBodyDriftsOnAndComesBackWithItsVelocity) {
  PhysicsTestContext context(PhysicsTestContext::TestSettings(true));
  PhysicsWorld& world = context.world();
  context.CreateStaticBox({12, 0, 0}, {2, 6, 6});
  Rigidbody& ball = context.CreateDynamicSphere({0, 0, 0}, 0.5f);
  auto& ballLog = ball.node().AddComponent<ContactRecorder>();
  ball.SetVelocity({6, 0, 0});
  ColliderOf(ball).SetEnabled(false);
  context.Simulate(1.0f);
  EXPECT_EQ(world.bulletBodyCount(), 1) << "out of the main world, still simulated";
  EXPECT_NEAR(ball.position().x, 6.0f, 0.05f);
  // Back on short of the wall: the same pose and speed, and it meets the wall as any body does.
  ColliderOf(ball).SetEnabled(true);
  EXPECT_NEAR(ball.position().x, 6.0f, 0.05f);
  EXPECT_NEAR(ball.velocity().x, 6.0f, 1e-3f);
  context.Simulate(1.0f);
  ASSERT_EQ(ballLog.enters.size(), 1u);
  EXPECT_EQ(&ballLog.enters[0].other->node(), &context.scene().root(0));
  EXPECT_LT(ball.position().x, 10.6f);
}

TEST(PlacementTest, AQueryNeverFindsABodyOutOfTheWorld) {
  PhysicsTestContext context(PhysicsTestContext::TestSettings(true));
  PhysicsWorld& world = context.world();
  Rigidbody& parked = context.CreateKinematicBox({0, 0, 0}, glm::vec3(2.0f));
  Rigidbody& drifting = context.CreateDynamicBox({10, 0, 0}, glm::vec3(2.0f));
  std::array<RaycastHit, 4> hits{};
  std::array<Collider*, 4> found{};
  auto raysAt = [&](float x) { return world.Raycast({x, 10, 0}, {0, -1, 0}, 20.0f, PhysicsWorld::kAllLayers, hits); };
  auto overlapsAt = [&](float x) { return world.OverlapSphere({x, 0, 0}, 0.5f, PhysicsWorld::kAllLayers, found); };
  ASSERT_EQ(raysAt(0), 1);
  ASSERT_EQ(overlapsAt(10), 1);

  // Switched off and asked at once, before any step.
  ColliderOf(parked).SetEnabled(false);
  ColliderOf(drifting).SetEnabled(false);
  EXPECT_EQ(raysAt(0), 0);
  EXPECT_EQ(overlapsAt(0), 0);
  EXPECT_EQ(raysAt(10), 0);
  EXPECT_EQ(overlapsAt(10), 0);
  // Nor after steps, nor where its node went.
  parked.node().SetPosition({-5, 0, 0});
  context.Step(10);
  EXPECT_EQ(raysAt(-5), 0);
  EXPECT_EQ(overlapsAt(-5), 0);
  EXPECT_EQ(raysAt(10), 0);

  // Back on: found at once, where its node is.
  ColliderOf(parked).SetEnabled(true);
  EXPECT_EQ(raysAt(-5), 1);
  EXPECT_EQ(raysAt(0), 0);
  EXPECT_EQ(overlapsAt(-5), 1);
  // A body made this frame is found before the world ever stepped it.
  Rigidbody& fresh = context.CreateDynamicBox({20, 0, 0}, glm::vec3(2.0f));
  ASSERT_EQ(overlapsAt(20), 1);
  EXPECT_EQ(found[0], &ColliderOf(fresh));
}

/// In its first contact, switches the other body's collider off, its own off and on again, and
/// makes a new body where the other one was: all from inside the contact callbacks.
class Reshuffler : public Component {
 public:
  explicit Reshuffler(PhysicsTestContext& context) : context_(context) {}
  void OnCollisionEnter(const Collision& collision) override {
    ++hits;
    if (hits > 1 || collision.rigidbody == nullptr) return;
    Collider& mine = *node().GetComponent<Collider>();
    mine.SetEnabled(false);
    collision.collider->SetEnabled(false);
    mine.SetEnabled(true);
    made = &context_.CreateDynamicBox(collision.rigidbody->position() + glm::vec3(0, 0, 3), glm::vec3(1.0f));
  }
  int hits = 0;
  Rigidbody* made = nullptr;

 private:
  PhysicsTestContext& context_;
};

TEST(PlacementTest, BodiesMayLeaveAndComeBackFromInsideContactCallbacks) {
  PhysicsTestContext context(PhysicsTestContext::TestSettings(true));
  PhysicsWorld& world = context.world();
  Rigidbody& target = context.CreateDynamicBox({4, 0, 0}, glm::vec3(1.0f));
  Rigidbody& ball = context.CreateDynamicSphere({0, 0, 0}, 0.5f);
  auto& shuffler = ball.node().AddComponent<Reshuffler>(context);
  ball.SetVelocity({10, 0, 0});
  context.Simulate(0.5f);
  ASSERT_GE(shuffler.hits, 1);
  ASSERT_NE(shuffler.made, nullptr);
  // The target drifts on, meeting nothing, and the books hold no contact with a body that left.
  EXPECT_EQ(world.contactPairCount(), 0);
  EXPECT_EQ(world.bulletBodyCount(), 3);
  // The body made in the callback is a full member: the ball is sent at it and meets it.
  ball.node().SetPosition(shuffler.made->position() + glm::vec3(-3, 0, 0));
  ball.SetVelocity({10, 0, 0});
  context.Simulate(0.5f);
  EXPECT_EQ(shuffler.hits, 2);
  EXPECT_GT(shuffler.made->velocity().x, 1.0f);
  // And the target comes back when its collider does.
  ColliderOf(target).SetEnabled(true);
  EXPECT_EQ(world.bulletBodyCount(), 3);
}

TEST(PlacementTest, AMassBurstLeavesNoPairBehind) {
  // 3 000 boxes in stacks of ten on the ground: thousands of pairs. In one frame every one is
  // frozen and switched off, as the rubble budget bursts cells.
  constexpr int kCount = 3000, kHigh = 10, kRow = 20;
  constexpr float kPitch = 1.5f;  // stacks stand apart: each box pairs with those above and below
  PhysicsTestContext context{PhysicsSettings{}};
  PhysicsWorld& world = context.world();
  context.CreateStaticBox({0, -1, 0}, {200, 2, 200});
  std::vector<Rigidbody*> cells;
  for (int i = 0; i < kCount; ++i) {
    const int stack = i / kHigh;
    const glm::vec3 at((stack % kRow) * kPitch, 0.5f + (i % kHigh) * 1.0f, (stack / kRow) * kPitch);
    cells.push_back(&context.CreateDynamicBox(at, glm::vec3(1.0f)));
  }
  context.Step(3);
  ASSERT_GE(world.broadphasePairCount(), kCount);
  ASSERT_GE(world.manifoldCount(), kCount * 9 / 10);
  for (Rigidbody* cell : cells) {
    cell->SetKinematic(true);
    ColliderOf(*cell).SetEnabled(false);
  }
  EXPECT_EQ(world.broadphasePairCount(), 0);
  EXPECT_EQ(world.manifoldCount(), 0);
  EXPECT_EQ(world.contactPairCount(), 0);
  EXPECT_EQ(world.bulletBodyCount(), 0);
  context.Step();
  EXPECT_EQ(world.broadphasePairCount(), 0);
  EXPECT_EQ(world.awakeBodyCount(), 0);

  // Released again in one go, they pair with the ground and each other once more.
  for (Rigidbody* cell : cells) {
    cell->SetKinematic(false);
    ColliderOf(*cell).SetEnabled(true);
  }
  context.Step(3);
  EXPECT_EQ(world.bulletBodyCount(), kCount);
  EXPECT_GE(world.broadphasePairCount(), kCount);
  EXPECT_GE(world.contactPairCount(), kCount * 9 / 10);
}

}  // namespace
}  // namespace td::test
