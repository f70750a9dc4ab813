/*
 * Groups a mesh's lamp vertices into heads, bakes one additive halo mesh for the heads it keeps,
 * and switches that mesh's renderer with the weather. Build runs the whole path: LampHeads finds
 * the centres, HaloMesh and HaloTexture make the geometry and the image, and a new child node
 * carries both the renderer and the component. From then on LateUpdate only compares the live
 * weather with the renderer's enabled flag, which doubles as the record that shown() reads.
 */
#include "media/NightGlow.h"

#include <algorithm>
#include <cmath>
#include <glm/geometric.hpp>
#include <memory>

#include "platform/render/Image.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/Texture.h"
#include "platform/resources/ResourceData.h"
#include "platform/scene/Node.h"
#include "platform/scene/Scene.h"

namespace td {
namespace {

// Odd, so a texel sits on the centre and the middle of each border lies a whole radius out.
constexpr int kTextureSize = 33;
// The colour travels in the vertices and the alpha in the material, so the two are tuned apart.
const glm::vec3 kGlowColor(1.0f, 0.82f, 0.55f);
constexpr float kGlowAlpha = 0.8f;

// Alpha is the top byte of the packed colour: 0x00FFFFFF is a lamp vertex, 0xFF000000 is not.
bool IsLampVertex(uint32_t color) { return (color >> 24) == 0; }

// White with an alpha that falls from the centre to nothing at the rim, softly. Every border
// texel is 0: sampled at the quad's edge (clamped) the halo adds nothing, so no faint square
// shows round it against a dark sky.
std::shared_ptr<Texture> HaloTexture() {
  Image image = Image::Filled(kTextureSize, kTextureSize, Color32(255, 255, 255, 0));
  const float half = 0.5f * (kTextureSize - 1);
  for (int y = 0; y < kTextureSize; ++y) {
    for (int x = 0; x < kTextureSize; ++x) {
      // With half = 16, r is 0 at texel (16, 16), 1 in the middle of a border and about 1.41 in a
      // corner. The clamp below keeps corners from going negative, where the square root would
      // give NaN.
      const float r = glm::length(glm::vec2(x - half, y - half)) / half;
      const float fall = std::clamp(1.0f - r, 0.0f, 1.0f);
      // The alpha follows fall to the power 1.5: at texel (8, 16) r is 0.5, fall is 0.5 and the
      // alpha is 90, not the 128 of a straight ramp.
      image.SetPixel(x, y, Color32(255, 255, 255, static_cast<uint8_t>(std::lround(255.0f * fall * std::sqrt(fall)))));
    }
  }
  return std::make_shared<Texture>(std::move(image), TextureFilter::bilinear, TextureWrap::clamp);
}

// Every head goes into the same mesh, with 12 vertices and 36 indices each, so four lamps make 48
// vertices and 144 indices under one renderer.
std::shared_ptr<Mesh> HaloMesh(const std::vector<glm::vec3>& heads) {
  std::vector<glm::vec3> vertices, normals;
  std::vector<Color32> colors;
  std::vector<glm::vec2> uvs;
  std::vector<uint32_t> indices;
  // Each row holds the quad's two in-plane axes, then its normal.
  const glm::vec3 axes[3][3] = {
      {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, {{0, 0, 1}, {0, 1, 0}, {1, 0, 0}}, {{1, 0, 0}, {0, 0, 1}, {0, 1, 0}}};
  const glm::vec2 corners[4] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
  const Color32 tint(glm::round(glm::vec4(kGlowColor, 1.0f) * 255.0f));
  for (const glm::vec3& head : heads) {
    for (const auto& axis : axes) {
      // Taken before the four corners are pushed, so the indices below count from this quad's own
      // first vertex.
      const uint32_t first = static_cast<uint32_t>(vertices.size());
      for (const glm::vec2& c : corners) {
        vertices.push_back(head + (axis[0] * c.x + axis[1] * c.y) * NightGlow::kRadius);
        normals.push_back(axis[2]);
        colors.push_back(tint);
        uvs.push_back(c * 0.5f + 0.5f);
      }
      // Both faces: the quad is seen from either side.
      indices.insert(indices.end(), {first, first + 1, first + 2, first, first + 2, first + 3, first, first + 2,
                                     first + 1, first, first + 3, first + 2});
    }
  }
  auto mesh = std::make_shared<Mesh>();
  mesh->name = "night glow";
  mesh->SetVertices(std::move(vertices));
  mesh->SetNormals(std::move(normals));
  mesh->SetColors(std::move(colors));
  mesh->SetUvs(std::move(uvs));
  mesh->SetIndices(std::move(indices));
  return mesh;
}

}  // namespace

// Clusters in one pass by running mean, so the result depends on vertex order. With lamp vertices
// at x = 0, 1 and 2, the first opens a head, the second moves its mean to 0.5, and the third lies
// exactly 1.5 from that mean and still joins, leaving the centre at 1.
std::vector<glm::vec3> NightGlow::LampHeads(const MeshData& mesh) {
  struct Head {
    glm::vec3 sum;
    int count;
  };
  std::vector<Head> heads;
  // A mesh without colours yields no heads, and a shorter colour list is not read past its end.
  const size_t n = std::min(mesh.positions.size(), mesh.colors.size());
  for (size_t v = 0; v < n; ++v) {
    if (!IsLampVertex(mesh.colors[v])) continue;
    const glm::vec3& p = mesh.positions[v];
    // Takes the first head within reach, not the nearest. A head starts with a count of 1, so the
    // division is never by zero.
    auto near = std::find_if(heads.begin(), heads.end(), [&](const Head& h) {
      return glm::length(p - h.sum / static_cast<float>(h.count)) <= kHeadReach;
    });
    if (near != heads.end()) {
      near->sum += p;
      // Once the list is full, vertices near a known head still refine its centre; those that
      // would open a new head are skipped.
      ++near->count;
    } else if (static_cast<int>(heads.size()) < kMaxLamps) {
      heads.push_back({p, 1});
    }
  }
  std::vector<glm::vec3> centres;
  centres.reserve(heads.size());
  for (const Head& h : heads) centres.push_back(h.sum / static_cast<float>(h.count));
  return centres;
}

bool NightGlow::GlowsIn(WeatherManager::Weather weather) {
  return weather == WeatherManager::Weather::evening || weather == WeatherManager::Weather::midnight;
}

NightGlow* NightGlow::Build(Scene& scene, Node& parent, const MeshData& mesh) {
  const std::vector<glm::vec3> heads = LampHeads(mesh);
  if (heads.empty()) return nullptr;
  Node& node = scene.CreateNode("NightGlow", &parent);
  auto material = std::make_shared<Material>(glm::vec4(1.0f, 1.0f, 1.0f, kGlowAlpha), "night glow");
  material->additive = true;
  material->SetFloat("_Emission", 1.0f);
  material->mainTexture = HaloTexture();
  MeshRenderer& renderer = node.AddComponent<MeshRenderer>();
  renderer.SetMesh(HaloMesh(heads));
  renderer.SetSharedMaterial(material);
  renderer.castShadows = false;
  NightGlow& glow = node.AddComponent<NightGlow>();
  glow.renderer_ = &renderer;
  glow.lampCount_ = static_cast<int>(heads.size());
  // Needs renderer_ set first. Running the check here gives the renderer the right state at once
  // instead of leaving it lit until the next LateUpdate.
  glow.LateUpdate();
  return &glow;
}

bool NightGlow::shown() const { return renderer_ != nullptr && renderer_->enabled(); }

void NightGlow::LateUpdate() {
  if (renderer_ == nullptr) return;
  // With no live weather manager the halos stay off.
  const bool glows = WeatherManager::Instance != nullptr && GlowsIn(WeatherManager::Instance->weather());
  if (renderer_->enabled() != glows) renderer_->SetEnabled(glows);
}

}  // namespace td
