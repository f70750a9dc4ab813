// Pictures from the GL back end, read back from render targets: sizes, the sky, sunlight and
// shadow, fog, and static batches drawing the same picture as the pieces they merge.
#include <gtest/gtest.h>

#include <array>
#include <cstdlib>

#include "platform/render/Camera.h"
#include "platform/render/Light.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/Primitives.h"
#include "platform/render/RenderSettings.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/Sprite.h"
#include "platform/render/TestScene.h"
#include "platform/scene/Scene.h"
#include "platform/system/CountingAllocator.h"
#include "support/GlTestContext.h"

namespace td {
namespace {

constexpr float kFrame = 1.0f / 60.0f;

float Brightness(Color32 c) { return (static_cast<float>(c.r) + c.g + c.b) / 3.0f; }

class GlRenderTest : public test::GlTestContext {
 protected:
  void SetUp() override {
    GlTestContext::SetUp();
    if (HasFatalFailure()) return;
    scene_ = std::make_unique<Scene>();
    render_ = &scene_->AddSystem(std::make_unique<RenderSystem>(std::move(backend_), 160, 120));
    Node& cameraNode = scene_->CreateNode("Camera");
    camera_ = &cameraNode.AddComponent<Camera>();
    camera_->targetTexture = std::make_shared<RenderTexture>(128, 96);
    camera_->farClipPlane = 2000.0f;
  }
  void TearDown() override { scene_.reset(); }

  void Look(const glm::vec3& eye, const glm::vec3& target) {
    camera_->node().SetLocalPose(eye, LookRotation(target - eye));
  }

  Image Snap() {
    scene_->Frame(kFrame);
    Image image;
    EXPECT_TRUE(render_->ReadPixels(*camera_->targetTexture, image));
    return image;
  }

  Color32 PixelAt(const Image& image, const glm::vec3& world) {
    const glm::vec3 p = camera_->WorldToScreenPoint(world);
    EXPECT_GT(p.z, 0.0f);
    return image.Pixel(static_cast<int>(p.x), static_cast<int>(p.y));
  }

  MeshRenderer& AddBox(const glm::vec3& position, const glm::vec3& size, const std::shared_ptr<Material>& material) {
    Node& node = scene_->CreateNode("Box");
    node.SetLocalPosition(position);
    return node.AddComponent<MeshRenderer>(primitives::Box(size, glm::vec4(1.0f)), material);
  }

  void AddSun(const glm::vec3& travel) {
    Node& sun = scene_->CreateNode("Sun");
    sun.SetLocalRotation(LookRotation(travel));
    sun.AddComponent<Light>().color = glm::vec4(1.0f);
  }

