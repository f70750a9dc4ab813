/*
 * Checks the way from JSON to live nodes in its two stages. NodeTemplate::FromJson checks the
 * shape of the fields and collects messages, and Instantiate then builds the nodes, calling the
 * registered factory for each component type. Factory failures and unknown types therefore surface
 * as log warnings in the second stage, not as parse errors.
 */
#include <gtest/gtest.h>

#include "SceneTestSupport.h"
#include "platform/scene/Template.h"
#include "support/LogCapture.h"

namespace td::test {
namespace {

class Tagged : public Recorder {
 public:
  Tagged(Journal& journal, std::string tag, int value) : Recorder(journal, std::move(tag)), value(value) {}
  int value;
};

TEST(Templates, InstantiateBuildsTheTreeAndWakesAfterwards) {
  Journal journal;
  Scene scene;
  // Returning false with a message rejects the component. The node's name serves as the tag, so
  // journal lines show which node woke.
  scene.registry().Register("Tagged", [&](Node& node, const nlohmann::json& fields, std::string& error) {
    if (!fields.contains("value") || !fields["value"].is_number_integer()) {
      error = "needs an integer \"value\"";
      return false;
    }
    // Awake must not have run for the parent when the child's component is added.
    node.AddComponent<Tagged>(journal, node.name(), fields["value"].get<int>());
    return true;
  });
  const auto json = nlohmann::json::parse(R"({
    "name": "tower", "position": [1, 2, 3], "layer": 4,
    "components": [{"type": "Tagged", "value": 7}],
    "children": [
      {"name": "floor", "rotation": [0, 90, 0], "components": [{"type": "Tagged", "value": 8}]},
      {"name": "hidden", "active": false, "components": [{"type": "Tagged", "value": 9}]},
      {"name": "broken", "components": [{"type": "Tagged"}, {"type": "Nope"}]}
    ]})");
  std::vector<std::string> errors;
  const NodeTemplate tmpl = NodeTemplate::FromJson(json, errors);
  // The missing value and the type "Nope" pass here, since only Instantiate consults the registry.
  EXPECT_TRUE(errors.empty());

  LogCapture log;
  Node& tower = Instantiate(scene, tmpl, nullptr, "Levels/test");
  EXPECT_EQ(tower.layer(), 4);
  EXPECT_NEAR(tower.position().y, 2.0f, 1e-5f);
  EXPECT_EQ(tower.GetComponent<Tagged>()->value, 7);
  Node* floor = tower.Find("floor");
  ASSERT_NE(floor, nullptr);
  // Turning 90 degrees about y takes +z to +x.
  EXPECT_NEAR(floor->forward().x, 1.0f, 1e-4f);
  // The inactive node stays asleep, and broken received no component.
  EXPECT_EQ(journal, (Journal{"tower.Awake", "tower.OnEnable", "floor.Awake", "floor.OnEnable"}));
  EXPECT_FALSE(tower.Find("hidden")->activeInHierarchy());
  // One warning for each rejected component; the rest of the tree is still built.
  EXPECT_EQ(log.Count(LogLevel::warning, "Levels/test: tower/broken"), 2);
  EXPECT_TRUE(log.Contains("unknown component type 'Nope'"));
}

TEST(Templates, MalformedFieldsAreReportedWithTheirPath) {
  const auto json = nlohmann::json::parse(R"({
    "name": "root", "position": [1, 2], "layer": 40,
    "children": [{"name": "kid", "rotation": "up", "components": [{"value": 1}]}]})");
  std::vector<std::string> errors;
  const NodeTemplate tmpl = NodeTemplate::FromJson(json, errors);
  // Parsing continues past a bad field, so each one adds its own message, parent before child. The
  // assertion guards the indexing below.
  ASSERT_EQ(errors.size(), 4u);
  EXPECT_EQ(errors[0], "root: position must be [x, y, z]");
  EXPECT_EQ(errors[1], "root: layer must be an integer 0..31");
  EXPECT_EQ(errors[2], "root/kid: rotation must be [x, y, z, w] or euler degrees [x, y, z]");
  EXPECT_EQ(errors[3], "root/kid: a component needs a \"type\"");
  EXPECT_EQ(tmpl.children.size(), 1u);
}

}  // namespace
}  // namespace td::test
