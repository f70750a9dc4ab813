/*
 * Builds a complete scene in code: ground, plinth, tower, scenery, sun and camera, all under one
 * root. The sizes follow from the piece count, which sets the tower's footprint and height, and
 * these in turn set how near the scenery may come and how far back the camera stands. One seeded
 * Random is drawn from in build order, so an added or removed draw changes everything random that
 * is built after it. Render settings and batching come last, when the nodes are in place.
 */
#include "platform/render/TestScene.h"

#include <algorithm>
#include <cmath>
#include <glm/gtc/quaternion.hpp>
#include <memory>

#include "platform/render/Camera.h"
#include "platform/render/Light.h"
#include "platform/render/Material.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/Primitives.h"
#include "platform/render/RenderSystem.h"
#include "platform/scene/Scene.h"
#include "platform/system/Random.h"

namespace td {
namespace {

constexpr float kGroundSize = 2400.0f;  // reaches past the fog's end in every direction
constexpr int kGroundCells = 40;
constexpr float kPieceSize = 9.0f;  // a storey's box: the game's pieces are 6 to 30 units
constexpr float kPieceHeight = 7.0f;
constexpr float kFogStart = 40.0f;
constexpr float kFogEnd = 900.0f;
constexpr int kSceneryHouses = 40;
constexpr int kSceneryTrees = 70;
constexpr float kSceneryReach = 800.0f;
constexpr glm::vec3 kRoofRed{0.72f, 0.22f, 0.18f};
constexpr glm::vec3 kLeafGreen{0.22f, 0.48f, 0.22f};

// Warm brick: red storeys with an ochre band every third storey.
constexpr glm::vec3 kBrickRed{0.74f, 0.32f, 0.24f};
constexpr glm::vec3 kBrickOchre{0.86f, 0.62f, 0.34f};
constexpr int kBandEvery = 3;

// One random factor scales all three channels, so the shade varies while the hue stays, except
// where a channel is clamped at 1. With amount 0.04 the factor lies between 0.96 and 1.04.
glm::vec4 Vary(const glm::vec3& color, Random& random, float amount) {
  return glm::vec4(glm::clamp(color * (1.0f + random.Range(-amount, amount)), 0.0f, 1.0f), 1.0f);
}

// The colour goes into the box's own mesh, which lets boxes of different colours share one
// material. Position is relative to the parent and marks the box's centre, so callers add half the
// height to stand it on a surface.
MeshRenderer& AddBox(Scene& scene, Node& parent, const char* name, const glm::vec3& position, const glm::vec3& size,
                     const glm::vec4& color, const std::shared_ptr<Material>& material) {
  Node& node = scene.CreateNode(name, &parent);
  node.SetLocalPosition(position);
  return node.AddComponent<MeshRenderer>(primitives::Box(size, color), material);
}

}  // namespace

TestScene BuildTestScene(Scene& scene, RenderSystem* system, const TestSceneOptions& options) {
  Random random(options.seed);
  TestScene result;
  Node& root = scene.CreateNode("TestScene");
  result.root = &root;
  // Shared by every renderer here: colours come from the vertices, and since batches are made by
  // material, one material lets all the pieces merge together.
  auto plain = std::make_shared<Material>(glm::vec4(1.0f), "vertex colour");

  Node& groundNode = scene.CreateNode("Ground", &root);
  result.ground = &groundNode.AddComponent<MeshRenderer>(
      primitives::Ground(kGroundSize, kGroundCells, glm::vec4(0.42f, 0.62f, 0.30f, 1.0f), 0.05f, 1.5f, random), plain);
  result.ground->castShadows = false;  // nothing stands under it; keeps the shadow map tight

  // The tower: a square footprint of boxes, storey on storey.
  const int pieces = std::max(options.pieces, 1);
  // Picks the smallest square that keeps the tower to 12 storeys or fewer. 48 pieces give side 2,
  // 4 a storey and 12 storeys; 50 give side 3, 9 a storey and 6 storeys, the top one only partly
  // filled.
  const int side = std::max(1, static_cast<int>(std::ceil(std::sqrt(static_cast<float>(pieces) / 12.0f))));
  const int perStorey = side * side;
  const int storeys = (pieces + perStorey - 1) / perStorey;
  const float gap = 0.15f;
  const float footprint = static_cast<float>(side) * (kPieceSize + gap);
  AddBox(scene, root, "Plinth", glm::vec3(0.0f, 1.0f, 0.0f), glm::vec3(footprint + 12.0f, 2.0f, footprint + 12.0f),
         glm::vec4(0.62f, 0.62f, 0.60f, 1.0f), plain);
  Node& tower = scene.CreateNode("Tower", &root);
  // The plinth is 2 high and centred at y 1, so the tower starts on its top face; towerTop and the
  // camera target add the same 2.
  tower.SetLocalPosition(glm::vec3(0.0f, 2.0f, 0.0f));
  result.tower = &tower;
  result.pieces.reserve(static_cast<size_t>(pieces));
  for (int i = 0; i < pieces; ++i) {
    const int storey = i / perStorey;
    // Fills each storey along x, then z. With side 2, piece 5 is on storey 1 at x 1, z 0.
    // Subtracting half the footprint centres the storey on the tower's node, which puts the x
    // centres at -4.575 and 4.575.
    const int x = (i % perStorey) % side, z = (i % perStorey) / side;
    const glm::vec3 position((static_cast<float>(x) + 0.5f) * (kPieceSize + gap) - footprint * 0.5f,
                             (static_cast<float>(storey) + 0.5f) * (kPieceHeight + gap),
                             (static_cast<float>(z) + 0.5f) * (kPieceSize + gap) - footprint * 0.5f);
    // Storeys count from 0, so the ochre ones are 2, 5, 8 and so on.
    const glm::vec3& base = storey % kBandEvery == kBandEvery - 1 ? kBrickOchre : kBrickRed;
    result.pieces.push_back(&AddBox(scene, tower, "Piece", position, glm::vec3(kPieceSize, kPieceHeight, kPieceSize),
                                    Vary(base, random, 0.04f), plain));
  }
  const float towerHeight = static_cast<float>(storeys) * (kPieceHeight + gap);
  result.towerTop = glm::vec3(0.0f, 2.0f + towerHeight, 0.0f);

  // Scenery around the tower: houses with red roofs and trees, out of the camera's way,
  // spread far enough for the fog to show on the far ones.
  Node& scenery = scene.CreateNode("Scenery", &root);
  // The same horizontal direction as the camera's offset from its target further down; change the
  // two together, or the cleared wedge no longer faces the camera.
  const glm::vec3 cameraSide = glm::normalize(glm::vec3(-0.55f, 0.0f, -1.0f));
  // Draws places until one is accepted, so the number of random draws varies. A dot product of 0.8
  // is about 37 degrees to either side of cameraSide; beyond 400 units the wedge is open to
  // scenery again. Both callers pass a nearest above zero, so the place can be normalized.
  auto placeAround = [&](float nearest) {
    for (;;) {
      const float angle = random.Range(0.0f, 6.2831853f);
      const float distance = random.Range(nearest, kSceneryReach);
      const glm::vec3 at(std::cos(angle) * distance, 0.0f, std::sin(angle) * distance);
      // Keep a wedge toward the camera clear so nothing stands in front of the tower.
      if (glm::dot(glm::normalize(at), cameraSide) < 0.8f || distance > 400.0f) return at;
    }
  };
  for (int i = 0; i < kSceneryHouses; ++i) {
    const float width = random.Range(10.0f, 26.0f);
    const float height = random.Range(6.0f, 30.0f);
    const glm::vec3 at = placeAround(footprint + 40.0f);
    const glm::vec3 wall = random.Value() < 0.5f ? glm::vec3(0.88f, 0.84f, 0.74f) : glm::vec3(0.78f, 0.80f, 0.84f);
    AddBox(scene, scenery, "House", at + glm::vec3(0.0f, height * 0.5f, 0.0f), glm::vec3(width, height, width),
           Vary(wall, random, 0.05f), plain);
    Node& roof = scene.CreateNode("Roof", &scenery);
    roof.SetLocalPosition(at + glm::vec3(0.0f, height, 0.0f));
    // The radius is half the diagonal of the square walls plus an overhang of 0.8: a house 20 wide
    // gets 14.14 + 0.8 = 14.94.
    roof.AddComponent<MeshRenderer>(
        primitives::Cone(width * 0.5f * 1.4142f + 0.8f, width * 0.45f, 4, Vary(kRoofRed, random, 0.05f)), plain);
  }
  for (int i = 0; i < kSceneryTrees; ++i) {
    const glm::vec3 at = placeAround(footprint + 25.0f);
    const float scale = random.Range(0.8f, 1.6f);
    AddBox(scene, scenery, "Trunk", at + glm::vec3(0.0f, 2.0f * scale, 0.0f), glm::vec3(1.2f, 4.0f, 1.2f) * scale,
           glm::vec4(0.45f, 0.30f, 0.18f, 1.0f), plain);
    Node& crown = scene.CreateNode("Crown", &scenery);
    // Set at 3 times the scale while the trunk reaches 4 times, so the two overlap and leave no
    // gap.
    crown.SetLocalPosition(at + glm::vec3(0.0f, 3.0f * scale, 0.0f));
    crown.AddComponent<MeshRenderer>(primitives::Cone(4.0f * scale, 11.0f * scale, 6, Vary(kLeafGreen, random, 0.08f)),
                                     plain);
  }

  // The sun: high and to the camera's right, so the camera sees a lit face and a shaded one
  // and the shadow falls to the left of the tower.
  Node& sunNode = scene.CreateNode("Sun", &root);
  // The direction the light travels, hence downward; the sky takes its negative, which points back
  // to the sun.
  const glm::vec3 sunTravel = glm::normalize(glm::vec3(-0.55f, -0.62f, 0.35f));
  sunNode.SetLocalRotation(LookRotation(sunTravel));
  result.sun = &sunNode.AddComponent<Light>();
  result.sun->intensity = 1.0f;

  // The camera frames the whole tower in the portrait window, looking a little down.
  Node& cameraNode = scene.CreateNode("Camera", &root);
  result.camera = &cameraNode.AddComponent<Camera>();
  result.camera->fieldOfView = 60.0f;
  result.camera->farClipPlane = 1500.0f;
  // The distance grows with the larger of height and width. For 48 pieces the tower is 85.8 high,
  // so the camera stands 145.83 from a target at y 40.61.
  const float reach = std::max(towerHeight, footprint) * 1.35f + 30.0f;
  const glm::vec3 target(0.0f, towerHeight * 0.45f + 2.0f, 0.0f);
  const glm::vec3 eye = target + glm::normalize(glm::vec3(-0.55f, 0.5f, -1.0f)) * reach;
  cameraNode.SetLocalPose(eye, LookRotation(target - eye));

  if (system != nullptr) {
    RenderSettings& settings = system->settings();
    GradientSky sky;
    sky.sunDirection = -sunTravel;
    settings.SetGlobalTexture(shader_globals::kSkybox, CubeMap::Gradient(64, sky));
    settings.SetGlobalFloat(shader_globals::kFogStart, kFogStart);
    settings.SetGlobalFloat(shader_globals::kFogEnd, kFogEnd);
    settings.ambientSkyColor = glm::vec4(0.55f, 0.66f, 0.82f, 1.0f);
    settings.ambientEquatorColor = glm::vec4(0.50f, 0.52f, 0.52f, 1.0f);
    settings.ambientGroundColor = glm::vec4(0.30f, 0.33f, 0.24f, 1.0f);
    // Must follow all placing, because a batch keeps its members where they stood when merged. The
    // ground and plinth lie outside both subtrees and stay separate.
    if (options.staticBatching) {
      system->CombineStatic(tower);
      system->CombineStatic(scenery);
    }
  }
  return result;
}

}  // namespace td
