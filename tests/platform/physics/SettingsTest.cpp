// Physics settings from content and physics components from templates.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "PhysicsTestContext.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/MeshCollider.h"
#include "platform/physics/PhysicsComponents.h"
#include "platform/scene/Template.h"
#include "support/LogCapture.h"

namespace td::test {
namespace {

// Every bad matrix makes the load return false and log one warning that carries the source name
// and says what is wrong.
TEST(LayerMatrixTest, BadDataIsReportedAndSkipped) {
  struct Case {
    const char* json;
    const char* warning;
  };
  // The numbers 0 and 1 pass as cells, but 2 and text do not. In the last row the cells are fine
  // one by one, yet [0][1] is 0 and [1][0] is 1, and a pair of layers can have only one answer.
  const Case cases[] = {
      {R"([1, 2])", "needs {\"matrix\""},
      {R"({"rows": []})", "needs {\"matrix\""},
      {R"({"matrix": [[true, false], "oops"]})", "row 1 is not an array"},
      {R"({"matrix": [[true, "yes"]]})", "cell [0][1]"},
      {R"({"matrix": [[true, 2]]})", "cell [0][1]"},
      {R"({"matrix": [[1, 0], [1, 1]]})", "disagrees on layers 0 and 1"},
  };
  for (const Case& c : cases) {
    // A new capture and new settings for each case, so the count of one cannot include an earlier
    // case's warning.
    LogCapture log;
    PhysicsSettings settings;
    EXPECT_FALSE(settings.LoadLayerMatrix(nlohmann::json::parse(c.json), "content/layers.json")) << c.json;
    EXPECT_EQ(log.Count(LogLevel::warning, "content/layers.json"), 1) << c.json;
    EXPECT_TRUE(log.Contains(c.warning)) << c.json;
  }
  // What was good is kept; the rest keeps colliding.
  PhysicsSettings settings;
  LogCapture log;
  // The bad cell [0][2] is skipped without losing the rest: [0][1] and [1][0] agree on false, so
  // that pair is off. Layers 0 and 2 keep the default, as do 5 and 9, which the matrix does not
  // reach.
  settings.LoadLayerMatrix(nlohmann::json::parse(R"({"matrix": [[true, false, "x"], [false, true]]})"), "m");
  EXPECT_FALSE(settings.LayersCollide(0, 1));
  EXPECT_TRUE(settings.LayersCollide(0, 2));
  EXPECT_TRUE(settings.LayersCollide(5, 9));
}

TEST(TemplateTest, BuildsPhysicsComponentsFromFields) {
  PhysicsTestContext context;
  // Templates name their components by text, so the types must be in the registry before anything
  // is instantiated.
  RegisterPhysicsComponents(context.scene().registry());
  const auto json = nlohmann::json::parse(R"({
    "name": "barrel", "position": [0, 5, 0], "layer": 4,
    "components": [
      {"type": "Rigidbody", "mass": 32, "drag": 0.5, "interpolate": true},
      {"type": "CapsuleCollider", "radius": 1, "height": 3, "direction": "z"}
    ],
    "children": [
      {"name": "reach", "components": [{"type": "SphereCollider", "radius": 4, "isTrigger": true}]},
      {"name": "lid", "position": [0, 2, 0],
       "components": [{"type": "BoxCollider", "size": [2, 0.2, 2], "enabled": false}]},
      {"name": "hull", "components": [{"type": "MeshCollider", "vertices": [[0,0,0],[1,0,0],[0,1,0],[0,0,1]]}]}
    ]})");
  std::vector<std::string> errors;
  NodeTemplate tmpl = NodeTemplate::FromJson(json, errors);
  ASSERT_TRUE(errors.empty());
  // Must be in place before Instantiate, or warnings given while the components are built would go
  // uncounted.
  LogCapture log;
  Node& barrel = Instantiate(context.scene(), tmpl, nullptr, "Levels/test");
  EXPECT_EQ(log.Count(LogLevel::warning), 0);
  auto* body = barrel.GetComponent<Rigidbody>();
  ASSERT_NE(body, nullptr);
  EXPECT_FLOAT_EQ(body->mass(), 32.0f);
  EXPECT_FLOAT_EQ(body->drag(), 0.5f);
  EXPECT_TRUE(body->interpolate());
  auto* capsule = barrel.GetComponent<CapsuleCollider>();
  ASSERT_NE(capsule, nullptr);
  // Directions are axis indices, so "z" becomes 2.
  EXPECT_EQ(capsule->direction(), 2);
  EXPECT_EQ(capsule->attachedRigidbody(), body);
  auto* reach = barrel.Find("reach")->GetComponent<SphereCollider>();
  EXPECT_TRUE(reach->isTrigger());
  // The child has no Rigidbody of its own, so its collider belongs to the one on its parent. That
  // is also why the world counts one body below, for four nodes with colliders.
  EXPECT_EQ(reach->attachedRigidbody(), body);
  EXPECT_FALSE(barrel.Find("lid")->GetComponent<BoxCollider>()->enabled());
  EXPECT_FALSE(barrel.Find("hull")->GetComponent<MeshCollider>()->isBox());
  EXPECT_EQ(context.world().bodyCount(), 1);

  // The capsule lies along z: a ray down at z = 1.4 hits it, one at x = 1.4 misses.
  context.Step();
  std::array<RaycastHit, 4> hits{};
  // Height 3 and radius 1 make the capsule reach 1.5 along z but just 1 along x, so 1.4 tells the
  // two axes apart. The mask is layer 4, the barrel's own, and 30 units down from y = 20 pass well
  // below it.
  EXPECT_EQ(context.world().Raycast({0, 20, 1.4f}, {0, -1, 0}, 30, 1u << 4, hits), 1);
  EXPECT_EQ(context.world().Raycast({1.4f, 20, 0.3f}, {0, -1, 0}, 30, 1u << 4, hits), 0);
}

// One bad field costs the whole component, not just the field: the node is still made, but with no
// components and one warning naming the source. A missing vertex list counts as bad too.
TEST(TemplateTest, BadFieldsAreWarnedAndSkipped) {
  PhysicsTestContext context;
  RegisterPhysicsComponents(context.scene().registry());
  // Values of the right type can still be refused, as the mass of -1 is. A flag must be a real
  // boolean: 1 is not taken for isTrigger, though the layer matrix accepts it in a cell.
  const char* bad[] = {
      R"({"type": "Rigidbody", "mass": "heavy"})",
      R"({"type": "Rigidbody", "mass": -1})",
      R"({"type": "BoxCollider", "size": [1, 2]})",
      R"({"type": "SphereCollider", "isTrigger": 1})",
      R"({"type": "CapsuleCollider", "direction": "w"})",
      R"({"type": "MeshCollider", "vertices": [[0, 0]]})",
      R"({"type": "MeshCollider"})",
  };
  for (const char* component : bad) {
    nlohmann::json json = {{"name", "thing"},
                           {"components", nlohmann::json::array({nlohmann::json::parse(component)})}};
    std::vector<std::string> errors;
    NodeTemplate tmpl = NodeTemplate::FromJson(json, errors);
    // Begun after the parse, so the one warning counted below comes from Instantiate.
    LogCapture log;
    Node& node = Instantiate(context.scene(), tmpl, nullptr, "Levels/bad");
    EXPECT_EQ(log.Count(LogLevel::warning, "Levels/bad"), 1) << component;
    EXPECT_EQ(node.componentCount(), 0) << component;
  }
}

}  // namespace
}  // namespace td::test
