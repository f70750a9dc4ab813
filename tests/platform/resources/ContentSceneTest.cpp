// Cooked scenery in a scene: a country's ground and a level's plinth become static meshes with
// static box colliders on their layers, found by rays in real Bullet under the content's
// collision matrix; scenery without vertices is colliders alone.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "platform/physics/BoxCollider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/RaycastHit.h"
#include "platform/render/Material.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/null/NullRenderer.h"
#include "platform/resources/ContentScene.h"
#include "platform/resources/ResourceLoader.h"
#include "platform/scene/Scene.h"

namespace td {
namespace {

// Turns the callback request into a plain call. The lambda writes to a local by reference, which
// works because Finish delivers the callback before the function returns. A resource that did not
// load comes back null, so the tests assert on the result before they dereference it.
std::shared_ptr<const Resource> Load(ResourceLoader& loader, const std::string& path) {
  std::shared_ptr<const Resource> out;
  loader.Request(path, [&](std::shared_ptr<const Resource> r) { out = std::move(r); });
  EXPECT_TRUE(loader.Finish());
  return out;
}

// Each test gets its own scene with a null renderer, so no display is needed, and a real physics
// world to cast rays in.
class ContentSceneTest : public ::testing::Test {
 protected:
  ContentSceneTest() {
    scene.AddSystem(std::make_unique<RenderSystem>(std::make_unique<NullRenderer>(), 540, 960));
    // The scene takes ownership of the system; the plain pointer kept here is valid only as long
    // as the scene lives.
    physics = &scene.AddSystem(std::make_unique<PhysicsWorld>());
  }
  Scene scene;
  PhysicsWorld* physics = nullptr;
  ResourceLoader loader{TD_TEST_CONTENT};
  std::shared_ptr<Material> material = std::make_shared<Material>();
};

TEST_F(ContentSceneTest, TheCountryAndThePlinthStandInThePhysicsWorldOnTheirLayers) {
  const auto layers = Load(loader, "Config/layers");
  const auto level = Load(loader, "Levels/cntr00/lvl1");
  const auto mesh = Load(loader, "Levels/cntr00/lvl1_mesh");
  const auto world = Load(loader, "Worlds/world00");
  ASSERT_TRUE(layers && level && mesh && world);
  const LayerTable& table = *layers->layers();
  // The layer table goes in before the first collider is built.
  ContentScene::ApplyLayers(table, *physics);
  Node& ground =
      ContentScene::BuildStatic(scene, world->world()->mesh, world->world()->colliders, material, nullptr, "World");
  Node& plinth = ContentScene::BuildStatic(scene, mesh->levelMesh()->mesh, mesh->levelMesh()->colliders, material,
                                           nullptr, "LevelMesh");
  for (int i = 0; i < 3; ++i) scene.Frame(1.0f / 60.0f);

  for (Node* root : {&ground, &plinth}) {
    ASSERT_NE(root->GetComponent<MeshRenderer>(), nullptr) << root->name();
    EXPECT_GT(root->GetComponent<MeshRenderer>()->mesh()->vertexCount(), 0) << root->name();
  }
  const std::vector<StaticBoxData>& boxes = mesh->levelMesh()->colliders;
  // An assertion rather than an expectation, because the loop below uses the child index to read
  // the box list and a surplus child would read past its end.
  ASSERT_EQ(plinth.childCount(), static_cast<int>(boxes.size()));
  for (int i = 0; i < plinth.childCount(); ++i) {
    const Node& box = plinth.child(i);
    EXPECT_EQ(box.layer(), boxes[static_cast<size_t>(i)].layer);
    // Compared without tolerance: the cooked centre has to arrive on the node unchanged, as a
    // position relative to the root.
    EXPECT_EQ(box.localPosition(), boxes[static_cast<size_t>(i)].center);
    EXPECT_NE(box.GetComponent<BoxCollider>(), nullptr);
  }

  // Straight down through the level's middle: the plinth top is where the building stands.
  const glm::vec3 top(0.0f, level->level()->boundsMax.y + 5.0f, 0.0f);
  RaycastHit hits[16];
  // The ray starts 5 above the building's top and sees only terrain layers, so the pieces of a
  // level could not stop it.
  const int found = physics->Raycast(top, {0, -1, 0}, 500.0f, table.layerMaskTerrain, hits);
  ASSERT_GT(found, 0);
  // Ground and plinth may both answer the ray, and no order of hits is assumed, so the highest
  // point is searched for, starting from a value below anything in the scene.
  float highest = -1e9f;
  for (int i = 0; i < found; ++i) highest = std::max(highest, hits[i].point.y);
  EXPECT_NEAR(highest, level->level()->boundsMin.y, 0.05f) << "the plinth top carries the building";
}

TEST_F(ContentSceneTest, SceneryWithoutVerticesIsItsCollidersAlone) {
  StaticBoxData box;
  // Centre -1 plus half height 1 puts the top face at y = 0, which is the height the ray must
  // report.
  box.center = {0.0f, -1.0f, 0.0f};
  box.halfExtents = {10.0f, 1.0f, 10.0f};
  box.layer = 3;
  Node& root = ContentScene::BuildStatic(scene, MeshData{}, {box}, material, nullptr, "Bare");
  scene.Frame(1.0f / 60.0f);
  EXPECT_EQ(root.GetComponent<MeshRenderer>(), nullptr);
  ASSERT_EQ(root.childCount(), 1);
  RaycastHit hits[4];
  // From y = 5 a length of 20 reaches down to -15, well through the box. The mask 1u << 3 selects
  // layer 3 alone, and exactly one hit is required before hits[0] is read.
  ASSERT_EQ(physics->Raycast({0.0f, 5.0f, 0.0f}, {0, -1, 0}, 20.0f, 1u << 3, hits), 1);
  EXPECT_NEAR(hits[0].point.y, 0.0f, 1e-3f);
}

}  // namespace
}  // namespace td
