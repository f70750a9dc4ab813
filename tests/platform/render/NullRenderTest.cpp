// The render system's state through the null back end: which renderers draw, their bounds,
// cameras, read-backs, static batches, and the feeds called before the draws.
#include <gtest/gtest.h>

#include <chrono>
#include <glm/gtc/quaternion.hpp>
#include <thread>

#include "platform/render/Camera.h"
#include "platform/render/Light.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/Primitives.h"
#include "platform/render/RenderFeed.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/TestScene.h"
#include "platform/render/null/NullRenderer.h"
#include "platform/scene/Scene.h"
#include "support/LogCapture.h"

namespace td {
namespace {

constexpr float kFrame = 1.0f / 60.0f;

class NullRenderTest : public testing::Test {
 protected:
  NullRenderTest()
      : render_(scene_.AddSystem(std::make_unique<RenderSystem>(std::make_unique<NullRenderer>(), 320, 240))) {
    Node& cameraNode = scene_.CreateNode("Camera");
    cameraNode.SetLocalPosition(glm::vec3(0.0f, 0.0f, -20.0f));  // looking along +z at the origin
    camera_ = &cameraNode.AddComponent<Camera>();
    material_ = std::make_shared<Material>(glm::vec4(1.0f));
  }

  MeshRenderer& AddBox(const glm::vec3& position, Node* parent = nullptr) {
    Node& node = scene_.CreateNode("Box", parent);
    node.SetLocalPosition(position);
    return node.AddComponent<MeshRenderer>(primitives::Box(glm::vec3(2.0f), glm::vec4(1.0f)), material_);
  }

  int Draws() {
    scene_.Frame(kFrame);
    return render_.stats().drawCalls;
  }

