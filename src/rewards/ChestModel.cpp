#include "rewards/ChestModel.h"

#include <cmath>
#include <glm/geometric.hpp>
#include <glm/gtc/constants.hpp>
#include <string>
#include <vector>

#include "platform/particles/ParticleRenderer.h"
#include "platform/particles/ParticleSystem.h"
#include "platform/physics/BoxCollider.h"
#include "platform/render/Image.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"
#include "platform/render/MeshRenderer.h"
#include "platform/scene/Node.h"
#include "platform/scene/Scene.h"
#include "rewards/Chest.h"

namespace td::chest_model {
namespace {

constexpr int kArchSegments = 8;     // facets of the lid's arch
constexpr float kBand = 0.22f;       // width of a metal band
constexpr float kBandProud = 0.05f;  // how far the metal stands off the wood
constexpr float kBandAt = 0.62f;     // the bands' distance from the middle, share of half the width
constexpr int kPlanks = 3;           // planks up the body's front and back

/// SHADE darkened by FACTOR, its alpha kept (the vertex alpha is the surface's opacity).
glm::vec4 Darker(const glm::vec4& shade, float factor) { return glm::vec4(glm::vec3(shade) * factor, shade.a); }

/// Flat-shaded triangles in two sub-meshes: the wood first, then the metal.
class ChestMesh {
 public:
  enum Part { wood = 0, metal = 1 };

  /// A triangle of PART facing away from INSIDE.
  void Triangle(Part part, glm::vec3 a, glm::vec3 b, glm::vec3 c, const glm::vec4& shade, const glm::vec3& inside) {
    glm::vec3 n = glm::cross(b - a, c - a);
    const float len = glm::length(n);
    if (len <= 0.0f) return;
    n /= len;
    if (glm::dot(n, (a + b + c) / 3.0f - inside) < 0.0f) {
      std::swap(b, c);
      n = -n;
    }
    Buffer& out = parts_[part];
    for (const glm::vec3& p : {a, b, c}) {
      out.positions.push_back(p);
      out.normals.push_back(n);
      out.colors.push_back(ToColor32(shade));
    }
  }
  void Quad(Part part, const glm::vec3& a, const glm::vec3& b, const glm::vec3& c, const glm::vec3& d,
            const glm::vec4& shade, const glm::vec3& inside) {
    Triangle(part, a, b, c, shade, inside);
    Triangle(part, a, c, d, shade, inside);
  }
  /// An axis-aligned box from LOW to HIGH; SKIPTOP leaves its top open.
  void Box(Part part, const glm::vec3& low, const glm::vec3& high, const glm::vec4& shade, bool skipTop = false) {
    const glm::vec3 centre = (low + high) * 0.5f;
    glm::vec3 c[8];
    for (int i = 0; i < 8; ++i)
      c[i] = glm::vec3((i & 1) ? high.x : low.x, (i & 2) ? high.y : low.y, (i & 4) ? high.z : low.z);
    const int faces[6][4] = {{0, 1, 5, 4}, {2, 3, 7, 6}, {0, 2, 6, 4}, {1, 3, 7, 5}, {0, 1, 3, 2}, {4, 5, 7, 6}};
    for (int f = 0; f < 6; ++f) {
      if (skipTop && f == 1) continue;
      Quad(part, c[faces[f][0]], c[faces[f][1]], c[faces[f][2]], c[faces[f][3]], shade, centre);
    }
  }
  /// The arch of a lid between X0 and X1: RADIUS over the depth, HEIGHT up, hinge at z = 0.
  void Arch(Part part, float x0, float x1, float depth, float height, float grow, const glm::vec4& shade) {
    const float half = depth * 0.5f + grow;
    const glm::vec3 inside(0.5f * (x0 + x1), height * 0.3f, -depth * 0.5f);
    auto at = [&](int i, float x) {
      const float a = glm::pi<float>() * static_cast<float>(i) / static_cast<float>(kArchSegments);
      return glm::vec3(x, (height + grow) * std::sin(a), -depth * 0.5f - half * std::cos(a));
    };
    for (int i = 0; i < kArchSegments; ++i) {
      // Alternate shades, as the lid's boards are.
      const glm::vec4 s = (i % 2 == 0) ? shade : Darker(shade, 0.92f);
      Quad(part, at(i, x0), at(i + 1, x0), at(i + 1, x1), at(i, x1), s, inside);
      // The ends.
      Triangle(part, glm::vec3(x0, 0.0f, -depth * 0.5f), at(i, x0), at(i + 1, x0), Darker(shade, 0.85f), inside);
      Triangle(part, glm::vec3(x1, 0.0f, -depth * 0.5f), at(i, x1), at(i + 1, x1), Darker(shade, 0.85f), inside);
    }
    // The underside, seen when the lid is up.
    Quad(part, glm::vec3(x0, 0.0f, -depth - grow), glm::vec3(x1, 0.0f, -depth - grow), glm::vec3(x1, 0.0f, grow),
         glm::vec3(x0, 0.0f, grow), Darker(shade, 0.45f), glm::vec3(inside.x, 1.0f, inside.z));
  }

