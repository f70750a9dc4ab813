// Ray casts, sphere overlaps and closest points against real Bullet worlds.
#include <gtest/gtest.h>

#include <array>
#include <glm/gtc/quaternion.hpp>

#include "PhysicsTestContext.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/MeshCollider.h"

namespace td::test {
namespace {

// Turns a layer number into its mask bit, so Layer(3) is 8. Masks combine with | and ~, and the
// number must lie in 0 to 31 for the shift to be defined.
constexpr uint32_t Layer(int layer) { return 1u << layer; }

// Three unit boxes on the x axis at 5, 10 and 15, on layers 1, 2 and 1.
class RaycastTest : public testing::Test {
 protected:
  // A unit box reaches 0.5 either side of its centre, so the near faces stand at x = 4.5, 9.5 and
  // 14.5. The distances and expected counts in the tests below follow from these numbers, so
  // moving a box means working them out again.
  RaycastTest() {
    boxes[0] = &context.CreateStaticBox({5, 0, 0}, glm::vec3(1.0f), 1);
    boxes[1] = &context.CreateStaticBox({10, 0, 0}, glm::vec3(1.0f), 2);
    boxes[2] = &context.CreateStaticBox({15, 0, 0}, glm::vec3(1.0f), 1);
    context.Step();
  }
  // Writes the hits into the front of the shared buffer and returns their number. Entries past
  // that number may still hold an earlier cast's hits. The span is built without a check, so
  // capacity must not exceed the 8 entries of the buffer.
  int Cast(const glm::vec3& origin, const glm::vec3& direction, float distance, uint32_t mask, int capacity) {
    return context.world().Raycast(origin, direction, distance, mask,
                                   std::span(hits.data(), static_cast<size_t>(capacity)));
  }

