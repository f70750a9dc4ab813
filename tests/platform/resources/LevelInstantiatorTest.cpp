// Instantiating cooked content: every piece and cell becomes a node with its mesh, body and
// collider on the right layer; the cells wait inactive; the building stands on its plinth in
// real Bullet (rays find the pieces and, under them, the terrain); and the game shows a level.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>

#include <stb/stb_image.h>
#include <sys/wait.h>

#include "platform/physics/BoxCollider.h"
#include "platform/physics/MeshCollider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/RaycastHit.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/null/NullRenderer.h"
#include "platform/resources/LevelInstantiator.h"
#include "platform/resources/ResourceLoader.h"
#include "platform/scene/Scene.h"
#include "support/TempDir.h"

namespace td {
namespace {

std::shared_ptr<const Resource> Load(ResourceLoader& loader, const std::string& path) {
  std::shared_ptr<const Resource> out;
  loader.Request(path, [&](std::shared_ptr<const Resource> r) { out = std::move(r); });
  EXPECT_TRUE(loader.Finish());
  return out;
}

class LevelInstantiatorTest : public ::testing::Test {
 protected:
  LevelInstantiatorTest() {
    scene.AddSystem(std::make_unique<RenderSystem>(std::make_unique<NullRenderer>(), 540, 960));
    physics = &scene.AddSystem(std::make_unique<PhysicsWorld>());
  }
  Scene scene;
  PhysicsWorld* physics = nullptr;
  ResourceLoader loader{TD_TEST_CONTENT};
};

TEST_F(LevelInstantiatorTest, EveryPieceAndCellGetsItsNodeShapeAndLayer) {
  const auto layers = Load(loader, "Config/layers");
  const auto resource = Load(loader, "Levels/cntr01/lvl2");  // a water tower: boxes and convex pieces
  ASSERT_TRUE(layers && resource);
  const LayerTable& table = *layers->layers();
  const LevelData& level = *resource->level();
  LevelInstantiator::ApplyLayers(table, *physics);
  const LevelNodes nodes =
      LevelInstantiator::InstantiateLevel(scene, level, table, LevelInstantiator::MakeMaterials(), nullptr);
  scene.Frame(1.0f / 60.0f);
  ASSERT_EQ(nodes.pieces.size(), level.pieces.size());
  ASSERT_EQ(nodes.cells.size(), level.cells.size());
  int hulls = 0;
  for (size_t i = 0; i < level.pieces.size(); ++i) {
    const PieceData& piece = level.pieces[i];
    Node& node = *nodes.pieces[i];
    EXPECT_EQ(node.layer(), table.Find("objects"));
    EXPECT_NE(node.GetComponent<MeshRenderer>(), nullptr);
    ASSERT_NE(node.GetComponent<Rigidbody>(), nullptr);
    EXPECT_TRUE(node.GetComponent<Rigidbody>()->isKinematic());
    if (piece.flags & kPieceMeshCollider) {
      EXPECT_NE(node.GetComponent<MeshCollider>(), nullptr) << i;
      ++hulls;
    } else {
      EXPECT_NE(node.GetComponent<BoxCollider>(), nullptr) << i;
    }
    EXPECT_FALSE(nodes.cellGroups[i]->activeSelf()) << "cells stay hidden while the piece is whole";
    EXPECT_EQ(nodes.cellGroups[i]->childCount(), static_cast<int>(piece.cellCount));
  }
  EXPECT_GT(hulls, 0);
  for (Node* cell : nodes.cells) EXPECT_EQ(cell->layer(), table.Find("fragments"));
  EXPECT_EQ(nodes.cameraPath->childCount(), static_cast<int>(level.cameraPath.size()));
  EXPECT_EQ(nodes.barrels.size(), level.barrels.size());
  EXPECT_EQ(nodes.liquids.size(), level.liquids.size());
}

TEST_F(LevelInstantiatorTest, TheBuildingStandsOnItsPlinthInThePhysicsWorld) {
  const auto layers = Load(loader, "Config/layers");
  const auto level = Load(loader, "Levels/cntr00/lvl1");
  const auto mesh = Load(loader, "Levels/cntr00/lvl1_mesh");
  const auto world = Load(loader, "Worlds/world00");
  ASSERT_TRUE(layers && level && mesh && world);
  const LayerTable& table = *layers->layers();
  const ContentMaterials materials = LevelInstantiator::MakeMaterials();
  LevelInstantiator::ApplyLayers(table, *physics);
  LevelInstantiator::InstantiateWorld(scene, *world->world(), materials, nullptr);
  const LevelNodes nodes = LevelInstantiator::InstantiateLevel(scene, *level->level(), table, materials, nullptr);
  LevelInstantiator::InstantiateLevelMesh(scene, *mesh->levelMesh(), materials, nodes.root);
  for (int i = 0; i < 30; ++i) scene.Frame(1.0f / 60.0f);

  // Straight down through the building's middle: a piece first, the terrain somewhere below.
  const glm::vec3 top(0.0f, level->level()->boundsMax.y + 5.0f, 0.0f);
  RaycastHit hits[16];
  const int objects = physics->Raycast(top, {0, -1, 0}, 500.0f, table.layerMaskObject & ~table.layerMaskTerrain, hits);
  EXPECT_GT(objects, 0) << "the pieces are in the world";
  const int ground = physics->Raycast(top, {0, -1, 0}, 500.0f, table.layerMaskTerrain, hits);
  ASSERT_GT(ground, 0);
  float highest = -1e9f;
  for (int i = 0; i < ground; ++i) highest = std::max(highest, hits[i].point.y);
  EXPECT_NEAR(highest, level->level()->boundsMin.y, 0.05f) << "the plinth top carries the building";
  // Nothing moved: the structure is kinematic until a round makes it live.
  EXPECT_EQ(nodes.pieces.front()->position(), level->level()->pieces.front().position);
}

TEST(LevelScene, TheGameShowsALevelStandingInItsScenery) {
  if (std::getenv("DISPLAY") == nullptr) GTEST_SKIP() << "needs a display (run under xvfb-run)";
  TempDir dir;
  const std::string shot = dir.File("lvl.png");
  // The system's GL and D-Bus libraries leak a little at exit; that is not the game's to fix.
  const std::string command = std::string("ASAN_OPTIONS=detect_leaks=0 ") + TD_GAME_BINARY + " --scene level:0:0 --frames 60 --content " +
                              TD_FULL_CONTENT + " --data-dir " + dir.path() + " --screenshot " + shot +
                              " >/dev/null 2>&1";
  const int status = std::system(command.c_str());
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  int w = 0, h = 0, n = 0;
  unsigned char* pixels = stbi_load(shot.c_str(), &w, &h, &n, 3);
  ASSERT_NE(pixels, nullptr);
  // The top rows are sky, the middle is the building: their colours differ clearly.
  auto at = [&](int x, int y) { return glm::ivec3(pixels[(y * w + x) * 3], pixels[(y * w + x) * 3 + 1], pixels[(y * w + x) * 3 + 2]); };
  const glm::ivec3 sky = at(w / 2, 5), middle = at(w / 2, h / 2), bottom = at(w / 2, h - 5);
  stbi_image_free(pixels);
  EXPECT_GT(glm::length(glm::vec3(sky - middle)), 40.0f) << "a building stands in the middle of the view";
  EXPECT_GT(glm::length(glm::vec3(sky - bottom)), 40.0f) << "the ground fills the bottom";
}

}  // namespace
}  // namespace td
