// Building cooked levels: every piece and cell becomes a node with its mesh, body and collider on
// the right layer, the cells hidden while their piece is whole, the hazards, figures, props and
// kill zones each once; a shown level stands on its plinth in real Bullet (rays find the
// pieces and, under them, the terrain) without moving; and its windows glow at night until broken.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "media/WeatherManager.h"
#include "media/WindowGlow.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/MeshCollider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/RaycastHit.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/null/NullRenderer.h"
#include "platform/resources/ContentScene.h"
#include "platform/resources/ResourceLoader.h"
#include "platform/scene/Scene.h"
#include "round/Barrel.h"
#include "round/BreakZone.h"
#include "round/Humanoid.h"
#include "round/LevelBuilder.h"
#include "round/LevelInfo.h"
#include "round/Liquid.h"
#include "round/ObjectBreak.h"
#include "round/ObjectBreakCells.h"
#include "round/ObjectPlaceble.h"
#include "round/SplinePath.h"

namespace td {
namespace {

// Builds levels from the test content into a scene with real physics and a renderer that draws
// nothing, then compares the nodes with the level data they came from. The constructor adds both
// systems and applies the layer table to the physics world before any test builds a level. Each
// test loads its resources, checks that they arrived, hands the layer table to a LevelBuilder and
// runs some frames before it looks. The level's list of breakable pieces has the same order as the
// pieces in the data, and the tests use one index for both.
class LevelBuilderTest : public ::testing::Test {
 protected:
  LevelBuilderTest() {
    scene.AddSystem(std::make_unique<RenderSystem>(std::make_unique<NullRenderer>(), 540, 960));
    physics = &scene.AddSystem(std::make_unique<PhysicsWorld>());
    layers = Load("Config/layers");
    // A failed load leaves a null pointer, and a constructor cannot use the ASSERT macros, which
    // return from the function. It therefore only skips the step here, and each test asserts on
    // the layers before using them.
    if (layers != nullptr && layers->layers() != nullptr) ContentScene::ApplyLayers(*layers->layers(), *physics);
  }

  // The callback writes into a local variable, so Finish has to complete the request before this
  // returns. If nothing was delivered the result is null, which callers must check.
  std::shared_ptr<const Resource> Load(const std::string& path) {
    std::shared_ptr<const Resource> out;
    loader.Request(path, [&](std::shared_ptr<const Resource> r) { out = std::move(r); });
    EXPECT_TRUE(loader.Finish());
    return out;
  }

  // Counts components of one type below a node, to be compared with the length of the matching
  // list in the level data.
  template <typename T>
  size_t Count(const Node& root) {
    std::vector<T*> found;
    root.GetComponentsInChildren<T>(found, true);
    return found.size();
  }

