/*
 * Turns decoded content into render and physics objects for a scene. Packed colours are unpacked
 * to bytes or floats, and both the mesh conversion and the world look build on that. Scenery
 * becomes one root node with an optional renderer and a child node for each collider box. A
 * country's look is worked out in one step and written to the settings in another, so a kept look
 * can be applied again without drawing its sky anew.
 */
#include "platform/resources/ContentScene.h"

#include <algorithm>

#include "platform/physics/BoxCollider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/render/CubeMap.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/RenderSettings.h"
#include "platform/scene/Scene.h"

namespace td {
namespace {

constexpr float kGlassOpacity = 0.6f;

constexpr float kWindowNightGlow = 0.9f;  ///< how much of a window shines at night

}  // namespace

ContentMaterials ContentScene::MakeMaterials() {
  // Picked by the numeric value of MaterialKind, so the order here has to follow that enum.
  static constexpr const char* kNames[kMaterialCount] = {"brick", "concrete", "generic", "glass", "metal", "wood"};
  ContentMaterials materials;
  for (int i = 0; i < kMaterialCount; ++i) {
    const bool glass = static_cast<MaterialKind>(i) == MaterialKind::glass;
    materials[static_cast<size_t>(i)] =
        std::make_shared<Material>(glm::vec4(1.0f, 1.0f, 1.0f, glass ? kGlassOpacity : 1.0f), kNames[i]);
    // Windows are glass: lit from within at night.
    if (glass) materials[static_cast<size_t>(i)]->SetFloat("_NightGlow", kWindowNightGlow);
  }
  return materials;
}

Color32 ContentScene::ToColor32(uint32_t rgba) {
  return Color32(rgba & 0xffu, (rgba >> 8) & 0xffu, (rgba >> 16) & 0xffu, (rgba >> 24) & 0xffu);
}

// Divides the bytes by 255 with no gamma step: 0xFF336699 holds red 153, green 102, blue 51 and
// alpha 255, and becomes 0.6, 0.4, 0.2, 1.
glm::vec4 ContentScene::ToColor(uint32_t rgba) {
  const Color32 c = ToColor32(rgba);
  return glm::vec4(c.r, c.g, c.b, c.a) / 255.0f;
}

std::shared_ptr<Mesh> ContentScene::ToMesh(const MeshData& data) {
  auto mesh = std::make_shared<Mesh>();
  std::vector<Color32> colors;
  colors.reserve(data.colors.size());
  for (uint32_t c : data.colors) colors.push_back(ToColor32(c));
  mesh->SetVertices(data.positions);
  mesh->SetNormals(data.normals);
  mesh->SetColors(std::move(colors));
  mesh->SetIndices(data.indices);
  return mesh;
}

Node& ContentScene::BuildStatic(Scene& scene, const MeshData& mesh, const std::vector<StaticBoxData>& colliders,
                                const std::shared_ptr<Material>& material, Node* parent, const char* name) {
  Node& root = scene.CreateNode(name, parent);
  // An empty mesh leaves the root without a renderer, but its colliders are still made.
  if (!mesh.positions.empty()) root.AddComponent<MeshRenderer>(ToMesh(mesh), material);
  for (const StaticBoxData& box : colliders) {
    CreateStaticBox(scene, &root, box.center, box.halfExtents, box.layer, box.rotation);
  }
  return root;
}

Node& ContentScene::CreateStaticBox(Scene& scene, Node* parent, const glm::vec3& center, const glm::vec3& halfExtents,
                                    int layer, const glm::quat& rotation) {
  Node& box = scene.CreateNode("static", parent);
  box.SetLocalPose(center, rotation);
  box.SetLayer(layer);
  // The collider takes full side lengths: half extents of 2, 1, 3 give a box of 4 by 2 by 6.
  box.AddComponent<BoxCollider>(halfExtents * 2.0f);
  return box;
}

WorldLook ContentScene::MakeWorldLook(const WorldData& world) {
  // The sky's colours light the scene from around; scaled down so the sun still models the faces.
  constexpr float kSkyLight = 0.6f, kGroundLight = 0.45f;
  WorldLook look;
  look.ambientSky = glm::vec4(glm::vec3(ToColor(world.skyColor)) * kSkyLight, 1.0f);
  look.ambientEquator = glm::vec4(glm::vec3(ToColor(world.equatorColor)) * kSkyLight, 1.0f);
  look.ambientGround = glm::vec4(glm::vec3(ToColor(world.groundColor)) * kGroundLight, 1.0f);
  GradientSky sky;
  sky.zenith = ToColor(world.skyColor);
  sky.horizon = ToColor(world.fogColor);
  sky.nadir = ToColor(world.groundColor);
  // The content and the sky describe the sun with opposite directions, hence the sign.
  sky.sunDirection = -world.sunDirection;
  sky.sunColor = ToColor(world.sunColor);
  look.sky = CubeMap::Gradient(64, sky);
  // The fog starts past the clear ring and thickens with the country's density.
  look.fogStart = world.clearRadius * 0.8f;
  // With clearRadius 200 and fogDensity 0.005 the fog runs from 160 to 460. A density of 0 counts
  // as 1e-4, which avoids dividing by zero and puts the end 15000 past the start.
  look.fogEnd = look.fogStart + 1.5f / std::max(world.fogDensity, 1e-4f);
  look.fogColor = ToColor(world.fogColor);
  return look;
}

void ContentScene::ApplyWorldLook(const WorldLook& look, RenderSettings& settings) {
  settings.ambientSkyColor = look.ambientSky;
  settings.ambientEquatorColor = look.ambientEquator;
  settings.ambientGroundColor = look.ambientGround;
  settings.SetGlobalTexture(shader_globals::kSkybox, look.sky);
  settings.SetGlobalFloat(shader_globals::kFogStart, look.fogStart);
  settings.SetGlobalFloat(shader_globals::kFogEnd, look.fogEnd);
  settings.SetGlobalVector(shader_globals::kFogColor, look.fogColor);
}

void ContentScene::ApplyWorldLook(const WorldData& world, RenderSettings& settings) {
  ApplyWorldLook(MakeWorldLook(world), settings);
}

// Sets each unordered pair of layers once, from the row of the lower index: for layers 1 and 3 it
// reads bit 3 of collides[1] and ignores bit 1 of collides[3]. The table therefore has to be
// symmetric.
void ContentScene::ApplyLayers(const LayerTable& layers, PhysicsWorld& world) {
  for (int a = 0; a < kLayerCount; ++a) {
    for (int b = a; b < kLayerCount; ++b) {
      world.SetLayersCollide(a, b, ((layers.collides[static_cast<size_t>(a)] >> b) & 1u) != 0);
    }
  }
}

}  // namespace td