  std::unique_ptr<Scene> scene_;
  RenderSystem* render_ = nullptr;
  Camera* camera_ = nullptr;
};

TEST_F(GlRenderTest, TargetsReadBackAtTheirSizeAndMakeSprites) {
  camera_->clearFlags = CameraClear::solidColor;
  camera_->backgroundColor = glm::vec4(0.0f, 1.0f, 0.0f, 1.0f);
  Image image = Snap();
  EXPECT_EQ(image.width, 128);
  EXPECT_EQ(image.height, 96);
  EXPECT_EQ(image.Pixel(5, 90), Color32(0, 255, 0, 255));

  camera_->targetTexture->Resize(40, 30);
  image = Snap();
  EXPECT_EQ(image.width, 40);
  EXPECT_EQ(image.height, 30);
  auto sprite = Sprite::Create(std::make_shared<Texture>(image), PixelRect{0, 0, 40, 30}, glm::vec2(0.0f), 1.0f);
  ASSERT_NE(sprite, nullptr);
  EXPECT_EQ(sprite->size(), glm::vec2(40.0f, 30.0f));

  // The screen is a target too: with no screen camera it shows the fog colour at its own size.
  render_->settings().SetGlobalVector("_FogColor", glm::vec4(1.0f, 0.0f, 0.0f, 1.0f));
  render_->SetScreenSize(50, 20);
  scene_->Frame(kFrame);
  ASSERT_TRUE(render_->ReadScreen(image));
  EXPECT_EQ(image.width, 50);
  EXPECT_EQ(image.height, 20);
  EXPECT_EQ(image.Pixel(25, 10), Color32(255, 0, 0, 255));
}

TEST_F(GlRenderTest, MeshesUploadedAtLoadDrawLaterWithoutReachingTheHeap) {
  // Rubble cells wait hidden until their piece cracks; the first draw of a mesh the back end
  // has not seen makes its buffers. Uploaded with the level, it makes none mid-play.
  auto material = std::make_shared<Material>();
  Look(glm::vec3(0.0f, 2.0f, -12.0f), glm::vec3(0.0f));
  AddBox(glm::vec3(-2.0f, 0.0f, 0.0f), glm::vec3(1.0f), material);
  Node& level = scene_->CreateNode("Level");
  std::vector<MeshRenderer*> cells;
  for (int i = 0; i < 3; ++i) {
    Node& cell = scene_->CreateNode("Cell", &level);
    cell.SetLocalPosition(glm::vec3(static_cast<float>(i), 0.0f, 0.0f));
    MeshRenderer& renderer =
        cell.AddComponent<MeshRenderer>(primitives::Box(glm::vec3(0.5f), glm::vec4(1.0f)), material);
    renderer.SetEnabled(false);
    cells.push_back(&renderer);
  }
  Snap();  // the states the cells draw with are met once
  EXPECT_EQ(render_->UploadMeshes(level), 3);
  for (MeshRenderer* cell : cells) cell->SetEnabled(true);
  const uint64_t before = allocations::ThisThreadCount();
  scene_->Frame(kFrame);
  EXPECT_EQ(allocations::ThisThreadCount(), before);
  const Image image = Snap();
  EXPECT_GT(Brightness(PixelAt(image, glm::vec3(1.0f, 0.0f, -0.5f))), 20.0f) << "the cells are drawn";
}

TEST_F(GlRenderTest, SkyPixelsTakeTheSkyColourAlongTheirRay) {
  GradientSky sky;
  sky.zenith = glm::vec4(0.1f, 0.2f, 0.9f, 1.0f);
  sky.horizon = glm::vec4(0.9f, 0.9f, 0.8f, 1.0f);
  sky.sunGlow = 0.0f;
  render_->settings().SetGlobalTexture("_Skybox", CubeMap::Gradient(64, sky));
  Look(glm::vec3(0.0f), glm::vec3(0.0f, 1.0f, 0.6f));  // up into the empty sky
  const Image image = Snap();
  for (const glm::vec2 pixel : {glm::vec2(64, 48), glm::vec2(10, 10), glm::vec2(120, 90)}) {
    const glm::vec4 expected = CubeMap::GradientColor(sky, camera_->ScreenPointToRay(pixel).direction);
    const glm::vec4 got = ToColor(image.Pixel(static_cast<int>(pixel.x), static_cast<int>(pixel.y)));
    for (int c = 0; c < 3; ++c) EXPECT_NEAR(got[c], expected[c], 0.04f) << "pixel " << pixel.x << "," << pixel.y;
  }
  // A solid clear shows its colour instead of the sky.
  camera_->clearFlags = CameraClear::solidColor;
  camera_->backgroundColor = glm::vec4(1.0f, 0.0f, 0.0f, 1.0f);
  EXPECT_EQ(Snap().Pixel(64, 48), Color32(255, 0, 0, 255));
}

TEST_F(GlRenderTest, SunLitFacesAreBrighterThanShadedOnesAndBoxesCastShadows) {
  render_->settings().ambientSkyColor = render_->settings().ambientEquatorColor =
      render_->settings().ambientGroundColor = glm::vec4(0.3f, 0.3f, 0.3f, 1.0f);
  AddSun(glm::vec3(-1.0f, -0.5f, 0.0f));  // from +x, fairly low
  auto white = std::make_shared<Material>(glm::vec4(0.8f, 0.8f, 0.8f, 1.0f));
  MeshRenderer& ground = AddBox(glm::vec3(0.0f, -0.5f, 0.0f), glm::vec3(200.0f, 1.0f, 200.0f), white);
  ground.castShadows = false;
  AddBox(glm::vec3(0.0f, 5.0f, 0.0f), glm::vec3(4.0f, 10.0f, 4.0f), white);
  Look(glm::vec3(14.0f, 12.0f, 22.0f), glm::vec3(-6.0f, 2.0f, 0.0f));
  const Image image = Snap();

  const float litFace = Brightness(PixelAt(image, glm::vec3(2.0f, 5.0f, 0.0f)));     // faces the sun
  const float shadedFace = Brightness(PixelAt(image, glm::vec3(0.0f, 5.0f, 2.0f)));  // edge-on to it
  EXPECT_GT(litFace, shadedFace + 60.0f);
  // The box's shadow falls away from the sun, toward -x; the ground beside the box is lit.
  const float inShadow = Brightness(PixelAt(image, glm::vec3(-10.0f, 0.0f, 0.0f)));
  const float inSun = Brightness(PixelAt(image, glm::vec3(-10.0f, 0.0f, 8.0f)));
  EXPECT_GT(inSun, inShadow + 40.0f);
  EXPECT_NEAR(inShadow, shadedFace, 25.0f);  // both see ambient only (strength 0.75 keeps a little sun)

  // Without shadows the ground behind the box is as bright as beside it.
  scene_->Find("Sun")->GetComponent<Light>()->shadows = false;
  const Image unshadowed = Snap();
  EXPECT_NEAR(Brightness(PixelAt(unshadowed, glm::vec3(-10.0f, 0.0f, 0.0f))), inSun, 6.0f);
}

TEST_F(GlRenderTest, ACameraWithItsOwnLightAndSettingsIgnoresTheScenes) {
  // The scene: a red sun and red ambient. The camera: a white light of its own, never enabled,
  // and grey ambient.
  render_->settings().ambientSkyColor = render_->settings().ambientEquatorColor =
      render_->settings().ambientGroundColor = glm::vec4(0.6f, 0.0f, 0.0f, 1.0f);
  AddSun(glm::vec3(0.0f, 0.0f, 1.0f));
  scene_->Find("Sun")->GetComponent<Light>()->color = glm::vec4(1.0f, 0.0f, 0.0f, 1.0f);
  AddBox(glm::vec3(0.0f), glm::vec3(4.0f), std::make_shared<Material>(glm::vec4(0.8f, 0.8f, 0.8f, 1.0f)));
  Look(glm::vec3(0.0f, 0.0f, -12.0f), glm::vec3(0.0f));
  const Color32 sceneLit = PixelAt(Snap(), glm::vec3(0.0f, 0.0f, -2.0f));
  EXPECT_GT(sceneLit.r, sceneLit.g + 100);

  Node& studio = scene_->CreateNode("Studio");
  studio.SetActive(false);
  studio.SetLocalRotation(LookRotation(glm::vec3(0.0f, 0.0f, 1.0f)));
  Light& own = studio.AddComponent<Light>();
  own.color = glm::vec4(1.0f);
  own.shadows = false;
  RenderSettings settings;
  settings.ambientSkyColor = settings.ambientEquatorColor = settings.ambientGroundColor =
      glm::vec4(0.2f, 0.2f, 0.2f, 1.0f);
  camera_->lightOverride = &own;
  camera_->settingsOverride = &settings;
  const Color32 ownLit = PixelAt(Snap(), glm::vec3(0.0f, 0.0f, -2.0f));
  EXPECT_NEAR(ownLit.r, ownLit.g, 4);
  EXPECT_NEAR(ownLit.g, ownLit.b, 4);
  EXPECT_GT(ownLit.g, 180);
  EXPECT_EQ(render_->sun(), scene_->Find("Sun")->GetComponent<Light>()) << "the scene's sun is still its sun";
  camera_->lightOverride = nullptr;
  camera_->settingsOverride = nullptr;
}

TEST_F(GlRenderTest, FogPullsFarPixelsTowardTheFogColour) {
  RenderSettings& settings = render_->settings();
  settings.SetGlobalFloat("_FogStart", 10.0f);
  settings.SetGlobalFloat("_FogEnd", 310.0f);
  settings.SetGlobalVector("_FogColor", glm::vec4(1.0f, 0.0f, 1.0f, 1.0f));
  auto unlit = std::make_shared<Material>(glm::vec4(1.0f));
  unlit->SetFloat("_Emission", 1.0f);  // shows its own colour, so only fog changes it
  MeshRenderer& wall = AddBox(glm::vec3(0.0f), glm::vec3(2000.0f, 2000.0f, 2.0f), unlit);
  Look(glm::vec3(0.0f), glm::vec3(0.0f, 0.0f, 1.0f));
  struct Case {
    float distance;
    float green;  ///< expected: white kept by (end - distance) / (end - start), the rest magenta
  };
  for (const Case& c :
       {Case{5.0f, 255.0f}, Case{85.0f, 191.25f}, Case{160.0f, 127.5f}, Case{300.0f, 8.5f}, Case{600.0f, 0.0f}}) {
    wall.node().SetLocalPosition(glm::vec3(0.0f, 0.0f, c.distance + 1.0f));
    const Color32 pixel = Snap().Pixel(64, 48);
    EXPECT_NEAR(pixel.g, c.green, 3.0f) << "at " << c.distance;
    EXPECT_GE(pixel.r, 254) << "at " << c.distance;
    EXPECT_GE(pixel.b, 254) << "at " << c.distance;
  }
}

TEST_F(GlRenderTest, TransparentSurfacesBlendOverWhatIsBehindThem) {
  auto blue = std::make_shared<Material>(glm::vec4(0.0f, 0.0f, 1.0f, 1.0f));
  auto glass = std::make_shared<Material>(glm::vec4(1.0f, 0.0f, 0.0f, 0.6f));  // 60 % opaque
  blue->SetFloat("_Emission", 1.0f);
  glass->SetFloat("_Emission", 1.0f);
  AddBox(glm::vec3(0.0f, 0.0f, 30.0f), glm::vec3(100.0f, 100.0f, 1.0f), blue);
  AddBox(glm::vec3(0.0f, 0.0f, 10.0f), glm::vec3(4.0f, 4.0f, 0.1f), glass);
  Look(glm::vec3(0.0f), glm::vec3(0.0f, 0.0f, 1.0f));
  const Image image = Snap();
  const Color32 through = image.Pixel(64, 48);
  EXPECT_NEAR(through.r, 0.6f * 255.0f, 3.0f);
  EXPECT_NEAR(through.b, 0.4f * 255.0f, 3.0f);
  EXPECT_EQ(image.Pixel(2, 2), Color32(0, 0, 255, 255));  // beside the glass: the wall alone
}

TEST_F(GlRenderTest, StaticBatchesDrawTheSamePictureAsTheirPieces) {
  const TestScene built = BuildTestScene(*scene_, render_);
  built.camera->targetTexture = camera_->targetTexture;
  camera_->SetEnabled(false);
  camera_ = built.camera;
  const Image pieces = Snap();
  const int piecesCalls = render_->stats().drawCalls;
  render_->CombineStatic(*built.tower);
  const Image batched = Snap();
  EXPECT_LT(render_->stats().drawCalls, piecesCalls - 40);
  int differing = 0;
  for (size_t i = 0; i < pieces.pixels.size(); ++i) differing += std::abs(pieces.pixels[i] - batched.pixels[i]) > 8;
  EXPECT_LT(differing, static_cast<int>(pieces.pixels.size() / 500));

  // Disabling a batched piece takes it out of the picture.
  for (MeshRenderer* piece : built.pieces) piece->SetEnabled(false);
  const Image empty = Snap();
  const Color32 towerMiddle = PixelAt(batched, glm::vec3(0.0f, built.towerTop.y * 0.5f, 0.0f));
  const Color32 goneMiddle = PixelAt(empty, glm::vec3(0.0f, built.towerTop.y * 0.5f, 0.0f));
  EXPECT_GT(towerMiddle.r, towerMiddle.g + 40);  // brick red
  EXPECT_LT(goneMiddle.r, goneMiddle.g + 20);    // sky or ground behind it
}

TEST_F(GlRenderTest, EachQualityLevelDrawsAPictureOfItsOwn) {
  // The whole screen: its anti-aliasing belongs to the quality level. A software rasteriser
  // draws it as a saved frame would, at full quality.
  static_cast<GlRenderer&>(render_->backend()).SetFullQuality(true);
  const TestScene built = BuildTestScene(*scene_, render_);
  camera_->SetEnabled(false);
  (void)built;
  std::array<Image, 3> pictures;
  const int levels[] = {RenderSettings::kQualityHigh, RenderSettings::kQualityNormal, RenderSettings::kQualityLow};
  for (int i = 0; i < 3; ++i) {
    render_->settings().qualityLevel = levels[i];
    scene_->Frame(kFrame);
    ASSERT_TRUE(render_->ReadScreen(pictures[static_cast<size_t>(i)]));
  }
  auto differing = [](const Image& a, const Image& b) {
    int count = 0;
    for (size_t p = 0; p < a.pixels.size(); ++p) count += std::abs(a.pixels[p] - b.pixels[p]) > 6;
    return count;
  };
  // High against normal: the edges lose their anti-aliasing; normal against low: the shadows'
  // edge. Each a few hundred values of the picture at least.
  EXPECT_GT(differing(pictures[0], pictures[1]), 200);
  EXPECT_GT(differing(pictures[1], pictures[2]), 200);
}

}  // namespace
}  // namespace td