  Scene scene_;
  RenderSystem& render_;
  Camera* camera_ = nullptr;
  std::shared_ptr<Material> material_;
};

TEST_F(NullRenderTest, EnabledActiveRenderersDrawAndOthersDoNot) {
  MeshRenderer& a = AddBox(glm::vec3(-3.0f, 0.0f, 0.0f));
  MeshRenderer& b = AddBox(glm::vec3(3.0f, 0.0f, 0.0f));
  EXPECT_EQ(Draws(), 2);
  EXPECT_EQ(render_.stats().triangles, 24);
  a.SetEnabled(false);
  EXPECT_EQ(Draws(), 1);
  b.node().SetActive(false);
  EXPECT_EQ(Draws(), 0);
  a.SetEnabled(true);
  b.node().SetActive(true);
  EXPECT_EQ(Draws(), 2);
  scene_.Destroy(a.node());
  EXPECT_EQ(Draws(), 2);  // destroyed at the end of that frame
  EXPECT_EQ(Draws(), 1);
  EXPECT_EQ(render_.rendererCount(), 1);
}

TEST_F(NullRenderTest, RenderersOutsideTheViewOrLayerMaskAreCulled) {
  AddBox(glm::vec3(0.0f));
  MeshRenderer& behind = AddBox(glm::vec3(0.0f, 0.0f, -40.0f));  // behind the camera
  MeshRenderer& far = AddBox(glm::vec3(0.0f, 0.0f, 5000.0f));    // past the far plane
  behind.castShadows = far.castShadows = false;
  EXPECT_EQ(Draws(), 1);
  EXPECT_EQ(render_.stats().visibleRenderers, 1);
  scene_.root(1).SetLayer(5);  // the box at the origin
  camera_->cullingMask = ~(1u << 5);
  EXPECT_EQ(Draws(), 0);
}

TEST_F(NullRenderTest, SharedMaterialAndMeshStateIsKept) {
  MeshRenderer& box = AddBox(glm::vec3(0.0f));
  auto red = std::make_shared<Material>(glm::vec4(1.0f, 0.0f, 0.0f, 1.0f), "red");
  box.SetSharedMaterial(red);
  EXPECT_EQ(box.sharedMaterial(), red.get());
  red->color.g = 0.5f;  // shared: every user sees the change
  EXPECT_FLOAT_EQ(box.sharedMaterial()->color.g, 0.5f);
  box.SetSharedMaterials({red, material_});
  EXPECT_EQ(box.MaterialFor(1), material_.get());
  EXPECT_EQ(box.MaterialFor(7), material_.get());  // past the list: the last one

  // A transparent material draws in its own pass, but still counts.
  red->color.a = 0.6f;
  EXPECT_EQ(Draws(), 1);
  // A mesh with an index past its vertices is never drawn (and never crashes the back end).
  auto broken = primitives::Box(glm::vec3(1.0f), glm::vec4(1.0f));
  std::vector<uint32_t> indices = broken->indices();
  indices[4] = 999;
  broken->SetIndices(indices);
  EXPECT_FALSE(broken->valid());
  box.SetMesh(broken);
  EXPECT_EQ(Draws(), 0);
}

TEST_F(NullRenderTest, BoundsFollowTheTransformedMesh) {
  Node& parent = scene_.CreateNode("Parent");
  parent.SetLocalPosition(glm::vec3(10.0f, 0.0f, 0.0f));
  parent.SetLocalScale(glm::vec3(2.0f));
  MeshRenderer& box = AddBox(glm::vec3(1.0f, 0.0f, 0.0f), &parent);  // a 2 x 2 x 2 box
  EXPECT_NEAR(box.bounds().center.x, 12.0f, 1e-4f);
  EXPECT_NEAR(box.bounds().extents.x, 2.0f, 1e-4f);
  EXPECT_NEAR(box.bounds().size().y, 4.0f, 1e-4f);

  // Turned 45 degrees about y: the box around it widens by sqrt 2, height unchanged.
  box.node().SetLocalRotation(glm::angleAxis(glm::radians(45.0f), glm::vec3(0.0f, 1.0f, 0.0f)));
  EXPECT_NEAR(box.bounds().extents.x, 2.0f * std::sqrt(2.0f), 1e-4f);
  EXPECT_NEAR(box.bounds().extents.z, 2.0f * std::sqrt(2.0f), 1e-4f);
  EXPECT_NEAR(box.bounds().extents.y, 2.0f, 1e-4f);
  EXPECT_NEAR(box.bounds().max().y, 2.0f, 1e-4f);

  // Moving the parent moves the bounds; changing the mesh changes them too.
  parent.SetLocalPosition(glm::vec3(0.0f, 5.0f, 0.0f));
  EXPECT_NEAR(box.bounds().center.y, 5.0f, 1e-4f);
  box.SetMesh(primitives::Box(glm::vec3(1.0f, 6.0f, 1.0f), glm::vec4(1.0f)));
  EXPECT_NEAR(box.bounds().extents.y, 6.0f, 1e-4f);
}

TEST_F(NullRenderTest, CameraRaysAndScreenPointsAgree) {
  camera_->fieldOfView = 50.0f;
  const Ray centre = camera_->ScreenPointToRay(glm::vec2(160.0f, 120.0f));
  EXPECT_NEAR(centre.direction.z, 1.0f, 1e-4f);
  // A point right of and above the camera shows right of and above the middle (origin bottom-left).
  const glm::vec3 p = camera_->WorldToScreenPoint(glm::vec3(3.0f, 2.0f, 0.0f));
  EXPECT_GT(p.x, 160.0f);
  EXPECT_GT(p.y, 120.0f);
  EXPECT_NEAR(p.z, 20.0f, 1e-3f);
  const Ray back = camera_->ScreenPointToRay(glm::vec2(p.x, p.y));
  const glm::vec3 onRay = back.GetPoint((20.0f - camera_->nearClipPlane) / back.direction.z);
  EXPECT_NEAR(glm::length(onRay - glm::vec3(3.0f, 2.0f, 0.0f)), 0.0f, 0.05f);
  // Rolled a quarter turn, the same point shows on the other diagonal.
  camera_->roll = 90.0f;
  const glm::vec3 rolled = camera_->WorldToScreenPoint(glm::vec3(3.0f, 0.0f, 0.0f));
  EXPECT_NEAR(rolled.x, 160.0f, 0.5f);
  EXPECT_NE(std::round(rolled.y), 120.0f);
  EXPECT_EQ(Camera::Main(scene_), camera_);
}

TEST_F(NullRenderTest, TargetReadBackIsAPlainImageOfItsSize) {
  Node& snapNode = scene_.CreateNode("Snapshot");
  Camera& snap = snapNode.AddComponent<Camera>();
  snap.targetTexture = std::make_shared<RenderTexture>(64, 32);
  snap.clearFlags = CameraClear::solidColor;
  snap.backgroundColor = glm::vec4(1.0f, 0.0f, 0.0f, 1.0f);
  render_.RenderCamera(snap);
  Image image;
  ASSERT_TRUE(render_.ReadPixels(*snap.targetTexture, image));
  EXPECT_EQ(image.width, 64);
  EXPECT_EQ(image.height, 32);
  EXPECT_EQ(image.Pixel(10, 10), Color32(255, 0, 0, 255));
  EXPECT_EQ(Camera::Main(scene_), camera_);  // a camera with a target is never the main one

  ASSERT_TRUE(render_.ReadScreen(image));
  EXPECT_EQ(image.width, 320);
  EXPECT_EQ(image.height, 240);
}

TEST_F(NullRenderTest, StaticBatchingDrawsRunsOfEnabledMembers) {
  Node& group = scene_.CreateNode("Group");
  std::vector<MeshRenderer*> boxes;
  for (int i = 0; i < 10; ++i) {
    boxes.push_back(&AddBox(glm::vec3(static_cast<float>(i) - 4.5f, 0.0f, 0.0f), &group));
    boxes.back()->castShadows = false;
  }
  EXPECT_EQ(Draws(), 10);
  EXPECT_EQ(render_.CombineStatic(group), 10);
  EXPECT_TRUE(boxes[3]->isPartOfStaticBatch());
  EXPECT_EQ(render_.staticBatchCount(), 1);
  EXPECT_EQ(Draws(), 1);
  EXPECT_EQ(render_.stats().triangles, 120);
  boxes[4]->SetEnabled(false);  // a hole in the middle: two runs
  EXPECT_EQ(Draws(), 2);
  EXPECT_EQ(render_.stats().triangles, 108);
  EXPECT_EQ(render_.CombineStatic(group), 0);  // already batched
  scene_.Destroy(boxes[0]->node());
  scene_.Destroy(boxes[9]->node());
  scene_.Frame(kFrame);
  EXPECT_EQ(Draws(), 2);
  EXPECT_EQ(render_.stats().triangles, 84);
  scene_.Destroy(group);
  scene_.Frame(kFrame);
  EXPECT_EQ(Draws(), 0);
  EXPECT_EQ(render_.staticBatchCount(), 0);  // empty batches are dropped
}

TEST_F(NullRenderTest, ShadowCastersAreDrawnAgainInTheShadowPass) {
  Node& sun = scene_.CreateNode("Sun");
  sun.SetLocalRotation(LookRotation(glm::vec3(0.3f, -1.0f, 0.2f)));
  sun.AddComponent<Light>();
  AddBox(glm::vec3(0.0f));
  MeshRenderer& behind = AddBox(glm::vec3(0.0f, 0.0f, -40.0f));  // not seen, but may shadow what is
  EXPECT_EQ(Draws(), 3);
  EXPECT_EQ(render_.stats().shadowDrawCalls, 2);
  behind.castShadows = false;
  EXPECT_EQ(Draws(), 1 + 1);
  EXPECT_EQ(render_.sun(), sun.GetComponent<Light>());
}

/// Counts its calls; brings a box into view when fed, so a draw in the same frame shows that
/// feeds run before the cameras gather.
class TestFeed : public RenderFeed {
 public:
  using RenderFeed::JoinRender;
  using RenderFeed::LeaveRender;
  bool BeforeDraw() override {
    ++calls;
    if (box != nullptr) box->node().SetLocalPosition(glm::vec3(0.0f));
    if (pause.count() > 0) std::this_thread::sleep_for(pause);
    return !rest;
  }
  int calls = 0;
  bool rest = false;
  MeshRenderer* box = nullptr;
  std::chrono::milliseconds pause{0};
};

TEST_F(NullRenderTest, FeedsAreCalledBeforeTheDrawsOnlyWhileJoined) {
  TestFeed feed;
  feed.box = &AddBox(glm::vec3(0.0f, 0.0f, -40.0f));  // behind the camera until fed
  feed.box->castShadows = false;
  EXPECT_EQ(Draws(), 0);
  EXPECT_EQ(feed.calls, 0) << "never joined";
  feed.JoinRender(&render_);
  feed.JoinRender(&render_);  // once joined, again does nothing
  EXPECT_EQ(render_.feedCount(), 1);
  EXPECT_EQ(Draws(), 1) << "moved into view by the feed before the camera looked";
  EXPECT_EQ(feed.calls, 1);
  feed.LeaveRender();
  EXPECT_FALSE(feed.joinedRender());
  scene_.Frame(kFrame);
  EXPECT_EQ(feed.calls, 1);
  {
    TestFeed passing;
    passing.JoinRender(&render_);
    feed.JoinRender(&render_);
    scene_.Frame(kFrame);
    EXPECT_EQ(passing.calls, 1);
    EXPECT_EQ(render_.feedCount(), 2);
  }
  EXPECT_EQ(render_.feedCount(), 1) << "a feed leaves when it goes";
  scene_.Frame(kFrame);
  EXPECT_EQ(feed.calls, 3);
}

TEST_F(NullRenderTest, FeedThatRestsIsLeftOutUntilItJoinsAgain) {
  TestFeed feeds[3];
  for (TestFeed& feed : feeds) feed.JoinRender(&render_);
  feeds[0].rest = true;  // swapped out by the last: that one is still called this frame
  scene_.Frame(kFrame);
  for (const TestFeed& feed : feeds) EXPECT_EQ(feed.calls, 1);
  EXPECT_FALSE(feeds[0].joinedRender());
  EXPECT_EQ(render_.feedCount(), 2);
  scene_.Frame(kFrame);
  EXPECT_EQ(feeds[0].calls, 1);
  EXPECT_EQ(feeds[2].calls, 2);
  feeds[0].rest = false;
  feeds[0].JoinRender(&render_);
  scene_.Frame(kFrame);
  EXPECT_EQ(feeds[0].calls, 2);
  EXPECT_EQ(feeds[1].calls, 3);
  EXPECT_EQ(feeds[2].calls, 3);
}

TEST_F(NullRenderTest, LastRenderTimeIncludesTheFeeds) {
  EXPECT_EQ(render_.lastRenderSeconds(), 0.0);
  TestFeed feed;
  feed.pause = std::chrono::milliseconds(5);
  feed.JoinRender(&render_);
  scene_.Frame(kFrame);
  EXPECT_GE(render_.lastRenderSeconds(), 0.005);
}

TEST(NullRenderFeeds, FeedOutlivingItsSystemLeavesNothingBehind) {
  TestFeed feed;
  {
    Scene scene;
    RenderSystem& render = scene.AddSystem(std::make_unique<RenderSystem>(std::make_unique<NullRenderer>(), 8, 8));
    feed.JoinRender(&render);
    scene.Frame(kFrame);
  }
  EXPECT_EQ(feed.calls, 1);
  EXPECT_FALSE(feed.joinedRender());
  feed.LeaveRender();  // the system is gone: nothing to call
}

TEST(NullRenderScene, TestSceneBuildsWithSkyFogAndBatches) {
  Scene scene;
  RenderSystem& render = scene.AddSystem(std::make_unique<RenderSystem>(std::make_unique<NullRenderer>(), 540, 960));
  TestSceneOptions options;
  options.pieces = 200;
  options.staticBatching = true;
  const TestScene built = BuildTestScene(scene, &render, options);
  EXPECT_EQ(built.pieces.size(), 200u);
  EXPECT_TRUE(built.pieces.front()->isPartOfStaticBatch());
  EXPECT_NE(render.settings().GetGlobalTexture("_Skybox"), nullptr);
  EXPECT_LT(render.settings().GetGlobalFloat("_FogStart"), render.settings().GetGlobalFloat("_FogEnd"));
  scene.Frame(kFrame);
  EXPECT_GT(render.stats().drawCalls, 0);
  EXPECT_LT(render.stats().drawCalls, 60);  // 200 pieces and 60 houses: hundreds of draws unbatched
  // Every piece is in view: the camera frames the whole tower.
  for (const MeshRenderer* piece : built.pieces) {
    const glm::vec3 p = built.camera->WorldToScreenPoint(piece->bounds().center);
    EXPECT_TRUE(p.x > 0 && p.x < 540 && p.y > 0 && p.y < 960 && p.z > 0) << p.x << ", " << p.y;
  }
}

}  // namespace
}  // namespace td
