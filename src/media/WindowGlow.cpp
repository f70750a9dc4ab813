#include "media/WindowGlow.h"

#include <algorithm>
#include <glm/geometric.hpp>

#include "media/NightGlow.h"
#include "media/WeatherManager.h"
#include "platform/render/Image.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/Texture.h"
#include "platform/scene/Node.h"
#include "platform/scene/Scene.h"

namespace td {
namespace {

// Odd, so the texture's middle texel sits exactly on the pane (u, v = 0.5).
constexpr int kTextureSize = 33;
const glm::vec3 kGlowColor(1.0f, 0.78f, 0.45f);
constexpr float kGlowAlpha = 0.6f;

// White with an alpha that is the product of one profile across and one along: the middle
// (the pane) full, falling as the square of the distance left to the border, whose texels are
// 0, so the quad's edge never shows however the halo is seen.
std::shared_ptr<Texture> HaloTexture() {
  constexpr int kLast = kTextureSize - 1;
  auto profile = [](int i) {
    const float d = static_cast<float>(std::min(i, kLast - i)) / (0.5f * kLast);
    return d * d;
  };
  Image image = Image::Filled(kTextureSize, kTextureSize, Color32(255, 255, 255, 0));
  for (int y = 0; y < kTextureSize; ++y) {
    for (int x = 0; x < kTextureSize; ++x) {
      image.SetPixel(x, y, Color32(255, 255, 255, static_cast<uint8_t>(255.0f * profile(x) * profile(y) + 0.5f)));
    }
  }
  return std::make_shared<Texture>(std::move(image), TextureFilter::bilinear, TextureWrap::clamp);
}

std::shared_ptr<Material> HaloMaterial() {
  auto material = std::make_shared<Material>(glm::vec4(kGlowColor, kGlowAlpha), "window glow");
  material->additive = true;
  material->SetFloat("_Emission", 1.0f);
  material->mainTexture = HaloTexture();
  return material;
}

bool SameBox(const Bounds& a, const Bounds& b) {
  return glm::all(glm::lessThan(glm::abs(a.center - b.center), glm::vec3(1e-4f))) &&
         glm::all(glm::lessThan(glm::abs(a.extents - b.extents), glm::vec3(1e-4f)));
}

}  // namespace

std::shared_ptr<Mesh> WindowGlow::HaloMesh(const Bounds& pane) {
  // The faces are the pair across the thinnest axis; the other two span the pane.
  int across = 0;
  for (int axis = 1; axis < 3; ++axis) {
    if (pane.extents[axis] < pane.extents[across]) across = axis;
  }
  const int a = (across + 1) % 3, b = (across + 2) % 3;
  constexpr float kUv[4] = {0.0f, 0.5f, 0.5f, 1.0f};
  auto grid = [&](int axis, int i) {
    const float edge = pane.extents[axis] + (i == 0 || i == 3 ? kReach : 0.0f);
    return pane.center[axis] + (i < 2 ? -edge : edge);
  };
  std::vector<glm::vec3> vertices, normals;
  std::vector<glm::vec2> uvs;
  std::vector<uint32_t> indices;
  vertices.reserve(32);
  normals.reserve(32);
  uvs.reserve(32);
  indices.reserve(108);
  for (const float side : {-1.0f, 1.0f}) {
    glm::vec3 normal(0.0f);
    normal[across] = side;
    const uint32_t first = static_cast<uint32_t>(vertices.size());
    for (int j = 0; j < 4; ++j) {
      for (int i = 0; i < 4; ++i) {
        glm::vec3 p;
        p[across] = pane.center[across] + side * (pane.extents[across] + kLift);
        p[a] = grid(a, i);
        p[b] = grid(b, j);
        vertices.push_back(p);
        normals.push_back(normal);
        uvs.push_back({kUv[i], kUv[j]});
      }
    }
    // Counter-clockwise seen from the side the face looks to (a x b is +across).
    for (uint32_t j = 0; j < 3; ++j) {
      for (uint32_t i = 0; i < 3; ++i) {
        const uint32_t v00 = first + j * 4 + i, v10 = v00 + 1, v01 = v00 + 4, v11 = v00 + 5;
        if (side > 0.0f) {
          indices.insert(indices.end(), {v00, v10, v11, v00, v11, v01});
        } else {
          indices.insert(indices.end(), {v00, v11, v10, v00, v01, v11});
        }
      }
    }
  }
  auto mesh = std::make_shared<Mesh>();
  mesh->name = "window glow";
  const size_t count = vertices.size();
  mesh->SetVertices(std::move(vertices));
  mesh->SetNormals(std::move(normals));
  // Opaque vertex colours: a vertex of alpha 0 would mark a lamp.
  mesh->SetColors(std::vector<Color32>(count, Color32(255, 255, 255, 255)));
  mesh->SetUvs(std::move(uvs));
  mesh->SetIndices(std::move(indices));
  return mesh;
}

WindowGlow* WindowGlow::Build(Scene& scene, Node& parent, std::span<MeshRenderer* const> panes) {
  if (panes.empty()) return nullptr;
  Node& node = scene.CreateNode("WindowGlow", &parent);
  WindowGlow& glow = node.AddComponent<WindowGlow>();
  const size_t count = std::min(panes.size(), static_cast<size_t>(kMaxWindows));
  glow.halos_.reserve(count);
  const std::shared_ptr<Material> material = HaloMaterial();
  // Panes of one size share their halo mesh (most windows of a level are alike).
  std::vector<std::pair<Bounds, std::shared_ptr<Mesh>>> meshes;
  for (size_t i = 0; i < count; ++i) {
    MeshRenderer* pane = panes[i];
    if (pane == nullptr || pane->mesh() == nullptr || pane->mesh()->vertexCount() == 0) continue;
    const Bounds& box = pane->mesh()->bounds();
    auto known = std::find_if(meshes.begin(), meshes.end(), [&](const auto& m) { return SameBox(m.first, box); });
    if (known == meshes.end()) known = meshes.insert(meshes.end(), {box, HaloMesh(box)});
    Node& haloNode = scene.CreateNode("WindowHalo", &pane->node());
    haloNode.SetLayer(pane->node().layer());
    MeshRenderer& halo = haloNode.AddComponent<MeshRenderer>(known->second, material);
    halo.castShadows = false;
    glow.halos_.push_back({pane, &halo});
  }
  glow.LateUpdate();
  return &glow;
}

void WindowGlow::LateUpdate() {
  const bool night = WeatherManager::Instance != nullptr && NightGlow::GlowsIn(WeatherManager::Instance->weather());
  shown_ = 0;
  for (const Halo& h : halos_) {
    // The halo's node is the pane's child: a hidden pane node hides it already.
    const bool show = night && h.pane->enabled();
    if (h.halo->enabled() != show) h.halo->SetEnabled(show);
    shown_ += show && h.halo->node().activeInHierarchy() ? 1 : 0;
  }
}

}  // namespace td