  std::shared_ptr<Mesh> Build(const char* name) {
    auto mesh = std::make_shared<Mesh>();
    mesh->name = name;
    std::vector<glm::vec3> positions, normals;
    std::vector<Color32> colors;
    std::vector<uint32_t> indices;
    std::vector<SubMesh> subs;
    for (const Buffer& part : parts_) {
      const auto start = static_cast<uint32_t>(indices.size());
      for (size_t i = 0; i < part.positions.size(); ++i) {
        indices.push_back(static_cast<uint32_t>(positions.size()));
        positions.push_back(part.positions[i]);
        normals.push_back(part.normals[i]);
        colors.push_back(part.colors[i]);
      }
      subs.push_back(SubMesh{start, static_cast<uint32_t>(indices.size()) - start});
    }
    mesh->SetVertices(std::move(positions));
    mesh->SetNormals(std::move(normals));
    mesh->SetColors(std::move(colors));
    mesh->SetIndices(std::move(indices));
    mesh->SetSubMeshes(std::move(subs));
    return mesh;
  }

 private:
  struct Buffer {
    std::vector<glm::vec3> positions, normals;
    std::vector<Color32> colors;
  };
  Buffer parts_[2];
};

// Shades: the wood and metal materials give the colour, the vertices the light and dark.
constexpr glm::vec4 kWood{1.0f, 1.0f, 1.0f, 1.0f};
constexpr glm::vec4 kWoodDark{0.84f, 0.84f, 0.84f, 1.0f};
constexpr glm::vec4 kInside{0.22f, 0.16f, 0.12f, 1.0f};
constexpr glm::vec4 kMetal{1.0f, 1.0f, 1.0f, 1.0f};
constexpr glm::vec4 kMetalDark{0.72f, 0.72f, 0.72f, 1.0f};

void BodyInto(ChestMesh& m, const glm::vec3& at) {
  const float hw = kWidth * 0.5f, hd = kDepth * 0.5f;
  // The planks of the sides, open at the top, and the dark inside a little below the rim.
  const float plank = kBodyHeight / kPlanks;
  for (int i = 0; i < kPlanks; ++i) {
    const glm::vec4 shade = i % 2 == 0 ? kWood : kWoodDark;
    m.Box(ChestMesh::wood, at + glm::vec3(-hw, plank * i, -hd), at + glm::vec3(hw, plank * (i + 1), hd), shade,
          i + 1 == kPlanks);
  }
  m.Quad(ChestMesh::wood, at + glm::vec3(-hw + 0.02f, kBodyHeight - 0.02f, -hd + 0.02f),
         at + glm::vec3(hw - 0.02f, kBodyHeight - 0.02f, -hd + 0.02f),
         at + glm::vec3(hw - 0.02f, kBodyHeight - 0.02f, hd - 0.02f),
         at + glm::vec3(-hw + 0.02f, kBodyHeight - 0.02f, hd - 0.02f), kInside, at + glm::vec3(0.0f, 0.0f, 0.0f));
  // Two bands round the body, the rim, the corner caps and the lock plate.
  for (float side : {-1.0f, 1.0f}) {
    const float x = side * hw * kBandAt;
    m.Box(ChestMesh::metal, at + glm::vec3(x - kBand * 0.5f, -0.01f, -hd - kBandProud),
          at + glm::vec3(x + kBand * 0.5f, kBodyHeight, hd + kBandProud), kMetal, true);
  }
  m.Box(ChestMesh::metal, at + glm::vec3(-hw - kBandProud, kBodyHeight - 0.14f, -hd - kBandProud),
        at + glm::vec3(hw + kBandProud, kBodyHeight, hd + kBandProud), kMetalDark, true);
  for (float sx : {-1.0f, 1.0f}) {
    for (float sz : {-1.0f, 1.0f}) {
      const glm::vec3 corner = at + glm::vec3(sx * hw, 0.0f, sz * hd);
      m.Box(ChestMesh::metal, corner + glm::vec3(-0.16f, -0.02f, -0.16f), corner + glm::vec3(0.16f, 0.32f, 0.16f),
            kMetalDark);
    }
  }
  m.Box(ChestMesh::metal, at + glm::vec3(-0.24f, kBodyHeight - 0.5f, -hd - 0.1f),
        at + glm::vec3(0.24f, kBodyHeight - 0.06f, -hd), kMetal);
  m.Box(ChestMesh::wood, at + glm::vec3(-0.06f, kBodyHeight - 0.36f, -hd - 0.13f),
        at + glm::vec3(0.06f, kBodyHeight - 0.2f, -hd - 0.1f), kInside);
}

void LidInto(ChestMesh& m, const glm::vec3& hinge) {
  const float hw = kWidth * 0.5f;
  m.Arch(ChestMesh::wood, hinge.x - hw, hinge.x + hw, kDepth, kLidHeight, 0.0f, kWood);
  for (float side : {-1.0f, 1.0f}) {
    const float x = hinge.x + side * hw * kBandAt;
    m.Arch(ChestMesh::metal, x - kBand * 0.5f, x + kBand * 0.5f, kDepth, kLidHeight, kBandProud, kMetal);
  }
  // The hasp over the lock.
  m.Box(ChestMesh::metal, hinge + glm::vec3(-0.16f, -0.12f, -kDepth - 0.12f), hinge + glm::vec3(0.16f, 0.3f, -kDepth),
        kMetalDark);
}

std::shared_ptr<Material> Named(const glm::vec4& color, const char* what, int type) {
  return std::make_shared<Material>(color, std::string("chest_") + what + std::to_string(type));
}

}  // namespace

std::shared_ptr<Mesh> Body() {
  ChestMesh m;
  BodyInto(m, glm::vec3(0.0f, 0.0f, 0.0f));
  return m.Build("chest_body");
}

std::shared_ptr<Mesh> Lid() {
  ChestMesh m;
  // The hinge is the origin; the lid reaches forward (-z) over the body.
  LidInto(m, glm::vec3(0.0f));
  return m.Build("chest_lid");
}

std::shared_ptr<Mesh> Closed() {
  ChestMesh m;
  BodyInto(m, glm::vec3(0.0f));
  LidInto(m, glm::vec3(0.0f, kBodyHeight, kDepth * 0.5f));
  return m.Build("chest");
}

std::array<std::shared_ptr<Material>, kChestTypes> WoodMaterials() {
  // Common oak, rare blue-painted, golden honey wood, epic purple, fantastic crimson.
  constexpr glm::vec4 kColors[kChestTypes] = {{0.52f, 0.31f, 0.16f, 1.0f},
                                              {0.22f, 0.45f, 0.85f, 1.0f},
                                              {0.86f, 0.58f, 0.18f, 1.0f},
                                              {0.52f, 0.26f, 0.78f, 1.0f},
                                              {0.86f, 0.16f, 0.26f, 1.0f}};
  std::array<std::shared_ptr<Material>, kChestTypes> out;
  for (int t = 0; t < kChestTypes; ++t) out[static_cast<size_t>(t)] = Named(kColors[t], "wood", t);
  return out;
}

std::array<std::shared_ptr<Material>, kChestTypes> TrimMaterials() {
  // Iron, silver, gold, gold, and a bright gold that glows a little.
  constexpr glm::vec4 kColors[kChestTypes] = {{0.46f, 0.48f, 0.52f, 1.0f},
                                              {0.86f, 0.89f, 0.94f, 1.0f},
                                              {1.0f, 0.84f, 0.28f, 1.0f},
                                              {1.0f, 0.80f, 0.30f, 1.0f},
                                              {1.0f, 0.90f, 0.40f, 1.0f}};
  std::array<std::shared_ptr<Material>, kChestTypes> out;
  for (int t = 0; t < kChestTypes; ++t) {
    out[static_cast<size_t>(t)] = Named(kColors[t], "trim", t);
    if (t >= 3) out[static_cast<size_t>(t)]->SetFloat("_Emission", t == 4 ? 0.35f : 0.15f);
  }
  return out;
}

Chest& Build(Scene& scene, Node& parent, const char* name, int layer) {
  static const std::shared_ptr<Mesh> body = Body();
  static const std::shared_ptr<Mesh> lidMesh = Lid();
  Node& root = scene.CreateNode(name, &parent);
  root.SetLayer(layer);
  Chest& chest = root.AddComponent<Chest>();
  Node& bodyNode = scene.CreateNode("Body", &root);
  bodyNode.SetLayer(layer);
  chest.rend_body = &bodyNode.AddComponent<MeshRenderer>(body, nullptr);
  Node& lid = scene.CreateNode("Lid", &root);
  lid.SetLayer(layer);
  lid.SetLocalPosition(glm::vec3(0.0f, kBodyHeight, kDepth * 0.5f));
  chest.rend_lid = &lid.AddComponent<MeshRenderer>(lidMesh, nullptr);
  chest.lid = &lid;
  root.AddComponent<BoxCollider>(glm::vec3(kWidth, kBodyHeight + kLidHeight, kDepth),
                                 glm::vec3(0.0f, 0.5f * (kBodyHeight + kLidHeight), 0.0f));

  // The sparks of the opening: a golden burst out of the box.
  Node& sparks = scene.CreateNode("Sparks", &root);
  sparks.SetLayer(layer);
  sparks.SetLocalPosition(glm::vec3(0.0f, kBodyHeight, 0.0f));
  static const std::shared_ptr<Mesh> spark = [] {
    ChestMesh m;
    m.Box(ChestMesh::wood, glm::vec3(-0.5f), glm::vec3(0.5f), kWood);
    return m.Build("chest_spark");
  }();
  auto sparkMaterial = std::make_shared<Material>(glm::vec4(1.0f, 0.86f, 0.35f, 1.0f), "chest_spark");
  sparkMaterial->SetFloat("_Emission", 0.9f);
  ParticleSystem& burst = sparks.AddComponent<ParticleSystem>(Chest::kSparks);
  sparks.AddComponent<ParticleRenderer>(spark, sparkMaterial);
  burst.main.duration = 1.0f;
  burst.main.startLifetime = MinMaxValue(0.6f, 1.1f);
  burst.main.startSpeed = MinMaxValue(3.0f, 7.0f);
  burst.main.startSize = MinMaxValue(0.08f, 0.2f);
  burst.main.angularSpeed = MinMaxValue(-360.0f, 360.0f);
  burst.main.gravityModifier = 0.6f;
  burst.main.drag = 1.2f;
  burst.main.endSize = 0.2f;
  burst.shape.type = ParticleSystem::ShapeType::cone;
  burst.shape.radius = 0.6f;
  burst.shape.angle = 35.0f;
  burst.emission.SetBurst(0, {0.0f, Chest::kSparks});
  chest.prt_open = &burst;
  return chest;
}

}  // namespace td::chest_model