  Scene scene;
  // Borrowed from the scene, which owns the system; valid as long as the scene lives.
  PhysicsWorld* physics = nullptr;
  ResourceLoader loader{TD_TEST_CONTENT};
  // Held for the whole test because the tests take plain references to the table inside it.
  std::shared_ptr<const Resource> layers;
};

TEST_F(LevelBuilderTest, EveryPieceAndCellGetsItsNodeShapeAndLayer) {
  const auto resource = Load("Levels/cntr01/lvl2");  // a water tower: boxes and convex pieces
  ASSERT_TRUE(layers && resource);
  const LayerTable& table = *layers->layers();
  const LevelData& level = *resource->level();
  LevelBuilder builder(table);
  LevelInfo& info = builder.Build(scene, level, nullptr);
  scene.Frame(1.0f / 60.0f);
  // Must stop the test on a mismatch, since the loop below indexes both lists with the same
  // number.
  ASSERT_EQ(info.breaks.size(), level.pieces.size());
  EXPECT_EQ(info.cellCount, static_cast<int>(level.cells.size()));
  int hulls = 0;
  for (size_t i = 0; i < level.pieces.size(); ++i) {
    const PieceData& piece = level.pieces[i];
    ObjectBreak& part = *info.breaks[i];
    Node& node = part.node();
    EXPECT_EQ(node.layer(), table.Find("objects"));
    EXPECT_EQ(node.localPosition(), piece.position) << i;
    EXPECT_NE(node.GetComponent<MeshRenderer>(), nullptr);
    ASSERT_NE(node.GetComponent<Rigidbody>(), nullptr);
    EXPECT_TRUE(node.GetComponent<Rigidbody>()->isKinematic());
    // A mesh collider needs both a hull shape and one of the two flags. A hull with neither flag
    // gets a box, just like a box piece.
    if (piece.shape.kind == ShapeKind::hull && (piece.flags & (kPieceMeshCollider | kPieceSlope)) != 0) {
      EXPECT_NE(node.GetComponent<MeshCollider>(), nullptr) << i;
      ++hulls;
    } else {
      EXPECT_NE(node.GetComponent<BoxCollider>(), nullptr) << i;
    }
    // The cells come from the piece's own count, so a cell attached to the wrong piece shows up
    // here even when the total is right.
    ASSERT_EQ(part.BreakCells().size(), piece.cellCount) << i;
    for (ObjectBreakCells* cell : part.BreakCells()) {
      EXPECT_EQ(cell->node().layer(), table.Find("fragments"));
      const MeshRenderer* renderer = cell->node().GetComponent<MeshRenderer>();
      ASSERT_NE(renderer, nullptr);
      EXPECT_FALSE(renderer->enabled()) << "cells stay hidden while the piece is whole";
      ASSERT_NE(cell->node().GetComponent<MeshCollider>(), nullptr);
      // Hiding the renderer is not enough: a hidden cell with its collider on would still be hit
      // by rays and bodies.
      EXPECT_FALSE(cell->node().GetComponent<MeshCollider>()->enabled());
    }
  }
  // Makes sure the level really holds convex pieces; otherwise the mesh collider branch would pass
  // without having run.
  EXPECT_GT(hulls, 0);
  ASSERT_NE(info.spline, nullptr);
  EXPECT_EQ(info.spline->points, level.cameraPath);
  EXPECT_EQ(Count<Barrel>(info.node()), level.barrels.size());
  EXPECT_EQ(Count<Liquid>(info.node()), level.liquids.size());
  EXPECT_EQ(Count<Humanoid>(info.node()), level.figures.size());
  EXPECT_EQ(Count<ObjectPlaceble>(info.node()), level.props.size());
  EXPECT_EQ(Count<BreakZone>(info.node()), level.killZones.size());
}

TEST_F(LevelBuilderTest, AShownLevelStandsOnItsPlinthInThePhysicsWorld) {
  const auto level = Load("Levels/cntr00/lvl1");
  const auto mesh = Load("Levels/cntr00/lvl1_mesh");
  const auto world = Load("Worlds/world00");
  ASSERT_TRUE(layers && level && mesh && world);
  const LayerTable& table = *layers->layers();
  LevelBuilder builder(table);
  // The terrain is built without a parent, whereas the level's own static mesh is attached below
  // the level node and so belongs to the level.
  builder.BuildStatic(scene, world->world()->mesh, world->world()->colliders, nullptr, "World");
  LevelInfo& info = builder.Build(scene, *level->level(), nullptr);
  builder.BuildStatic(scene, mesh->levelMesh()->mesh, mesh->levelMesh()->colliders, &info.node(), "LevelMesh");
  info.Show(true);
  info.BeginGo();  // full size in place, the pieces' colliders on; still kinematic
  for (int i = 0; i < 30; ++i) scene.Frame(1.0f / 60.0f);

  // Straight down through the building's middle: a piece first, the terrain somewhere below.
  const glm::vec3 top(0.0f, level->level()->boundsMax.y + 5.0f, 0.0f);
  // Both rays share this buffer, so the terrain hits overwrite those on the pieces; only the
  // number of the first set is kept.
  RaycastHit hits[16];
  // Terrain is masked out, because otherwise the ground alone would satisfy the check even with no
  // piece in the world.
  const int objects = physics->Raycast(top, {0, -1, 0}, 500.0f, table.layerMaskObject & ~table.layerMaskTerrain, hits);
  EXPECT_GT(objects, 0) << "the pieces are in the world";
  const int ground = physics->Raycast(top, {0, -1, 0}, 500.0f, table.layerMaskTerrain, hits);
  ASSERT_GT(ground, 0);
  // Starts far below any hit and takes the maximum, so the result does not depend on the order in
  // which the ray reports its hits.
  float highest = -1e9f;
  for (int i = 0; i < ground; ++i) highest = std::max(highest, hits[i].point.y);
  EXPECT_NEAR(highest, level->level()->boundsMin.y, 0.05f) << "the plinth top carries the building";
  // Nothing moved: the structure is kinematic until a round makes it live.
  ASSERT_FALSE(info.breaks.empty());
  // World position is compared with the cooked position inside the level, which is equal only with
  // the level root at the origin and at full size.
  EXPECT_EQ(info.breaks.front()->node().position(), level->level()->pieces.front().position);
}

TEST_F(LevelBuilderTest, EveryWindowGlowsAtNightUntilItBreaks) {
  const auto level = Load("Levels/cntr00/lvl1");
  ASSERT_TRUE(layers && level);
  Node& weatherNode = scene.CreateNode("WeatherManager");
  scene.BeginBuild();
  // The animator goes onto the node before the manager, and both are added before FinishBuild
  // completes the node.
  WeatherManager::BuildAnimator(weatherNode);
  WeatherManager& weather = weatherNode.AddComponent<WeatherManager>();
  scene.FinishBuild(weatherNode);
  // Night falls before the level is built, so the glow has to pick up the weather it finds and
  // cannot rely on hearing a change.
  weather.SetWeather(WeatherManager::Weather::midnight);
  LevelBuilder builder(*layers->layers());
  LevelInfo& info = builder.Build(scene, *level->level(), nullptr);
  std::vector<ObjectBreak*> windows;
  for (size_t i = 0; i < level->level()->pieces.size(); ++i) {
    if (level->level()->pieces[i].material == MaterialKind::glass) windows.push_back(info.breaks[i]);
  }
  // With two or more, at least one window must still glow after the first is broken, which tells
  // one halo going out from all of them going out.
  ASSERT_GE(windows.size(), 2u) << "the test house has windows";
  WindowGlow* glow = info.node().GetComponentInChildren<WindowGlow>(true);
  ASSERT_NE(glow, nullptr);
  ASSERT_EQ(glow->haloCount(), static_cast<int>(windows.size()));
  for (int i = 0; i < glow->haloCount(); ++i) {
    // Halos follow the order of the glass pieces, which is why halo 0 below belongs to the window
    // that gets broken. As a child of its window, each halo also follows that node.
    EXPECT_EQ(glow->halo(i).node().parent(), &windows[static_cast<size_t>(i)]->node()) << "window " << i;
  }
  info.Show(true);
  info.BeginGo();
  for (int i = 0; i < 5; ++i) scene.Frame(1.0f / 60.0f);
  EXPECT_EQ(glow->shownCount(), glow->haloCount());

  windows.front()->Break();
  // One frame is all the glow gets to notice the break; the change to day below is held to the
  // same limit.
  scene.Frame(1.0f / 60.0f);
  EXPECT_FALSE(glow->halo(0).enabled()) << "a broken window leaves no glow in the air";
  EXPECT_EQ(glow->shownCount(), glow->haloCount() - 1);

  weather.SetWeather(WeatherManager::Weather::day);
  scene.Frame(1.0f / 60.0f);
  // Daylight puts out the windows that are still whole as well.
  EXPECT_EQ(glow->shownCount(), 0);
}

}  // namespace
}  // namespace td