  PhysicsTestContext context;
  // Plain pointers to nodes made through the context, good while the context lives. GoogleTest
  // builds a new fixture for every test, so a box switched off in one test is back in the next.
  std::array<Node*, 3> boxes{};
  std::array<RaycastHit, 8> hits{};
};

TEST_F(RaycastTest, HitsAndMissesByMaskDistanceAndBuffer) {
  struct Case {
    const char* what;
    glm::vec3 origin;
    glm::vec3 direction;
    float distance;
    uint32_t mask;
    int capacity;
    int expected;
  };
  // The first face is at 4.5, so a ray of 4.4 falls short and one of 4.6 hits. The direction (7,
  // 0, 0) must not stretch the distance: 12 units pass the faces at 4.5 and 9.5, while 7 * 12 = 84
  // would take in all three. At y = 0.6 the ray clears the tops at 0.5. A ray starting inside a
  // box does not report that box, which leaves two.
  const Case cases[] = {
      {"all layers", {0, 0, 0}, {1, 0, 0}, 100, PhysicsWorld::kAllLayers, 8, 3},
      {"layer 1 only", {0, 0, 0}, {1, 0, 0}, 100, Layer(1), 8, 2},
      {"layer 2 only", {0, 0, 0}, {1, 0, 0}, 100, Layer(2), 8, 1},
      {"no layer", {0, 0, 0}, {1, 0, 0}, 100, 0, 8, 0},
      {"other layers", {0, 0, 0}, {1, 0, 0}, 100, ~(Layer(1) | Layer(2)), 8, 0},
      {"buffer of two", {0, 0, 0}, {1, 0, 0}, 100, PhysicsWorld::kAllLayers, 2, 2},
      {"buffer of one", {0, 0, 0}, {1, 0, 0}, 100, PhysicsWorld::kAllLayers, 1, 1},
      {"short ray", {0, 0, 0}, {1, 0, 0}, 4.4f, PhysicsWorld::kAllLayers, 8, 0},
      {"just reaches the first", {0, 0, 0}, {1, 0, 0}, 4.6f, PhysicsWorld::kAllLayers, 8, 1},
      {"unnormalised direction", {0, 0, 0}, {7, 0, 0}, 12, PhysicsWorld::kAllLayers, 8, 2},
      {"passes above", {0, 0.6f, 0}, {1, 0, 0}, 100, PhysicsWorld::kAllLayers, 8, 0},
      {"points away", {0, 0, 0}, {-1, 0, 0}, 100, PhysicsWorld::kAllLayers, 8, 0},
      {"zero direction", {0, 0, 0}, {0, 0, 0}, 100, PhysicsWorld::kAllLayers, 8, 0},
      {"starts inside the first", {5, 0, 0}, {1, 0, 0}, 100, PhysicsWorld::kAllLayers, 8, 2},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Cast(c.origin, c.direction, c.distance, c.mask, c.capacity), c.expected) << c.what;
  }
}

TEST_F(RaycastTest, ReportsColliderPointNormalAndDistance) {
  // Layer 2 holds just the middle box, whose near face is at 10 - 0.5 = 9.5. The ray runs at y =
  // 0.2, so a hit point taken from the box centre instead of the ray would show up.
  const int count = Cast({0, 0.2f, 0}, {1, 0, 0}, 100, Layer(2), 8);
  ASSERT_EQ(count, 1);
  EXPECT_EQ(&hits[0].collider->node(), boxes[1]);
  EXPECT_NEAR(hits[0].distance, 9.5f, 1e-3f);
  EXPECT_NEAR(hits[0].point.x, 9.5f, 1e-3f);
  EXPECT_NEAR(hits[0].point.y, 0.2f, 1e-3f);
  EXPECT_NEAR(hits[0].normal.x, -1.0f, 1e-3f);

  // Each collider is reported once, whatever the order.
  ASSERT_EQ(Cast({0, 0, 0}, {1, 0, 0}, 100, PhysicsWorld::kAllLayers, 8), 3);
  // Hits may come in any order, so they are matched to boxes by node. With exactly three hits and
  // all three boxes seen, no box can have been reported twice.
  std::array<bool, 3> seen{};
  for (int i = 0; i < 3; ++i) {
    for (int b = 0; b < 3; ++b)
      seen[static_cast<size_t>(b)] |= &hits[static_cast<size_t>(i)].collider->node() == boxes[static_cast<size_t>(b)];
  }
  EXPECT_TRUE(seen[0] && seen[1] && seen[2]);
}

// Layer 1 holds the boxes at 5 and 15, so the count goes from 2 to 1 when either is off. No step
// runs between a switch and its cast: the change must show at once, whether the collider is
// disabled or its whole node deactivated.
TEST_F(RaycastTest, SwitchedOffColliderIsNotHit) {
  boxes[0]->GetComponent<BoxCollider>()->SetEnabled(false);
  EXPECT_EQ(Cast({0, 0, 0}, {1, 0, 0}, 100, Layer(1), 8), 1);
  boxes[0]->GetComponent<BoxCollider>()->SetEnabled(true);
  EXPECT_EQ(Cast({0, 0, 0}, {1, 0, 0}, 100, Layer(1), 8), 2);
  boxes[2]->SetActive(false);
  EXPECT_EQ(Cast({0, 0, 0}, {1, 0, 0}, 100, Layer(1), 8), 1);
}

TEST(OverlapSphereTest, CountsCollidersAtTheRadiusBoundary) {
  PhysicsTestContext context;
  // A unit sphere at x = 5 (surface 4 from the origin), a unit box at z = -8 (face 7.5 away),
  // a rotated box whose corner points at the origin from (0, 10, 0).
  Node& sphere = context.scene().CreateNode("sphere");
  sphere.SetPosition({5, 0, 0});
  // This node is given no layer, and the Layer(0) row below expects to find it there.
  sphere.AddComponent<SphereCollider>(1.0f);
  context.CreateStaticBox({0, 0, -8}, glm::vec3(1.0f), 3);
  context.Step();

  struct Case {
    float radius;
    uint32_t mask;
    int expected;
  };
  // Touching counts as overlapping: radius 4.0 finds the sphere at 5 - 1 = 4, and 7.5 also finds
  // the box face at 8 - 0.5 = 7.5. At 7.5 both are in reach, so those rows show the mask alone
  // picking one, the other or neither.
  const Case cases[] = {
      {3.99f, PhysicsWorld::kAllLayers, 0},
      {4.0f, PhysicsWorld::kAllLayers, 1},
      {4.01f, PhysicsWorld::kAllLayers, 1},
      {7.49f, PhysicsWorld::kAllLayers, 1},
      {7.5f, PhysicsWorld::kAllLayers, 2},
      {7.5f, Layer(3), 1},
      {7.5f, Layer(0), 1},
      {7.5f, Layer(4), 0},
      {0.0f, PhysicsWorld::kAllLayers, 0},
  };
  // Four slots for two colliders, so the buffer cannot cut short a count in the table.
  std::array<Collider*, 4> out{};
  for (const Case& c : cases) {
    EXPECT_EQ(context.world().OverlapSphere({0, 0, 0}, c.radius, c.mask, out), c.expected) << "radius " << c.radius;
  }
  // The buffer bounds the answer.
  EXPECT_EQ(context.world().OverlapSphere({0, 0, 0}, 50.0f, PhysicsWorld::kAllLayers, std::span(out.data(), 1)), 1);
  // A centre inside a collider finds it.
  EXPECT_EQ(context.world().OverlapSphere({5, 0.2f, 0}, 0.01f, PhysicsWorld::kAllLayers, out), 1);
}

TEST(OverlapSphereTest, FindsMovedAndResizedColliders) {
  PhysicsTestContext context(PhysicsTestContext::TestSettings(true));
  Rigidbody& ball = context.CreateDynamicSphere({0, 0, 0}, 1.0f);
  context.Step();
  std::array<Collider*, 4> out{};
  // The query sphere reaches from x = 3 back to 1.5, short of the ball's surface at 1. With radius
  // 2 the ball passes 1.5 and is found, with no step in between.
  EXPECT_EQ(context.world().OverlapSphere({3, 0, 0}, 1.5f, PhysicsWorld::kAllLayers, out), 0);
  ball.node().GetComponent<SphereCollider>()->SetRadius(2.0f);
  EXPECT_EQ(context.world().OverlapSphere({3, 0, 0}, 1.5f, PhysicsWorld::kAllLayers, out), 1);
  ball.node().SetPosition({20, 0, 0});
  context.Step();
  EXPECT_EQ(context.world().OverlapSphere({3, 0, 0}, 1.5f, PhysicsWorld::kAllLayers, out), 0);
  // The ball now spans x from 18 to 22, and the query reaches 17 + 1.5 = 18.5. The check before
  // this one makes sure nothing is left behind at the old place.
  EXPECT_EQ(context.world().OverlapSphere({17, 0, 0}, 1.5f, PhysicsWorld::kAllLayers, out), 1);
}

TEST(ClosestPointTest, BoxSphereCapsuleAndHullInsideAndOutside) {
  PhysicsTestContext context;
  Scene& scene = context.scene();

  // A box 2 x 4 x 6 turned 90 degrees about y and scaled 2 along its local x: in world
  // space it spans x in [-3, 3], y in [-2, 2], z in [-2, 2] around (10, 0, 0).
  Node& boxNode = scene.CreateNode("box");
  boxNode.SetPosition({10, 0, 0});
  boxNode.SetRotation(glm::angleAxis(glm::radians(90.0f), glm::vec3(0, 1, 0)));
  // The scale acts along the box's own axes, before the turn. Local x grows from 2 to 4 and ends
  // up along world z, while the local z size of 6 ends up along world x.
  boxNode.SetLocalScale({2, 1, 1});
  Collider& box = boxNode.AddComponent<BoxCollider>(glm::vec3(2, 4, 6));

  Node& sphereNode = scene.CreateNode("sphere");
  sphereNode.SetPosition({0, 10, 0});
  Collider& sphere = sphereNode.AddComponent<SphereCollider>(2.0f, glm::vec3(0, 1, 0));  // centre (0, 11, 0)

  Node& capsuleNode = scene.CreateNode("capsule");
  capsuleNode.SetPosition({0, 0, 10});
  // The height of 6 includes both caps: 6 / 2 - 1 = 2 is the half length of the segment, and the
  // tips lie at x = -3 and 3.
  Collider& capsule = capsuleNode.AddComponent<CapsuleCollider>(1.0f, 6.0f, 0);  // segment x in [-2, 2]

  // A tetrahedron-like hull: not a box.
  Node& hullNode = scene.CreateNode("hull");
  hullNode.SetPosition({-10, 0, 0});
  // Vertices are local to the node, so in world space the corner at the origin sits at x = -10.
  // The slanted face is the plane x + y + z = 4 in local terms.
  const glm::vec3 tetra[] = {{0, 0, 0}, {4, 0, 0}, {0, 4, 0}, {0, 0, 4}};
  auto& hull = hullNode.AddComponent<MeshCollider>(tetra);
  EXPECT_FALSE(hull.isBox());
  context.Step();

  struct Case {
    const char* what;
    Collider* collider;
    glm::vec3 query;
    glm::vec3 expected;
    float tolerance;
  };
  // A query inside a collider comes back unchanged; one outside lands on the surface. For the
  // slanted face, the local point (4, 4, 4) sums to 12, 8 above the plane's 4, so each coordinate
  // drops by 8/3 to 4/3. For the capsule side, the nearest axis point (1, 0, 10) is raised by the
  // radius to (1, 1, 10).
  const Case cases[] = {
      {"box inside", &box, {11, 1, -1}, {11, 1, -1}, 1e-4f},
      {"box face", &box, {20, 0.5f, 0.5f}, {13, 0.5f, 0.5f}, 1e-4f},
      {"box corner", &box, {20, 9, 9}, {13, 2, 2}, 1e-4f},
      {"box side", &box, {10, 0, -7}, {10, 0, -2}, 1e-4f},
      {"sphere inside", &sphere, {0.5f, 11, 0}, {0.5f, 11, 0}, 1e-4f},
      {"sphere outside", &sphere, {0, 20, 0}, {0, 13, 0}, 1e-4f},
      {"capsule inside", &capsule, {2.5f, 0, 10.2f}, {2.5f, 0, 10.2f}, 1e-4f},
      {"capsule side", &capsule, {1, 5, 10}, {1, 1, 10}, 1e-4f},
      {"capsule cap", &capsule, {8, 0, 10}, {3, 0, 10}, 1e-4f},
      {"hull inside", &hull, {-9.5f, 0.5f, 0.5f}, {-9.5f, 0.5f, 0.5f}, 1e-4f},
      {"hull below its base", &hull, {-9, -5, 1}, {-9, 0, 1}, 0.02f},
      {"hull off its slanted face", &hull, {-10 + 4, 4, 4}, {-10 + 4.0f / 3, 4.0f / 3, 4.0f / 3}, 0.02f},
  };
  for (const Case& c : cases) {
    const glm::vec3 got = c.collider->ClosestPoint(c.query);
    EXPECT_NEAR(got.x, c.expected.x, c.tolerance) << c.what;
    EXPECT_NEAR(got.y, c.expected.y, c.tolerance) << c.what;
    EXPECT_NEAR(got.z, c.expected.z, c.tolerance) << c.what;
  }
}

TEST(MeshColliderTest, BoxMeshesBecomeBoxes) {
  PhysicsTestContext context;
  // 24 vertices of a box with split faces, off-centre.
  std::vector<glm::vec3> vertices;
  // Three copies of every corner, as a mesh has when each face keeps its own vertices. The repeats
  // must not stop the mesh from being recognised as a box.
  for (int copy = 0; copy < 3; ++copy) {
    for (int corner = 0; corner < 8; ++corner) {
      // The bits of corner pick a side per axis: corner 5 has bits 0 and 2 set and gives (3, -2,
      // 0.5). The box is centred on x = 2, away from its node.
      vertices.push_back({(corner & 1) ? 3.0f : 1.0f, (corner & 2) ? 2.0f : -2.0f, (corner & 4) ? 0.5f : -0.5f});
    }
  }
  Node& node = context.scene().CreateNode("cell");
  auto& mesh = node.AddComponent<MeshCollider>(vertices);
  EXPECT_TRUE(mesh.isBox());
  // Both checks depend on that offset. Centred on the node, the box would span x from -1 to 1: the
  // closest point would be at 1 and the ray down at x = 2 would miss.
  const glm::vec3 point = mesh.ClosestPoint({10, 0, 0});
  EXPECT_NEAR(point.x, 3.0f, 1e-4f);
  std::array<RaycastHit, 2> hits{};
  ASSERT_EQ(context.world().Raycast({2, 10, 0}, {0, -1, 0}, 20, PhysicsWorld::kAllLayers, hits), 1);
  EXPECT_NEAR(hits[0].point.y, 2.0f, 1e-3f);
}

}  // namespace
}  // namespace td::test
