// The scene's look: weathers with their animated ambient colours and sky maps, the fog,
// static combining of scenery, the night's halos round lamps and windows, and the animator
// switch used by content.
#include <gtest/gtest.h>

#include <set>

#include "media/DisableAnimator.h"
#include "media/NightGlow.h"
#include "media/ShaderManager.h"
#include "media/StaticCombine.h"
#include "media/WeatherAnimator.h"
#include "media/WeatherManager.h"
#include "media/WindowGlow.h"
#include "platform/render/Material.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/Primitives.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/Texture.h"
#include "platform/render/null/NullRenderer.h"
#include "platform/resources/ResourceData.h"
#include "platform/scene/Node.h"
#include "platform/scene/Scene.h"
#include "support/LogCapture.h"

namespace td {
namespace {

// A fresh scene with a render system over the null renderer is made before each test, so nothing
// is shown and results are read back from the render settings, the components' fields and the mesh
// data. Time moves only when a test calls Frames, which feeds the scene steps of 1/60 second. The
// weather tests drive a WeatherManager and compare its fields with what arrives in the render
// settings. The glow tests build NightGlow or WindowGlow over boxes made on the spot, then change
// the weather or the panes, run a frame and ask which halos show.
constexpr float kFrame = 1.0f / 60.0f;

class EnvironmentTest : public testing::Test {
 protected:
  void SetUp() override {
    scene_ = std::make_unique<Scene>();
    // The scene takes the render system by unique_ptr and a reference comes back, so render_ only
    // observes it and is valid no longer than scene_.
    render_ = &scene_->AddSystem(std::make_unique<RenderSystem>(std::make_unique<NullRenderer>(), 90, 160));
  }
  WeatherManager& MakeWeather() {
    Node& node = scene_->CreateNode("WeatherManager");
    scene_->BeginBuild();
    // The animator is built before the manager is added, and both inside the BeginBuild and
    // FinishBuild pair; the tests afterwards rely on weather.anim being set.
    WeatherManager::BuildAnimator(node);
    WeatherManager& weather = node.AddComponent<WeatherManager>();
    scene_->FinishBuild(node);
    return weather;
  }
  void Frames(int count) {
    for (int i = 0; i < count; ++i) scene_->Frame(kFrame);
  }
  std::unique_ptr<Scene> scene_;
  RenderSystem* render_ = nullptr;
};

TEST_F(EnvironmentTest, EachWeatherPlaysItsStateAndShowsItsSkies) {
  WeatherManager& weather = MakeWeather();
  EXPECT_EQ(WeatherManager::Instance, &weather);
  ASSERT_NE(weather.anim, nullptr);
  ASSERT_EQ(weather.sky_boxes.size(), 5u);
  ASSERT_EQ(weather.sky_boxes_fog.size(), 5u);
  weather.anim->SetEnabled(false);  // as content may leave it
  // No weather is expected to have a negative colour, so the first pass through the loop clears
  // the "differs from the last one" check without a special case.
  glm::vec4 lastSky(-1.0f);
  for (int w = 0; w < WeatherManager::kWeatherCount; ++w) {
    SCOPED_TRACE(WeatherManager::kStateNames[static_cast<size_t>(w)]);
    // From the second pass on, this half second carries the previous state forward, so a time of 0
    // after SetWeather shows a real restart and not a clock that had not yet moved. On the first
    // pass the animator is still switched off.
    Frames(30);
    weather.SetWeather(static_cast<WeatherManager::Weather>(w));
    // The animator was disabled before the loop, so the first pass shows that SetWeather turns it
    // back on by itself.
    EXPECT_TRUE(weather.anim->enabled());
    EXPECT_EQ(weather.anim->currentState(), WeatherManager::kStateNames[static_cast<size_t>(w)]);
    EXPECT_FLOAT_EQ(weather.anim->normalizedTime(), 0.0f) << "from its start";
    const RenderSettings& settings = render_->settings();
    // Both lists are indexed by the weather's number: sky_boxes feeds the global sky texture and
    // sky_boxes_fog the reflection.
    EXPECT_EQ(settings.GetGlobalTexture(shader_globals::kSkybox), weather.sky_boxes[static_cast<size_t>(w)].get());
    EXPECT_EQ(settings.reflection, weather.sky_boxes_fog[static_cast<size_t>(w)]);
    // No frame has run since SetWeather, so the colours must have been evaluated and copied into
    // the settings within that call.
    EXPECT_EQ(settings.ambientSkyColor, weather.skyColor) << "the ambient light follows at once";
    EXPECT_NE(weather.skyColor, lastSky) << "each weather has its own colours";
    lastSky = weather.skyColor;
  }
  // The colours are animated: half a loop later the ambient light has moved, and follows.
  weather.SetWeather(WeatherManager::Weather::day);
  const glm::vec4 start = render_->settings().ambientEquatorColor;
  // 720 frames are 12 seconds. A whole loop could bring the colour back to where it started and
  // fail the next check, so keep this count off a multiple of the loop's length.
  Frames(60 * 12);
  EXPECT_NE(render_->settings().ambientEquatorColor, start);
  EXPECT_EQ(render_->settings().ambientEquatorColor, weather.equatorColor);
}

TEST_F(EnvironmentTest, RandomWeatherShowsAnyOfTheFiveAndMayRepeat) {
  WeatherManager& weather = MakeWeather();
  std::set<int> seen;
  bool repeated = false;
  int last = -1;
  // With five equally likely weathers, the chance that a given one is missing after 200 draws is
  // 0.8 to the power 200, about 4e-20, so the checks after the loop do not hang on luck.
  for (int visit = 0; visit < 200; ++visit) {
    weather.RandomWeather();
    const int w = static_cast<int>(weather.weather());
    ASSERT_GE(w, 0);
    ASSERT_LT(w, 5);
    seen.insert(w);
    // Once set, the flag stays set. The first draw cannot count as a repeat, because last starts
    // at -1 and the range checks above keep w at 0 or more.
    repeated = repeated || w == last;
    last = w;
  }
  EXPECT_EQ(seen.size(), 5u);
  EXPECT_TRUE(repeated) << "the same weather may come twice in a row";
  // The capture starts only here, after the 200 valid calls, so the single warning counted belongs
  // to the index 9, which lies past the last weather, 4.
  LogCapture log;
  weather.SetWeather(static_cast<WeatherManager::Weather>(9));
  EXPECT_EQ(log.Count(LogLevel::warning, "weather"), 1);
}

TEST_F(EnvironmentTest, FogIsSetAtCreationAndOnRequest) {
  ShaderManager& shaders = scene_->CreateNode("ShaderManager").AddComponent<ShaderManager>();
  EXPECT_EQ(ShaderManager::Instance, &shaders);
  // The second argument is what comes back when the value was not set. With -1 there, reading 0
  // proves that the manager set the fog's start, which a default of 0 would hide.
  EXPECT_FLOAT_EQ(render_->settings().GetGlobalFloat(shader_globals::kFogStart, -1.0f), 0.0f);
  EXPECT_FLOAT_EQ(render_->settings().GetGlobalFloat(shader_globals::kFogEnd), 1900.0f);
  shaders.SetFog(650);
  EXPECT_FLOAT_EQ(render_->settings().GetGlobalFloat(shader_globals::kFogEnd), 650.0f);
}

TEST_F(EnvironmentTest, StaticCombineBatchesItsSceneryOnce) {
  Node& scenery = scene_->CreateNode("Scenery");
  scene_->BeginBuild();
  // One material object is shared by the three rocks, and the test expects a single batch for
  // them.
  auto stone = std::make_shared<Material>(glm::vec4(0.6f, 0.6f, 0.6f, 1.0f));
  std::vector<MeshRenderer*> parts;
  for (int i = 0; i < 3; ++i) {
    Node& part = scene_->CreateNode("Rock", &scenery);
    part.SetLocalPosition(glm::vec3(10.0f * static_cast<float>(i), 0.0f, 0.0f));
    parts.push_back(&part.AddComponent<MeshRenderer>(primitives::Box(glm::vec3(2.0f), glm::vec4(1.0f)), stone));
  }
  // The component is added after its three rocks exist and before the build ends. The checks that
  // follow find the rocks merged although no one has called Bake by hand.
  StaticCombine& combine = scenery.AddComponent<StaticCombine>();
  scene_->FinishBuild(scenery);
  for (MeshRenderer* part : parts) EXPECT_TRUE(part->isPartOfStaticBatch());
  EXPECT_EQ(render_->staticBatchCount(), 1);
  EXPECT_EQ(combine.Bake(), 0) << "what is merged stays merged";
  EXPECT_EQ(render_->staticBatchCount(), 1);
}

TEST_F(EnvironmentTest, DisableAnimatorSwitchesItsAnimatorOff) {
  WeatherManager& weather = MakeWeather();
  DisableAnimator& off = weather.node().AddComponent<DisableAnimator>();
  // The component sits on the weather's own node and has found the animator there without being
  // told.
  ASSERT_EQ(off.animator, weather.anim);
  // SetWeather enables the animator, so the disabled state checked next can only come from
  // disableAnimator.
  weather.SetWeather(WeatherManager::Weather::sunset);
  off.disableAnimator();
  EXPECT_FALSE(weather.anim->enabled());
  const glm::vec4 held = weather.skyColor;
  Frames(120);
  EXPECT_EQ(weather.skyColor, held) << "a disabled animator no longer moves the colours";
  DisableAnimator& lonely = scene_->CreateNode("Prop").AddComponent<DisableAnimator>();
  lonely.disableAnimator();  // no animator: nothing happens
}

// A box of eight corners from LO to HI in COLOR, added to MESH (only its points and colours matter here).
void AddBox(MeshData& mesh, const glm::vec3& lo, const glm::vec3& hi, uint32_t color) {
  for (int c = 0; c < 8; ++c) {
    // The three low bits of c pick the low or high side for x, y and z: c = 5, binary 101, gives
    // hi.x, lo.y and hi.z. Counting from 0 to 7 visits each corner once.
    mesh.positions.push_back({(c & 1) ? hi.x : lo.x, (c & 2) ? hi.y : lo.y, (c & 4) ? hi.z : lo.z});
    mesh.colors.push_back(color);
  }
}

TEST_F(EnvironmentTest, LampHeadsAreTheAlphaZeroVerticesGatheredByHead) {
  // The alpha is the top byte of the packed colour: 0x00 in kLamp marks a lamp's vertex, 0xff in
  // kPost an ordinary one.
  constexpr uint32_t kLamp = 0x0080f0ffu, kPost = 0xff404040u;
  MeshData mesh;
  AddBox(mesh, {-0.2f, 0, -0.2f}, {0.2f, 6.5f, 0.2f}, kPost);
  AddBox(mesh, {-0.5f, 6.5f, -0.5f}, {0.5f, 7.1f, 0.5f}, kLamp);
  AddBox(mesh, {9.5f, 6.5f, -0.5f}, {10.5f, 7.1f, 0.5f}, kLamp);
  const std::vector<glm::vec3> heads = NightGlow::LampHeads(mesh);
  ASSERT_EQ(heads.size(), 2u);
  // A head is the middle of its box, here (6.5 + 7.1) / 2 = 6.8 in y. The post reaches from the
  // ground up to the first lamp, so counting its vertices would pull this centre down.
  EXPECT_NEAR(glm::length(heads[0] - glm::vec3(0.0f, 6.8f, 0.0f)), 0.0f, 1e-4f);
  EXPECT_NEAR(glm::length(heads[1] - glm::vec3(10.0f, 6.8f, 0.0f)), 0.0f, 1e-4f);

  MeshData shortColors = mesh;  // a malformed mesh: fewer colours than points
  // Of 24 points, 12 keep a colour: the post's eight and four of the first lamp's. The second lamp
  // has none left, so one head is found.
  shortColors.colors.resize(12);
  EXPECT_EQ(NightGlow::LampHeads(shortColors).size(), 1u);

  MeshData many;
  // Boxes one unit wide stand ten apart, far enough to count as separate heads, so the result is
  // cut by kMaxLamps and not by merging.
  for (int i = 0; i < NightGlow::kMaxLamps + 5; ++i) AddBox(many, {i * 10.0f, 0, 0}, {i * 10.0f + 1, 1, 1}, kLamp);
  EXPECT_EQ(NightGlow::LampHeads(many).size(), static_cast<size_t>(NightGlow::kMaxLamps));

  Node& root = scene_->CreateNode("Level");
  MeshData dark;
  AddBox(dark, {0, 0, 0}, {1, 1, 1}, kPost);
  EXPECT_EQ(NightGlow::Build(*scene_, root, dark), nullptr) << "no lamps, no halos";
}

TEST_F(EnvironmentTest, LampHalosShowOnlyInTheNightWeathers) {
  MeshData mesh;
  AddBox(mesh, {-0.5f, 6.5f, -0.5f}, {0.5f, 7.1f, 0.5f}, 0x0080f0ffu);
  WeatherManager& weather = MakeWeather();
  Node& root = scene_->CreateNode("Level");
  NightGlow* glow = NightGlow::Build(*scene_, root, mesh);
  ASSERT_NE(glow, nullptr);
  EXPECT_EQ(glow->lampCount(), 1);
  // One glow object lives through the whole list, off, on, still on, then off for the last three,
  // so both switching on and switching off are seen.
  const struct {
    WeatherManager::Weather weather;
    bool glows;
  } cases[] = {{WeatherManager::Weather::day, false},     {WeatherManager::Weather::evening, true},
               {WeatherManager::Weather::midnight, true}, {WeatherManager::Weather::morning, false},
               {WeatherManager::Weather::sunset, false},  {WeatherManager::Weather::day, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(WeatherManager::kStateNames[static_cast<size_t>(c.weather)]);
    weather.SetWeather(c.weather);
    Frames(1);
    EXPECT_EQ(glow->shown(), c.glows);
  }
}

// The alpha of every border texel of the halo texture RENDERER draws with, and of its middle.
struct HaloTexels {
  int borderMax = 255;
  int middle = 0;
};
HaloTexels TexelsOf(const MeshRenderer& renderer) {
  HaloTexels out;
  const Material* material = renderer.sharedMaterial();
  // Without a texture the defaults go back, 255 for the border and 0 for the middle, and each
  // fails its check in the test below.
  if (material == nullptr || material->mainTexture == nullptr) return out;
  const Image& image = material->mainTexture->image();
  out.borderMax = 0;
  // The same i is a column for the top and bottom edges and a row for the two sides, so the loop
  // counts on a square texture.
  for (int i = 0; i < image.width; ++i) {
    for (const Color32 c :
         {image.Pixel(i, 0), image.Pixel(i, image.height - 1), image.Pixel(0, i), image.Pixel(image.width - 1, i)}) {
      out.borderMax = std::max(out.borderMax, static_cast<int>(c.a));
    }
  }
  out.middle = image.Pixel(image.width / 2, image.height / 2).a;
  return out;
}

TEST_F(EnvironmentTest, HaloTexturesFadeToNothingAtTheQuadsEdges) {
  MeshData lamp;
  AddBox(lamp, {-0.5f, 6.5f, -0.5f}, {0.5f, 7.1f, 0.5f}, 0x0080f0ffu);
  Node& root = scene_->CreateNode("Level");
  NightGlow* lamps = NightGlow::Build(*scene_, root, lamp);
  ASSERT_NE(lamps, nullptr);
  Node& pane = scene_->CreateNode("pane", &root);
  MeshRenderer& glass = pane.AddComponent<MeshRenderer>(primitives::Box({8.0f, 5.0f, 0.3f}, glm::vec4(1.0f)),
                                                        std::make_shared<Material>());
  MeshRenderer* const panes[] = {&glass};
  WindowGlow* windows = WindowGlow::Build(*scene_, root, panes);
  ASSERT_NE(windows, nullptr);
  // The lamps' renderer sits on the glow's own node, while each window halo has one of its own,
  // hence the two ways of fetching them.
  for (const MeshRenderer* renderer : {lamps->node().GetComponent<MeshRenderer>(), &windows->halo(0)}) {
    ASSERT_NE(renderer, nullptr);
    const HaloTexels texels = TexelsOf(*renderer);
    EXPECT_EQ(texels.borderMax, 0) << renderer->node().name();
    EXPECT_GT(texels.middle, 200) << renderer->node().name();
    EXPECT_TRUE(renderer->sharedMaterial()->additive);
    EXPECT_FALSE(renderer->castShadows);
  }
}

TEST_F(EnvironmentTest, AWindowHaloLiesOnBothBroadFacesOfItsPaneAndReachesPastIt) {
  const struct {
    const char* what;
    // Bounds holds a centre and half sizes, so the first pane is 8 wide, 5 high and 0.3 thick.
    Bounds pane;
    int across;  // the thin axis
  } cases[] = {
      {"a pane on a wall along x", {{2.0f, 11.0f, -0.15f}, {4.0f, 2.5f, 0.15f}}, 2},
      {"a pane on a wall along z", {{0.0f, 0.0f, 0.0f}, {0.15f, 3.0f, 4.0f}}, 0},
      {"a skylight", {{1.0f, 20.0f, 1.0f}, {3.0f, 0.1f, 2.0f}}, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::shared_ptr<Mesh> mesh = WindowGlow::HaloMesh(c.pane);
    ASSERT_TRUE(mesh->valid());
    // The halo grows by kReach along the pane's two broad axes and only by kLift along the thin
    // one, which is overwritten next.
    glm::vec3 reach(WindowGlow::kReach);
    reach[c.across] = WindowGlow::kLift;
    const Bounds& box = mesh->bounds();
    EXPECT_NEAR(glm::length(box.center - c.pane.center), 0.0f, 1e-4f);
    EXPECT_NEAR(glm::length(box.extents - (c.pane.extents + reach)), 0.0f, 1e-4f);
    ASSERT_EQ(mesh->colors().size(), mesh->vertices().size());
    for (const Color32& color : mesh->colors()) ASSERT_EQ(color.a, 255) << "alpha 0 would mark a lamp";
    int faces[2] = {0, 0};
    const auto& v = mesh->vertices();
    const auto& n = mesh->normals();
    const auto& uv = mesh->uvs();
    const auto& idx = mesh->indices();
    for (size_t t = 0; t + 2 < idx.size(); t += 3) {
      const glm::vec3 a = v[idx[t]], b = v[idx[t + 1]], d = v[idx[t + 2]];
      // The cross product of two edges gives the side the winding faces; it has to agree with the
      // stored normal, or culling and lighting would disagree about the front.
      const glm::vec3 facing = glm::cross(b - a, d - a);
      const glm::vec3 out = a - c.pane.center;
      // Each triangle faces away from the pane, its vertices' normal with it, and lies off its face.
      EXPECT_GT(glm::dot(facing, n[idx[t]]), 0.0f) << "triangle " << t / 3;
      EXPECT_GT(out[c.across] * n[idx[t]][c.across], 0.0f) << "triangle " << t / 3;
      EXPECT_NEAR(std::abs(out[c.across]), c.pane.extents[c.across] + WindowGlow::kLift, 1e-4f);
      // Slot 1 counts triangles on the positive side of the thin axis, slot 0 those on the
      // negative side.
      ++faces[n[idx[t]][c.across] > 0.0f ? 1 : 0];
    }
    // Eighteen triangles are nine quads a side, which fits a three by three grid with the pane in
    // the middle and the fading rim around it.
    EXPECT_EQ(faces[0], 18);
    EXPECT_EQ(faces[1], 18);
    // The texture's middle covers the pane, its border the outer edge.
    for (size_t i = 0; i < v.size(); ++i) {
      for (int k = 0; k < 2; ++k) {
        // This walks the two broad axes in the order the texture coordinates use: across = 2 gives
        // x then y, across = 0 gives y then z, across = 1 gives z then x.
        const int axis = (c.across + 1 + k) % 3;
        const float off = std::abs(v[i][axis] - c.pane.center[axis]);
        const float u = uv[i][k];
        // The small margin counts vertices lying on the pane's edge as inside. Exact comparison is
        // fine afterwards, as 0, 0.5 and 1 are exact floats.
        if (off > c.pane.extents[axis] + 1e-3f) {
          EXPECT_TRUE(u == 0.0f || u == 1.0f) << "vertex " << i;
        } else {
          EXPECT_EQ(u, 0.5f) << "vertex " << i;
        }
      }
    }
  }
}

TEST_F(EnvironmentTest, WindowHalosShowAtNightWhileTheirPaneIsDrawnAndMoveWithIt) {
  WeatherManager& weather = MakeWeather();
  // Midnight is set before Build, so the halos must come up lit without waiting for a frame or a
  // change of weather.
  weather.SetWeather(WeatherManager::Weather::midnight);
  Node& level = scene_->CreateNode("Level");
  auto glass = std::make_shared<Material>(glm::vec4(0.6f, 0.8f, 1.0f, 0.6f), "glass");
  std::vector<MeshRenderer*> panes;
  for (int i = 0; i < 3; ++i) {
    Node& pane = scene_->CreateNode("pane", &level);
    pane.SetLocalPosition({10.0f * i, 5.0f, 0.0f});
    panes.push_back(&pane.AddComponent<MeshRenderer>(primitives::Box({8.0f, 5.0f, 0.3f}, glm::vec4(1.0f)), glass));
  }
  panes.push_back(nullptr);  // a piece without a renderer gets no halo
  WindowGlow* glow = WindowGlow::Build(*scene_, level, panes);
  ASSERT_NE(glow, nullptr);
  ASSERT_EQ(glow->haloCount(), 3);
  EXPECT_EQ(glow->shownCount(), 3) << "lit at once when the level is made at night";
  // Each halo hangs below its pane's node, which is how it follows the pane's movement and its
  // deactivation.
  for (int i = 0; i < 3; ++i) EXPECT_EQ(glow->halo(i).node().parent(), &panes[static_cast<size_t>(i)]->node());

  // The list ends on midnight on purpose for what follows: the broken and hidden panes are tested
  // starting from three lit halos.
  const struct {
    WeatherManager::Weather weather;
    bool glows;
  } weathers[] = {{WeatherManager::Weather::day, false},
                  {WeatherManager::Weather::evening, true},
                  {WeatherManager::Weather::morning, false},
                  {WeatherManager::Weather::sunset, false},
                  {WeatherManager::Weather::midnight, true}};
  for (const auto& w : weathers) {
    SCOPED_TRACE(WeatherManager::kStateNames[static_cast<size_t>(w.weather)]);
    weather.SetWeather(w.weather);
    Frames(1);
    EXPECT_EQ(glow->shownCount(), w.glows ? 3 : 0);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(glow->halo(i).enabled(), w.glows);
  }

  // A broken pane (its mesh swapped for its cells) and a hidden one leave no glow; the third moves
  // off as a falling piece does, its halo with it.
  panes[0]->SetEnabled(false);
  panes[1]->node().SetActive(false);
  panes[2]->node().SetLocalPosition({20.0f, -3.0f, 7.0f});
  Frames(1);
  EXPECT_FALSE(glow->halo(0).enabled());
  EXPECT_FALSE(glow->halo(1).node().activeInHierarchy());
  EXPECT_EQ(glow->shownCount(), 1);
  EXPECT_NEAR(glm::length(glow->halo(2).node().position() - glm::vec3(20.0f, -3.0f, 7.0f)), 0.0f, 1e-4f);
  // Put back for the next round, they glow again.
  panes[0]->SetEnabled(true);
  panes[1]->node().SetActive(true);
  Frames(1);
  EXPECT_EQ(glow->shownCount(), 3);
}

TEST_F(EnvironmentTest, WindowHalosStayWithinTheirPool) {
  Node& level = scene_->CreateNode("Level");
  EXPECT_EQ(WindowGlow::Build(*scene_, level, {}), nullptr) << "no windows, no halos";
  auto glass = std::make_shared<Material>();
  const std::shared_ptr<Mesh> cube = primitives::Box({8.0f, 5.0f, 0.3f}, glm::vec4(1.0f));
  std::vector<MeshRenderer*> panes;
  for (int i = 0; i < WindowGlow::kMaxWindows + 4; ++i) {
    panes.push_back(&scene_->CreateNode("pane", &level).AddComponent<MeshRenderer>(cube, glass));
  }
  WindowGlow* glow = WindowGlow::Build(*scene_, level, panes);
  ASSERT_NE(glow, nullptr);
  EXPECT_EQ(glow->haloCount(), WindowGlow::kMaxWindows);
  EXPECT_EQ(glow->halo(0).mesh(), glow->halo(WindowGlow::kMaxWindows - 1).mesh()) << "panes alike share a mesh";
  // This test makes no WeatherManager, so Build and shownCount both have to cope without one.
  EXPECT_EQ(glow->shownCount(), 0) << "no weather, no night";
}

}  // namespace
}  // namespace td
