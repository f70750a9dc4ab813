/*
 * Turns the decoded map content into a tree of scene nodes: the sea and the continents under the
 * board's root, and the spots with their pins, labels and pick boxes under their continents.
 * Nesting and creation order both matter, because the map later finds materials, labels and pins
 * by walking this tree and numbers continents and spots in the order it meets them. Looks that
 * depend on the game state are left to that later pass. The sparkles and the unlock pictures are
 * made by separate calls, outside the building of the tree.
 */
#include "levels/MapBoard.h"

#include <cstdio>
#include <string>

#include "levels/MapContinent.h"
#include "levels/MapCountrySpot.h"
#include "platform/particles/Gradient.h"
#include "platform/particles/ParticleRenderer.h"
#include "platform/particles/ParticleSystem.h"
#include "platform/render/Material.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/Primitives.h"
#include "platform/render/Sprite.h"
#include "platform/render/Texture.h"
#include "platform/resources/ContentScene.h"
#include "platform/scene/Node.h"
#include "platform/scene/Scene.h"
#include "platform/ui/WorldLabel.h"

namespace td {
namespace {

constexpr int kSparkles = 64;
constexpr float kPicturePixelsPerUnit = 100.0f;

// Pads to at least two digits: "Spot" with 7 gives Spot07, with 12 Spot12.
std::string Numbered(const char* prefix, size_t n) {
  char text[32];
  std::snprintf(text, sizeof text, "%s%02zu", prefix, n);
  return text;
}

WorldLabel& AddLabel(Scene& scene, Node& parent, const glm::vec3& localPosition, float size) {
  Node& node = scene.CreateNode("Label", &parent);
  node.SetLocalPosition(localPosition);
  WorldLabel& label = node.AddComponent<WorldLabel>();
  label.fontSize = size;
  label.width = MapBoard::kLabelWidth;
  return label;
}

}  // namespace

Node& MapBoard::Build(Scene& scene, Node& parent, const MapData& map) {
  Node& board = scene.CreateNode("Board", &parent);
  // The content's vertex colours carry the look; each continent's own material is its tint.
  auto sea = std::make_shared<Material>(glm::vec4(1.0f), "map_sea");
  Node& seaNode = scene.CreateNode("Sea", &board);
  seaNode.AddComponent<MeshRenderer>(ContentScene::ToMesh(map.mesh), sea).castShadows = false;
  // Converted once and shared by all the spots' pins.
  std::shared_ptr<Mesh> pin = ContentScene::ToMesh(map.pin);
  // Runs on across continents instead of starting again: after a first continent with 3 spots, the
  // second one's begin at Spot03. This follows the running ids that MapManager::Gather hands out.
  size_t country = 0;
  for (size_t i = 0; i < map.continents.size(); ++i) {
    const MapContinentData& data = map.continents[i];
    Node& continentNode = scene.CreateNode(Numbered("Continent", i), &board);
    // A material for this continent alone. MapContinent takes the mesh's first material and
    // recolours it, which would tint the other lands too if they shared it.
    auto land = std::make_shared<Material>(glm::vec4(1.0f), Numbered("map_land", i));
    continentNode.AddComponent<MeshRenderer>(ContentScene::ToMesh(data.mesh), land);
    MapContinent& continent = continentNode.AddComponent<MapContinent>();
    continent.unlock_scores = data.unlockScore;
    // Has to hang directly under the continent, since MapContinent looks for its label among its
    // direct children.
    AddLabel(scene, continentNode, data.labelPosition, kContinentLabelSize);
    for (const MapSpotData& spotData : data.spots) {
      Node& spotNode = scene.CreateNode(Numbered("Spot", country++), &continentNode);
      spotNode.SetPosition(spotData.position);
      MapCountrySpot& spot = spotNode.AddComponent<MapCountrySpot>();
      spot.price = spotData.price;
      Node& pinNode = scene.CreateNode("Pin", &spotNode);
      pinNode.SetLocalPose(glm::vec3(0.0f), glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
      // No material yet: PrepareCountrySpot puts on the one that fits the spot's state.
      pinNode.AddComponent<MeshRenderer>(pin, nullptr);
      // Spot and label positions share one space, so their difference is the label's offset: a
      // spot at (10, 0, 5) with its label at (10, 4, 5) gives (0, 4, 0).
      AddLabel(scene, spotNode, spotData.labelPosition - spotData.position, kLabelSize);
      ContentScene::CreateStaticBox(scene, &spotNode, glm::vec3(0.0f, spotData.pickRise, 0.0f),
                                    spotData.pickHalfExtents, map.menuLayer);
    }
  }
  return board;
}

// To be run once per set of spots, as a further call would add a second node to each; MapManager
// keeps a flag for that.
void MapBoard::BuildEffects(Scene& scene, const std::vector<MapCountrySpot*>& spots) {
  std::shared_ptr<const Mesh> spark = primitives::Box(glm::vec3(1.0f), glm::vec4(1.0f));
  auto glow = std::make_shared<Material>(glm::vec4(1.0f, 1.0f, 1.0f, 0.99f), "map_sparkle");
  glow->SetFloat("_Emission", 0.8f);
  for (MapCountrySpot* spot : spots) {
    Node& node = scene.CreateNode("Selected", &spot->node());
    node.SetLocalPose(glm::vec3(0.0f, 0.3f, 0.0f), glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
    ParticleSystem& sparkle = node.AddComponent<ParticleSystem>(kSparkles);
    node.AddComponent<ParticleRenderer>(spark, glow);
    sparkle.main.loop = true;
    // Silent on waking; PrepareCountrySpot starts the selected spot's sparkle.
    sparkle.main.playOnAwake = false;
    sparkle.main.duration = 1.0f;
    sparkle.main.startLifetime = MinMaxValue(0.9f, 1.3f);
    sparkle.main.startSpeed = MinMaxValue(3.0f, 5.5f);
    sparkle.main.startSize = MinMaxValue(0.35f, 0.6f);
    sparkle.main.gravityModifier = 0.15f;
    sparkle.main.endSize = 0.1f;
    sparkle.main.startColor = glm::vec4(1.0f, 0.86f, 0.3f, 1.0f);
    // At 36 a second and a life of at most 1.3 seconds, about 47 particles live at once, within
    // the 64 the system is made with.
    sparkle.emission.rateOverTime = 36.0f;
    sparkle.shape.type = ParticleSystem::ShapeType::cone;
    sparkle.shape.angle = 20.0f;
    sparkle.shape.radius = 2.6f;
    sparkle.colorOverLifetime.enabled = true;
    Gradient fade;
    const Gradient::ColorKey colors[2] = {{glm::vec3(1.0f), 0.0f}, {glm::vec3(1.0f, 0.7f, 0.3f), 1.0f}};
    // Value first, then time as a share of the particle's life: it fades in over the first fifth
    // and out over the rest.
    const Gradient::AlphaKey alphas[3] = {{0.0f, 0.0f}, {1.0f, 0.2f}, {0.0f, 1.0f}};
    fade.SetKeys(colors, 2, alphas, 3);
    sparkle.colorOverLifetime.color = fade;
    // The spots were gathered before this system existed, so the pointer is set here.
    spot->prt = &sparkle;
  }
}

std::shared_ptr<Sprite> MapBoard::Picture(const MapContinentData& continent) {
  if (continent.pictureSize == 0) return nullptr;
  Image image;
  image.width = image.height = continent.pictureSize;
  // Four bytes per colour. The picture is square, so a side of 200 means 40000 colours and 160000
  // bytes.
  image.pixels.resize(continent.picture.size() * 4);
  for (size_t i = 0; i < continent.picture.size(); ++i) {
    const Color32 c = ContentScene::ToColor32(continent.picture[i]);
    for (int k = 0; k < 4; ++k) image.pixels[i * 4 + static_cast<size_t>(k)] = c[k];
  }
  // Taken from the content, because the image is moved into the texture on the next line.
  const float side = static_cast<float>(continent.pictureSize);
  auto texture = std::make_shared<Texture>(std::move(image), TextureFilter::bilinear, TextureWrap::clamp);
  return Sprite::Create(std::move(texture), PixelRect{0.0f, 0.0f, side, side}, glm::vec2(0.5f), kPicturePixelsPerUnit);
}

}  // namespace td
