/*
 * Turns loaded office data into scene nodes. Build makes the static part and the rooms, whose
 * components OfficeManager later finds by searching below its own node; BuildEffects is a separate
 * step that hangs particle systems under the building Build returned. Meshes within one call share
 * materials, and neither function keeps anything between calls, so calling one twice would build
 * its nodes twice.
 */
#include "meta/OfficeBuilding.h"

#include <cstdio>
#include <memory>
#include <string>

#include "meta/OfficeRoom.h"
#include "meta/OfficeUpgrade.h"
#include "platform/particles/Gradient.h"
#include "platform/particles/ParticleRenderer.h"
#include "platform/particles/ParticleSystem.h"
#include "platform/render/Material.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/Primitives.h"
#include "platform/resources/ContentScene.h"
#include "platform/scene/Node.h"
#include "platform/scene/Scene.h"
#include "platform/ui/WorldLabel.h"

namespace td {
namespace {

constexpr float kGlassAlpha = 0.6f;
// At 110 drops a second living up to 1.4 s, about 154 are alive at once, which stays under this
// count.
constexpr int kFountainParticles = 160;
// Nine puffs a second living up to 4 s make about 36 alive at once, under this count.
constexpr int kSteamParticles = 48;

// Returns the renderer rather than the node, so a caller can adjust it in the same statement, as
// the windows do with castShadows.
MeshRenderer& AddMesh(Scene& scene, Node& parent, const char* name, const MeshData& data,
                      const std::shared_ptr<Material>& material, const glm::vec3& at = glm::vec3(0.0f)) {
  Node& node = scene.CreateNode(name, &parent);
  node.SetPosition(at);
  return node.AddComponent<MeshRenderer>(ContentScene::ToMesh(data), material);
}

// Numbered("Room", 3) gives "Room03"; from 100 on the number simply grows wider. The longest
// prefix used here, "Furniture", with a 20-digit number still fits the 32 characters, and snprintf
// would cut a longer text rather than overrun.
std::string Numbered(const char* prefix, size_t n) {
  char text[32];
  std::snprintf(text, sizeof text, "%s%02zu", prefix, n);
  return text;
}

/// Water thrown up from a fountain's top and falling back into its basin.
void Fountain(Node& node, const std::shared_ptr<const Mesh>& drop, const std::shared_ptr<Material>& water) {
  ParticleSystem& spray = node.AddComponent<ParticleSystem>(kFountainParticles);
  node.AddComponent<ParticleRenderer>(drop, water);
  spray.main.loop = true;
  spray.main.duration = 1.0f;
  spray.main.startLifetime = MinMaxValue(1.0f, 1.4f);
  spray.main.startSpeed = MinMaxValue(8.0f, 11.0f);
  spray.main.startSize = MinMaxValue(0.35f, 0.6f);
  spray.main.gravityModifier = 1.0f;
  spray.main.endSize = 0.6f;
  spray.main.startColor = glm::vec4(0.75f, 0.9f, 1.0f, 0.9f);
  spray.emission.rateOverTime = 110.0f;
  spray.shape.type = ParticleSystem::ShapeType::cone;
  spray.shape.angle = 14.0f;
  spray.shape.radius = 0.5f;
}

/// Smoke rising slowly from a chimney and thinning out.
void Steam(Node& node, const std::shared_ptr<const Mesh>& puff, const std::shared_ptr<Material>& smoke) {
  ParticleSystem& steam = node.AddComponent<ParticleSystem>(kSteamParticles);
  node.AddComponent<ParticleRenderer>(puff, smoke);
  steam.main.loop = true;
  steam.main.duration = 2.0f;
  steam.main.startLifetime = MinMaxValue(3.0f, 4.0f);
  steam.main.startSpeed = MinMaxValue(1.5f, 2.5f);
  steam.main.startSize = MinMaxValue(1.2f, 1.8f);
  // Slightly negative, so the puffs drift upward instead of falling like the fountain's drops.
  steam.main.gravityModifier = -0.02f;
  steam.main.endSize = 2.6f;
  steam.main.startColor = glm::vec4(0.92f, 0.92f, 0.92f, 0.8f);
  steam.emission.rateOverTime = 9.0f;
  steam.shape.type = ParticleSystem::ShapeType::cone;
  steam.shape.angle = 10.0f;
  steam.shape.radius = 0.6f;
  steam.colorOverLifetime.enabled = true;
  Gradient fade;
  const Gradient::ColorKey colors[2] = {{glm::vec3(1.0f), 0.0f}, {glm::vec3(0.8f), 1.0f}};
  // Each key is an alpha and a point in the puff's life. The puff fades in over the first 15
  // percent (0.45 s of a 3 s life) and out over the rest, so it neither pops up nor vanishes
  // abruptly.
  const Gradient::AlphaKey alphas[3] = {{0.0f, 0.0f}, {0.8f, 0.15f}, {0.0f, 1.0f}};
  fade.SetKeys(colors, 2, alphas, 3);
  steam.colorOverLifetime.color = fade;
}

}  // namespace

Node& OfficeBuilding::Build(Scene& scene, Node& parent, const OfficeData& office) {
  Node& building = scene.CreateNode("Building", &parent);
  // One white material: the content's vertex colours carry the look; the windows see-through.
  auto solid = std::make_shared<Material>(glm::vec4(1.0f), "office");
  auto glass = std::make_shared<Material>(glm::vec4(1.0f, 1.0f, 1.0f, kGlassAlpha), "office_glass");
  glass->SetFloat("_Emission", 0.2f);
  AddMesh(scene, building, "Block", office.mesh, solid);
  // A building without window geometry gets no "Windows" node at all, so nothing may rely on
  // finding one.
  if (!office.glass.indices.empty()) AddMesh(scene, building, "Windows", office.glass, glass).castShadows = false;

  for (size_t i = 0; i < office.rooms.size(); ++i) {
    const OfficeRoomData& data = office.rooms[i];
    Node& roomNode = scene.CreateNode(Numbered("Room", i), &building);
    OfficeRoom& room = roomNode.AddComponent<OfficeRoom>();
    // Compared with the player's stars in OfficeManager::IsRoomOpen; a room also has to be
    // unlocked in the save.
    room.unlock_scores = data.unlockScore;
    Node& label = scene.CreateNode("Label", &roomNode);
    label.SetPosition(data.labelPosition);
    // The label is given its size and colour but no text here.
    WorldLabel& text = label.AddComponent<WorldLabel>();
    text.fontSize = kLabelSize;
    text.width = kLabelWidth;
    text.color = glm::vec4(1.0f, 1.0f, 1.0f, 0.0f);  // hidden until the view zooms out
    AddMesh(scene, roomNode, "Roof", data.roof, solid);
    ContentScene::CreateStaticBox(scene, &roomNode, data.pickCenter, data.pickHalfExtents, office.menuLayer);
    // The pieces are created in the order of the data, and the saved progress is only a count of
    // upgrades per room, not a list of pieces.
    for (size_t k = 0; k < data.furniture.size(); ++k) {
      const OfficeFurnitureData& piece = data.furniture[k];
      Node& upgrade = scene.CreateNode(Numbered("Furniture", k), &roomNode);
      upgrade.SetPosition(piece.position);
      upgrade.AddComponent<OfficeUpgrade>();
      AddMesh(scene, upgrade, "Mesh", piece.mesh, solid, piece.position);
    }
  }

  return building;
}

// Creates new nodes on each call, so the caller has to make sure it runs once per building;
// OfficeManager does so with effectsBuilt_. The new systems are not started here: the caller
// gathers and plays them.
Node& OfficeBuilding::BuildEffects(Scene& scene, Node& building, const std::vector<OfficeEffectData>& effects) {
  // Ambient effects: drops and puffs, tinted by their systems.
  std::shared_ptr<const Mesh> drop = primitives::Box(glm::vec3(1.0f), glm::vec4(1.0f));
  // One drop mesh, one puff mesh and their two materials serve all the spots, however many effects
  // there are.
  std::shared_ptr<const Mesh> puff = primitives::Sphere(0.5f, 2, 5, glm::vec4(1.0f));
  auto water = std::make_shared<Material>(glm::vec4(1.0f, 1.0f, 1.0f, 0.99f), "office_fountain");
  water->SetFloat("_Emission", 0.35f);
  auto smoke = std::make_shared<Material>(glm::vec4(1.0f, 1.0f, 1.0f, 0.99f), "office_smoke");
  smoke->SetFloat("_Emission", 0.3f);
  Node& node = scene.CreateNode("Effects", &building);
  for (size_t i = 0; i < effects.size(); ++i) {
    const OfficeEffectData& effect = effects[i];
    Node& spot = scene.CreateNode(Numbered("Effect", i), &node);
    spot.SetPosition(effect.position);
    // A kind that matches neither case would leave a bare, positioned node without particles.
    switch (effect.kind) {
      case OfficeEffectKind::fountain: Fountain(spot, drop, water); break;
      case OfficeEffectKind::steam: Steam(spot, puff, smoke); break;
    }
  }
  return node;
}

}  // namespace td
