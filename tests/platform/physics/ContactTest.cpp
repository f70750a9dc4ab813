// Contact and trigger callbacks: who receives them, what they carry, and what game code
// may do from them; layers and ignored pairs.
#include <gtest/gtest.h>

#include <array>
#include <glm/geometric.hpp>
#include <nlohmann/json.hpp>

#include "PhysicsTestContext.h"

namespace td::test {
namespace {

TEST(ContactTest, ReportsTheRelativeVelocityOfAKnownImpactToBothSides) {
  PhysicsTestContext context;
  // The box is 2 high and centred at y -1, so its top is at y 0. Later tests use the same ground,
  // which is why a body resting on it has its centre at exactly half its height or its radius.
  Node& ground = context.CreateStaticBox({0, -1, 0}, {20, 2, 20});
  auto& groundLog = ground.AddComponent<ContactRecorder>();
  Rigidbody& ball = context.CreateDynamicSphere({0, 3, 0}, 0.5f, 2.0f);
  auto& ballLog = ball.node().AddComponent<ContactRecorder>();
  ball.SetVelocity({3, -12, 0});
  // The ball's centre has to drop from 3 to 0.5, which takes about 0.2 s at 12 units/s or more, so
  // half a second covers the landing and some time in contact.
  context.Simulate(0.5f);

  ASSERT_EQ(ballLog.enters.size(), 1u);
  ASSERT_EQ(groundLog.enters.size(), 1u);
  const auto& hitBall = ballLog.enters[0];
  EXPECT_EQ(&hitBall.other->node(), &ground);
  // CreateStaticBox adds a collider and no Rigidbody, so a contact with the ground carries a
  // collider but a null body. Callbacks have to check for that.
  EXPECT_EQ(hitBall.otherBody, nullptr);
  // The ground's velocity minus the ball's, taken before the solver stopped it: falling
  // 2.5 units from 12 units/s under gravity it lands at about 13.9 units/s.
  EXPECT_NEAR(hitBall.relativeVelocity.x, -3.0f, 1e-3f);
  EXPECT_NEAR(hitBall.relativeVelocity.y, 13.9f, 0.2f);
  EXPECT_NEAR(hitBall.normal.y, 1.0f, 1e-3f);
  const auto& hitGround = groundLog.enters[0];
  EXPECT_EQ(hitGround.otherBody, &ball);
  // This is an exact comparison on purpose: both sides must get one vector with its sign flipped,
  // not two values that were worked out separately and differ by rounding.
  EXPECT_EQ(hitGround.relativeVelocity, -hitBall.relativeVelocity);
  EXPECT_NEAR(hitGround.normal.y, -1.0f, 1e-3f);
  EXPECT_TRUE(ballLog.exits.empty());
  // The pair is still counted because the ball is still touching; together with the empty exits
  // this shows that staying in contact does not end it.
  EXPECT_EQ(context.world().contactPairCount(), 1);

  // Lifted off, the contact ends on both sides once.
  ball.node().SetPosition({0, 10, 0});
  context.Step(2);
  EXPECT_EQ(ballLog.exits.size(), 1u);
  EXPECT_EQ(groundLog.exits.size(), 1u);
  EXPECT_EQ(context.world().contactPairCount(), 0);
}

TEST(ContactTest, TwoBodiesReportEachOthersBodies) {
  PhysicsTestContext context(PhysicsTestContext::TestSettings(true));
  Rigidbody& left = context.CreateDynamicBox({-2, 0, 0}, glm::vec3(1.0f));
  Rigidbody& right = context.CreateDynamicBox({2, 0, 0}, glm::vec3(1.0f));
  auto& leftLog = left.node().AddComponent<ContactRecorder>();
  auto& rightLog = right.node().AddComponent<ContactRecorder>();
  left.SetVelocity({5, 0, 0});
  right.SetVelocity({-3, 0, 0});
  // The facing sides are 3 units apart (-1.5 to 1.5) and close at 5 + 3 = 8 units/s, so they meet
  // after about 0.375 s, well within the second.
  context.Simulate(1.0f);
  ASSERT_EQ(leftLog.enters.size(), 1u);
  ASSERT_EQ(rightLog.enters.size(), 1u);
  EXPECT_EQ(leftLog.enters[0].otherBody, &right);
  EXPECT_EQ(rightLog.enters[0].otherBody, &left);
  // The value is the other body's velocity minus one's own: -3 - 5 = -8 for the left box, and 5 -
  // (-3) = 8 for the right one.
  EXPECT_NEAR(leftLog.enters[0].relativeVelocity.x, -8.0f, 1e-3f);
  EXPECT_NEAR(rightLog.enters[0].relativeVelocity.x, 8.0f, 1e-3f);
}

// The barrel has a body but no collider, and the shell has a collider but no body. One landing
// must therefore reach two nodes: the one that owns the touched collider and the one that owns the
// body it is attached to.
TEST(ContactTest, BodyOnAParentHearsItsChildCollidersContacts) {
  PhysicsTestContext context;
  context.CreateStaticBox({0, -1, 0}, {20, 2, 20});
  Node& barrel = context.scene().CreateNode("barrel");
  barrel.SetPosition({0, 3, 0});
  auto& body = barrel.AddComponent<Rigidbody>();
  auto& barrelLog = barrel.AddComponent<ContactRecorder>();
  Node& shell = context.scene().CreateNode("shell", &barrel);
  shell.SetLocalPosition({0, -1, 0});
  shell.AddComponent<BoxCollider>(glm::vec3(1.0f));
  auto& shellLog = shell.AddComponent<ContactRecorder>();
  context.Simulate(1.5f);
  EXPECT_EQ(barrelLog.enters.size(), 1u);
  EXPECT_EQ(shellLog.enters.size(), 1u);
  // The box rests on the ground: the body's node sits a unit above it.
  EXPECT_NEAR(barrel.position().y, 1.5f, 0.05f);
  EXPECT_EQ(shell.GetComponent<BoxCollider>()->attachedRigidbody(), &body);
}

TEST(ContactTest, SeveralCollidersMakeOneBodyAndReportWhichWasHit) {
  PhysicsTestContext context;
  context.CreateStaticBox({0, -1, 0}, {40, 2, 40});
  Node& dumbbell = context.scene().CreateNode("dumbbell");
  dumbbell.SetPosition({0, 2, 0});
  dumbbell.AddComponent<Rigidbody>();
  Node& low = context.scene().CreateNode("low", &dumbbell);
  // The two spheres sit one unit below and one above the body's node, at y 1 and y 3. The lower
  // one starts half a unit clear of the ground and lands first.
  low.SetLocalPosition({0, -1, 0});
  auto& lowCollider = low.AddComponent<SphereCollider>(0.5f);
  Node& high = context.scene().CreateNode("high", &dumbbell);
  high.SetLocalPosition({0, 1, 0});
  auto& highCollider = high.AddComponent<SphereCollider>(0.5f);
  auto& lowLog = low.AddComponent<ContactRecorder>();
  auto& highLog = high.AddComponent<ContactRecorder>();
  // Thirty frames are half a second. The half-unit drop takes about 0.32 s, so the low sphere has
  // landed while the high one is still far above the ground.
  context.Step(30);
  EXPECT_FALSE(lowLog.enters.empty());
  EXPECT_TRUE(highLog.enters.empty());
  std::array<RaycastHit, 4> hits{};
  // The ray runs level through the high sphere's centre and passes well over the low one, so
  // exactly one hit is due. The array has room for four, so a surplus hit would show up in the
  // count.
  ASSERT_EQ(context.world().Raycast({5, high.position().y, 0}, {-1, 0, 0}, 10, PhysicsWorld::kAllLayers, hits), 1);
  EXPECT_EQ(hits[0].collider, &highCollider);
  std::array<Collider*, 4> found{};
  // A 0.1 probe at the low sphere's centre lies wholly inside its 0.5 radius and stays clear of
  // the ground, so no other collider may be found.
  ASSERT_EQ(context.world().OverlapSphere(low.position(), 0.1f, PhysicsWorld::kAllLayers, found), 1);
  EXPECT_EQ(found[0], &lowCollider);
}

TEST(TriggerTest, EnterAndExitOnceOnBothSidesAndNoPush) {
  PhysicsTestContext context;
  Node& zone = context.scene().CreateNode("zone");
  zone.SetPosition({0, 0, 0});
  auto& zoneCollider = zone.AddComponent<BoxCollider>(glm::vec3(4.0f));
  zoneCollider.SetTrigger(true);
  auto& zoneLog = zone.AddComponent<ContactRecorder>();
  Rigidbody& ball = context.CreateDynamicSphere({0, 5, 0}, 0.5f);
  auto& ballLog = ball.node().AddComponent<ContactRecorder>();
  // The zone spans y -2 to 2, so the ball overlaps it while its centre is between 2.5 and -2.5. It
  // leaves after falling 7.5 units, about 1.2 s, and two seconds cover both enter and exit.
  context.Simulate(2.0f);

  ASSERT_EQ(zoneLog.triggerEnters.size(), 1u);
  EXPECT_EQ(&zoneLog.triggerEnters[0]->node(), &ball.node());
  ASSERT_EQ(ballLog.triggerEnters.size(), 1u);
  EXPECT_EQ(ballLog.triggerEnters[0], &zoneCollider);
  EXPECT_EQ(zoneLog.triggerExits.size(), 1u);
  EXPECT_EQ(ballLog.triggerExits.size(), 1u);
  EXPECT_TRUE(zoneLog.enters.empty());
  EXPECT_LT(ball.node().position().y, -5.0f);  // fell straight through
}

TEST(TriggerTest, TriggerCarriedByABodyMeetsStaticColliders) {
  // A rolling ball with a wider trigger sphere, as the ball bomb has.
  PhysicsTestContext context(PhysicsTestContext::TestSettings(true));
  Node& wall = context.CreateStaticBox({10, 0, 0}, {1, 10, 10});
  Node& ballNode = context.scene().CreateNode("ball");
  auto& ball = ballNode.AddComponent<Rigidbody>();
  ballNode.AddComponent<SphereCollider>(0.5f);
  auto& reach = ballNode.AddComponent<SphereCollider>(3.0f);
  reach.SetTrigger(true);
  auto& ballLog = ballNode.AddComponent<ContactRecorder>();
  ball.SetVelocity({6, 0, 0});
  context.Simulate(1.2f);
  // At x = 7.2 the trigger (reach 3) overlaps the wall's face at 9.5; the ball does not.
  ASSERT_EQ(ballLog.triggerEnters.size(), 1u);
  EXPECT_EQ(&ballLog.triggerEnters[0]->node(), &wall);
  EXPECT_TRUE(ballLog.enters.empty());
  EXPECT_NEAR(ball.velocity().x, 6.0f, 1e-3f);
  EXPECT_EQ(reach.attachedRigidbody(), &ball);
}

// Turns the body it hits kinematic and switches its own collider off, as game code does.
class Freezer : public Component {
 public:
  void OnCollisionEnter(const Collision& collision) override {
    ++hits;
    // The other body is changed from inside the callback, while the world is still handing out
    // contacts. The null check covers colliders without a body, such as static boxes.
    if (collision.rigidbody != nullptr) collision.rigidbody->SetKinematic(true);
    // The node must carry a Collider, since the result is used directly. With it off no second hit
    // can follow, which is what the test's count of one relies on.
    node().GetComponent<Collider>()->SetEnabled(false);
  }
  int hits = 0;
};

TEST(ContactTest, CallbacksMayChangeBodies) {
  PhysicsTestContext context(PhysicsTestContext::TestSettings(true));
  Rigidbody& target = context.CreateDynamicBox({5, 0, 0}, glm::vec3(1.0f));
  Rigidbody& bullet = context.CreateDynamicSphere({0, 0, 0}, 0.5f);
  auto& freezer = bullet.node().AddComponent<Freezer>();
  bullet.SetVelocity({20, 0, 0});
  // The bullet's centre reaches x 4, where it touches the box's face at 4.5, after 0.2 s. The
  // remaining 0.8 s lets it travel on beyond x 10.
  context.Simulate(1.0f);
  EXPECT_EQ(freezer.hits, 1);
  EXPECT_TRUE(target.isKinematic());
  EXPECT_NEAR(target.node().position().x, 5.0f, 0.3f);
  EXPECT_GT(bullet.node().position().x, 10.0f);  // passed through once its collider was off
  // Switching the collider off inside the callback must also drop the pair that caused the
  // callback.
  EXPECT_EQ(context.world().contactPairCount(), 0);
}

TEST(ContactTest, DestroyingTouchingBodiesIsSafe) {
  PhysicsTestContext context;
  context.CreateStaticBox({0, -1, 0}, {20, 2, 20});
  // Half the crate's height equals its y, so it starts out touching the ground and the pair exists
  // without a fall.
  Rigidbody& crate = context.CreateDynamicBox({0, 0.5f, 0}, glm::vec3(1.0f));
  context.Step(5);
  EXPECT_EQ(context.world().contactPairCount(), 1);
  context.scene().Destroy(crate.node());
  context.Step(2);
  EXPECT_EQ(context.world().contactPairCount(), 0);
  // The ground is still in the scene, yet the count is zero: bodies are counted, colliders without
  // one are not.
  EXPECT_EQ(context.world().bodyCount(), 0);
}

TEST(LayerTest, MatrixFromContentSeparatesLayers) {
  PhysicsTestContext context;
  // Rows and columns are layer numbers. The zeros at [1][2] and [2][1] mirror each other and part
  // layers 1 and 2 only.
  const auto matrix = nlohmann::json::parse(R"({"matrix": [[1, 1, 1], [1, 1, 0], [1, 0, 1]]})");
  EXPECT_TRUE(context.world().LoadLayerMatrix(matrix, "test/layers.json"));
  EXPECT_FALSE(context.world().LayersCollide(1, 2));
  EXPECT_TRUE(context.world().LayersCollide(1, 1));
  // Layer 3 lies outside the 3 by 3 matrix; a layer the content does not mention goes on
  // colliding.
  EXPECT_TRUE(context.world().LayersCollide(3, 2));
  context.CreateStaticBox({0, -1, 0}, {20, 2, 20}, 2);
  Rigidbody& ghost = context.CreateDynamicSphere({0, 2, 0}, 0.5f, 1.0f, 1);
  // The control: layer 0 has ones throughout its row, so this ball must land on the same layer 2
  // ground that the ghost falls through.
  Rigidbody& solid = context.CreateDynamicSphere({5, 2, 0}, 0.5f, 1.0f, 0);
  context.Simulate(2.0f);
  EXPECT_LT(ghost.node().position().y, -2.0f);
  EXPECT_NEAR(solid.node().position().y, 0.5f, 0.05f);

  // Let them meet again: the falling one lands.
  context.world().SetLayersCollide(1, 2, true);
  ghost.node().SetPosition({0, 2, 0});
  // The ghost has been falling for two seconds, so its speed is cleared to make the second drop
  // start from rest.
  ghost.SetVelocity({0, 0, 0});
  context.Simulate(2.0f);
  EXPECT_NEAR(ghost.node().position().y, 0.5f, 0.05f);
}

TEST(IgnoreTest, IgnoredPairsPassThroughAndMeetAgainWhenRestored) {
  PhysicsTestContext context;
  Node& ground = context.CreateStaticBox({0, -1, 0}, {20, 2, 20});
  Rigidbody& ball = context.CreateDynamicSphere({0, 0.5f, 0}, 0.5f);
  // The ball settles first, so the pair is ignored while already in contact; a touching pair must
  // let go too, not just future ones.
  context.Step(10);
  EXPECT_NEAR(ball.node().position().y, 0.5f, 0.05f);
  Collider& groundCollider = *ground.GetComponent<Collider>();
  Collider& ballCollider = *ball.node().GetComponent<Collider>();
  context.world().IgnoreCollision(ballCollider, groundCollider);
  // Asked with the arguments swapped: an ignored pair has no order.
  EXPECT_TRUE(context.world().IsIgnoring(groundCollider, ballCollider));
  context.Simulate(0.5f);
  // Half a second of free fall is about 1.2 units, from y 0.5 to roughly -0.7.
  EXPECT_LT(ball.node().position().y, -0.5f);

  context.world().IgnoreCollision(ballCollider, groundCollider, false);
  ball.node().SetPosition({0, 2, 0});
  ball.SetVelocity({0, 0, 0});
  context.Simulate(2.0f);
  EXPECT_NEAR(ball.node().position().y, 0.5f, 0.05f);
}

}  // namespace
}  // namespace td::test
