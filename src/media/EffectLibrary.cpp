#include "media/EffectLibrary.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <glm/geometric.hpp>
#include <memory>
#include <vector>

#include "media/ParticleItem.h"
#include "platform/particles/ParticleRenderer.h"
#include "platform/particles/ParticleSystem.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"
#include "platform/render/Primitives.h"
#include "platform/scene/Node.h"
#include "platform/scene/Scene.h"

namespace td {
namespace {

constexpr const char* kEmission = "_Emission";

// A low-poly puff: an octahedron of unit size, flat-shaded and white (particles tint it).
std::shared_ptr<Mesh> Puff() {
  const std::array<glm::vec3, 6> corner = {glm::vec3(0.5f, 0, 0),  glm::vec3(-0.5f, 0, 0), glm::vec3(0, 0.5f, 0),
                                           glm::vec3(0, -0.5f, 0), glm::vec3(0, 0, 0.5f),  glm::vec3(0, 0, -0.5f)};
  const int faces[8][3] = {{0, 2, 4}, {4, 2, 1}, {1, 2, 5}, {5, 2, 0}, {4, 3, 0}, {1, 3, 4}, {5, 3, 1}, {0, 3, 5}};
  std::vector<glm::vec3> vertices, normals;
  std::vector<Color32> colors;
  std::vector<uint32_t> indices;
  for (const auto& face : faces) {
    const glm::vec3 a = corner[static_cast<size_t>(face[0])], b = corner[static_cast<size_t>(face[1])],
                    c = corner[static_cast<size_t>(face[2])];
    const glm::vec3 n = glm::normalize(glm::cross(b - a, c - a));
    for (const glm::vec3& p : {a, b, c}) {
      indices.push_back(static_cast<uint32_t>(vertices.size()));
      vertices.push_back(p);
      normals.push_back(n);
      colors.push_back(Color32(255));
    }
  }
  auto mesh = std::make_shared<Mesh>();
  mesh->name = "puff";
  mesh->SetVertices(std::move(vertices));
  mesh->SetNormals(std::move(normals));
  mesh->SetColors(std::move(colors));
  mesh->SetIndices(std::move(indices));
  return mesh;
}

// A flat ring in the ground plane, outer radius 0.5, seen from above and below: the shockwave.
std::shared_ptr<Mesh> Ring() {
  constexpr int kSegments = 24;
  constexpr float kInner = 0.4f, kOuter = 0.5f;
  constexpr float kTau = 6.2831853f;
  std::vector<glm::vec3> vertices, normals;
  std::vector<Color32> colors;
  std::vector<uint32_t> indices;
  for (int side = 0; side < 2; ++side) {
    const glm::vec3 up(0.0f, side == 0 ? 1.0f : -1.0f, 0.0f);
    const uint32_t first = static_cast<uint32_t>(vertices.size());
    for (int i = 0; i < kSegments; ++i) {
      const float a = kTau * static_cast<float>(i) / kSegments;
      const glm::vec3 along(std::cos(a), 0.0f, std::sin(a));
      for (const float r : {kInner, kOuter}) {
        vertices.push_back(along * r);
        normals.push_back(up);
        colors.push_back(Color32(255));
      }
    }
    for (int i = 0; i < kSegments; ++i) {
      const uint32_t in0 = first + static_cast<uint32_t>(2 * i), out0 = in0 + 1;
      const uint32_t in1 = first + static_cast<uint32_t>(2 * ((i + 1) % kSegments)), out1 = in1 + 1;
      if (side == 0) {
        indices.insert(indices.end(), {in0, in1, out0, out0, in1, out1});
      } else {
        indices.insert(indices.end(), {in0, out0, in1, out0, out1, in1});
      }
    }
  }
  auto mesh = std::make_shared<Mesh>();
  mesh->name = "ring";
  mesh->SetVertices(std::move(vertices));
  mesh->SetNormals(std::move(normals));
  mesh->SetColors(std::move(colors));
  mesh->SetIndices(std::move(indices));
  return mesh;
}

struct Assets {
  std::shared_ptr<const Mesh> puff = Puff();
  std::shared_ptr<const Mesh> ring = Ring();
  std::shared_ptr<const Mesh> chip = primitives::Box(glm::vec3(1.0f, 0.7f, 0.85f), glm::vec4(1.0f));
  std::shared_ptr<const Mesh> spark = primitives::Box(glm::vec3(0.25f, 0.25f, 1.0f), glm::vec4(1.0f));
  // Dust and smoke blend (alpha below 1); fire and sparks glow.
  std::shared_ptr<Material> dust = std::make_shared<Material>(glm::vec4(1.0f, 1.0f, 1.0f, 0.99f), "dust");
  std::shared_ptr<Material> smoke = std::make_shared<Material>(glm::vec4(1.0f, 1.0f, 1.0f, 0.99f), "smoke");
  std::shared_ptr<Material> fire = std::make_shared<Material>(glm::vec4(1.0f, 1.0f, 1.0f, 0.99f), "fire");
  std::shared_ptr<Material> sparks = std::make_shared<Material>(glm::vec4(1.0f), "sparks");
  std::shared_ptr<Material> shockwave = std::make_shared<Material>(glm::vec4(1.0f, 1.0f, 1.0f, 0.99f), "shockwave");
  std::shared_ptr<Material> chips = std::make_shared<Material>(glm::vec4(1.0f), "fragments");
  // The fireball adds its light to what is behind it: smoke puffs never grey it over.
  std::shared_ptr<Material> fireball = std::make_shared<Material>(glm::vec4(1.0f), "fireball");

  Assets() {
    fire->SetFloat(kEmission, 1.0f);
    fireball->additive = true;
    fireball->SetFloat(kEmission, 1.0f);
    sparks->SetFloat(kEmission, 1.0f);
    smoke->SetFloat(kEmission, 0.15f);
    shockwave->SetFloat(kEmission, 0.6f);
    dust->SetFloat(kEmission, 0.25f);  // a cloud is lit through, not only on its sunny side
  }
};

std::shared_ptr<Assets> SharedAssets() {
  // One set per library use: the templates hold it, so it lives as long as the manager's copies.
  return std::make_shared<Assets>();
}

Gradient Fade(const glm::vec3& from, const glm::vec3& to, float peakAlpha, float holdUntil) {
  Gradient gradient;
  const Gradient::ColorKey colors[2] = {{from, 0.0f}, {to, 1.0f}};
  const Gradient::AlphaKey alphas[3] = {{peakAlpha, 0.0f}, {peakAlpha, holdUntil}, {0.0f, 1.0f}};
  gradient.SetKeys(colors, 2, alphas, 3);
  return gradient;
}

ParticleSystem& AddSystem(Node& node, int maxParticles, const std::shared_ptr<const Mesh>& mesh,
                          const std::shared_ptr<Material>& material, uint32_t seed = 0) {
  ParticleSystem& system = node.AddComponent<ParticleSystem>(maxParticles, seed);
  node.AddComponent<ParticleRenderer>(mesh, material);
  return system;
}

void Configure(ParticleSystem& s, float duration, int burst, MinMaxValue lifetime, MinMaxValue speed, MinMaxValue size,
               float gravity, float drag, float endSize) {
  s.main.duration = duration;
  s.main.startLifetime = lifetime;
  s.main.startSpeed = speed;
  s.main.startSize = size;
  s.main.gravityModifier = gravity;
  s.main.drag = drag;
  s.main.endSize = endSize;
  s.main.angularSpeed = MinMaxValue(-90.0f, 90.0f);
  s.emission.SetBurst(0, {0.0f, burst});
}

// A bomb kind's explosion: how big and how it is coloured.
struct BoomLook {
  float scale;
  int fire, smoke, sparks;
  glm::vec3 flame;
};
constexpr std::array<BoomLook, EffectLibrary::kBoomEffects> kBooms = {{
    {1.0f, 16, 12, 14, {1.0f, 0.62f, 0.18f}},   // gen
    {1.6f, 22, 18, 20, {1.0f, 0.45f, 0.12f}},   // black: the big one
    {0.7f, 10, 8, 10, {1.0f, 0.70f, 0.25f}},    // mul: each part of a cluster
    {0.8f, 10, 10, 16, {0.95f, 0.80f, 0.40f}},  // ball
    {1.1f, 16, 14, 22, {1.0f, 0.55f, 0.20f}},   // rocket
    {1.0f, 14, 10, 24, {1.0f, 0.85f, 0.30f}},   // bonus: golden sparks
}};

constexpr BoomLook kGasLook{1.4f, 24, 16, 12, {0.55f, 0.75f, 1.0f}};  // a gas barrel: blue-hot

// The fireball: a few big glowing balls that swell within a quarter second, white-yellow to
// the kind's flame to a dark ember, and are gone as the smoke rises out of them.
void BuildFireball(Node& node, const std::shared_ptr<Assets>& assets, const BoomLook& look) {
  constexpr uint32_t kFireballSeed = 0x27d4eb2fu;  // its own: the game's random sequence stays as it was
  constexpr int kMaxBalls = 8;
  const float s = look.scale;
  const int balls = std::clamp(static_cast<int>(std::lround(3.0f + 2.5f * s)), 1, kMaxBalls);
  ParticleSystem& ball = AddSystem(node, kMaxBalls, assets->puff, assets->fireball, kFireballSeed);
  Configure(ball, 0.2f, balls, {0.5f, 0.7f}, {2.0f * s, 5.0f * s}, {7.0f * s, 10.0f * s}, -0.3f, 3.0f, 2.2f);
  ball.main.sizeCurve = 0.35f;  // most of the swell in the first quarter second
  ball.main.angularSpeed = MinMaxValue(-40.0f, 40.0f);
  ball.shape.type = ParticleSystem::ShapeType::sphere;
  ball.shape.radius = 2.0f * s;
  ball.colorOverLifetime.enabled = true;
  Gradient g;
  const Gradient::ColorKey colors[4] = {{glm::vec3(1.0f, 0.96f, 0.75f), 0.0f},
                                        {glm::vec3(1.0f, 0.85f, 0.35f), 0.15f},
                                        {look.flame, 0.45f},
                                        {glm::vec3(0.25f, 0.07f, 0.02f), 1.0f}};
  const Gradient::AlphaKey alphas[3] = {{1.0f, 0.0f}, {0.85f, 0.5f}, {0.0f, 1.0f}};
  g.SetKeys(colors, 4, alphas, 3);
  ball.colorOverLifetime.color = g;
}

void BuildBoom(Node& root, const std::shared_ptr<Assets>& assets, const BoomLook& look) {
  Scene& scene = root.scene();
  const float s = look.scale;
  // The fireball on the root, smoke and sparks as children: Play and Stop reach them all.
  ParticleSystem& fire = AddSystem(root, 32, assets->puff, assets->fire);
  Configure(fire, 0.5f, look.fire, {0.35f, 0.7f}, {6.0f * s, 16.0f * s}, {4.0f * s, 8.0f * s}, -0.1f, 3.0f, 2.2f);
  fire.shape.type = ParticleSystem::ShapeType::sphere;
  fire.shape.radius = 2.0f * s;
  fire.colorOverLifetime.enabled = true;
  {
    Gradient g;
    const Gradient::ColorKey colors[3] = {
        {glm::vec3(1.0f, 0.95f, 0.7f), 0.0f}, {look.flame, 0.35f}, {glm::vec3(0.35f, 0.12f, 0.05f), 1.0f}};
    const Gradient::AlphaKey alphas[2] = {{1.0f, 0.0f}, {0.0f, 1.0f}};
    g.SetKeys(colors, 3, alphas, 2);
    fire.colorOverLifetime.color = g;
  }
  Node& smokeNode = scene.CreateNode("Smoke", &root);
  ParticleSystem& smoke = AddSystem(smokeNode, 24, assets->puff, assets->smoke);
  Configure(smoke, 0.5f, look.smoke, {1.4f, 2.6f}, {3.0f * s, 9.0f * s}, {5.0f * s, 9.0f * s}, -0.12f, 1.5f, 2.4f);
  smoke.shape.type = ParticleSystem::ShapeType::hemisphere;
  smoke.shape.radius = 3.0f * s;
  smoke.main.startColor = glm::vec4(0.32f, 0.30f, 0.29f, 1.0f);
  smoke.colorOverLifetime.enabled = true;
  smoke.colorOverLifetime.color = Fade(glm::vec3(0.7f), glm::vec3(1.0f), 0.75f, 0.3f);
  Node& sparkNode = scene.CreateNode("Sparks", &root);
  ParticleSystem& sparks = AddSystem(sparkNode, 32, assets->spark, assets->sparks);
  Configure(sparks, 0.5f, look.sparks, {0.4f, 0.9f}, {25.0f * s, 45.0f * s}, {0.8f * s, 1.6f * s}, 1.5f, 0.8f, 0.3f);
  sparks.shape.type = ParticleSystem::ShapeType::hemisphere;
  sparks.shape.radius = 1.0f * s;
  sparks.main.startColor = glm::vec4(look.flame, 1.0f);
  sparks.colorOverLifetime.enabled = true;
  sparks.colorOverLifetime.color = Gradient::Linear(glm::vec4(1.0f), glm::vec4(1.0f, 0.4f, 0.1f, 1.0f));
  // The flash: one white-hot ball, there for a blink before the fireball takes over.
  Node& flashNode = scene.CreateNode("Flash", &root);
  // The flash, the shockwave and the column came after the rest: they keep seeds of their own,
  // so the game's random sequence, and every seeded collapse, is as before them.
  constexpr uint32_t kFlashSeed = 0x9e3779b9u, kRingSeed = 0x85ebca6bu, kColumnSeed = 0xc2b2ae35u;
  ParticleSystem& flash = AddSystem(flashNode, 1, assets->puff, assets->fire, kFlashSeed);
  Configure(flash, 0.2f, 1, {0.12f, 0.16f}, 0.0f, {11.0f * s, 12.0f * s}, 0.0f, 0.0f, 1.5f);
  flash.shape.radius = 0.0f;
  flash.main.startColor = glm::vec4(1.0f, 0.97f, 0.85f, 1.0f);
  flash.colorOverLifetime.enabled = true;
  flash.colorOverLifetime.color = Fade(glm::vec3(1.0f), glm::vec3(1.0f, 0.8f, 0.4f), 1.0f, 0.3f);
  // The shockwave: a pale ring racing out flat from the blast and fading as it goes.
  Node& ringNode = scene.CreateNode("Shockwave", &root);
  ParticleSystem& ring = AddSystem(ringNode, 1, assets->ring, assets->shockwave, kRingSeed);
  Configure(ring, 0.2f, 1, {0.4f, 0.45f}, 0.0f, 5.0f * s, 0.0f, 0.0f, 9.0f);
  ring.main.startRotation = 0.0f;  // flat: the ring lies in the ground plane
  ring.main.angularSpeed = 0.0f;
  ring.shape.radius = 0.0f;
  ring.main.startColor = glm::vec4(1.0f, 0.93f, 0.8f, 1.0f);
  ring.colorOverLifetime.enabled = true;
  ring.colorOverLifetime.color = Fade(glm::vec3(1.0f), glm::vec3(0.8f), 0.7f, 0.1f);
  // The smoke column: dark puffs that keep rising from where the fireball was, long after it.
  Node& columnNode = scene.CreateNode("Column", &root);
  ParticleSystem& column = AddSystem(columnNode, 24, assets->puff, assets->smoke, kColumnSeed);
  Configure(column, 1.2f, look.smoke / 2, {2.6f, 3.6f}, {4.0f * s, 7.0f * s}, {4.0f * s, 7.0f * s}, -0.25f, 0.9f, 2.6f);
  column.emission.rateOverTime = 12.0f;
  column.shape.type = ParticleSystem::ShapeType::cone;
  column.shape.angle = 12.0f;
  column.shape.radius = 1.5f * s;
  column.main.startColor = glm::vec4(0.24f, 0.23f, 0.23f, 1.0f);
  column.colorOverLifetime.enabled = true;
  column.colorOverLifetime.color = Fade(glm::vec3(0.6f), glm::vec3(1.0f), 0.7f, 0.45f);
  BuildFireball(scene.CreateNode("Fireball", &root), assets, look);
  root.AddComponent<ParticleItem>();
}

}  // namespace

EffectTemplate EffectLibrary::Dust() {
  std::shared_ptr<Assets> assets = SharedAssets();
  return [assets](Node& root) {
    ParticleSystem& dust = AddSystem(root, 24, assets->puff, assets->dust);
    Configure(dust, 0.4f, 16, {1.6f, 2.8f}, {3.0f, 10.0f}, {5.0f, 10.0f}, -0.04f, 1.4f, 2.6f);
    dust.shape.type = ParticleSystem::ShapeType::hemisphere;
    dust.shape.radius = 7.0f;
    dust.shape.randomizeDirection = 0.3f;
    dust.main.startColor = glm::vec4(0.78f, 0.72f, 0.62f, 1.0f);
    dust.colorOverLifetime.enabled = true;
    dust.colorOverLifetime.color = Fade(glm::vec3(1.0f), glm::vec3(0.9f), 0.8f, 0.25f);
    root.AddComponent<ParticleItem>();
  };
}

EffectTemplate EffectLibrary::RubbleDust() {
  std::shared_ptr<Assets> assets = SharedAssets();
  return [assets](Node& root) {
    // A cell of one unit: the copy is scaled by the cell it takes away, which shrinks inside it.
    ParticleSystem& dust = AddSystem(root, 8, assets->puff, assets->dust);
    Configure(dust, 0.3f, 6, {0.7f, 1.3f}, {0.4f, 1.2f}, {0.7f, 1.1f}, -0.03f, 1.2f, 1.8f);
    dust.shape.type = ParticleSystem::ShapeType::sphere;
    dust.shape.radius = 0.4f;
    dust.main.startColor = glm::vec4(0.74f, 0.69f, 0.61f, 1.0f);
    dust.colorOverLifetime.enabled = true;
    dust.colorOverLifetime.color = Fade(glm::vec3(1.0f), glm::vec3(0.92f), 0.7f, 0.2f);
    root.AddComponent<ParticleItem>();
  };
}

EffectTemplate EffectLibrary::GasExplosion() {
  std::shared_ptr<Assets> assets = SharedAssets();
  return [assets](Node& root) { BuildBoom(root, assets, kGasLook); };
}

EffectTemplate EffectLibrary::Boom(int id) {
  std::shared_ptr<Assets> assets = SharedAssets();
  const BoomLook look = kBooms[static_cast<size_t>(std::clamp(id, 0, kBoomEffects - 1))];
  return [assets, look](Node& root) { BuildBoom(root, assets, look); };
}

EffectTemplate EffectLibrary::Fragments() {
  std::shared_ptr<Assets> assets = SharedAssets();
  return [assets](Node& root) {
    // Chips of the cell, its shape and material set on each play; they tumble down and shrink away.
    ParticleSystem& chips = AddSystem(root, 12, assets->chip, assets->chips);
    Configure(chips, 0.2f, 7, {1.0f, 1.8f}, {4.0f, 12.0f}, {1.0f, 2.0f}, 2.2f, 0.3f, 0.15f);
    chips.shape.type = ParticleSystem::ShapeType::mesh;
    chips.shape.randomizeDirection = 0.4f;
    chips.main.angularSpeed = MinMaxValue(-400.0f, 400.0f);
    root.AddComponent<ParticleItem>();
  };
}

EffectTemplate EffectLibrary::Trail() {
  std::shared_ptr<Assets> assets = SharedAssets();
  return [assets](Node& root) {
    ParticleSystem& sparks = AddSystem(root, 48, assets->spark, assets->sparks);
    Configure(sparks, 1.0f, 0, {0.25f, 0.5f}, {2.0f, 6.0f}, {0.4f, 0.8f}, 0.5f, 1.0f, 0.2f);
    sparks.main.loop = true;
    sparks.emission.rateOverTime = 40.0f;
    sparks.shape.radius = 0.3f;
    sparks.main.startColor = glm::vec4(1.0f, 0.75f, 0.3f, 1.0f);
    Node& smokeNode = root.scene().CreateNode("Smoke", &root);
    ParticleSystem& smoke = AddSystem(smokeNode, 32, assets->puff, assets->smoke);
    Configure(smoke, 1.0f, 0, {0.6f, 1.0f}, {0.5f, 1.5f}, {0.8f, 1.4f}, -0.05f, 1.0f, 2.5f);
    smoke.main.loop = true;
    smoke.emission.rateOverTime = 24.0f;
    smoke.shape.radius = 0.3f;
    smoke.main.startColor = glm::vec4(0.55f, 0.55f, 0.55f, 1.0f);
    smoke.colorOverLifetime.enabled = true;
    smoke.colorOverLifetime.color = Fade(glm::vec3(1.0f), glm::vec3(0.8f), 0.6f, 0.2f);
    if (root.GetComponent<ParticleItem>() == nullptr) root.AddComponent<ParticleItem>();
  };
}

void EffectLibrary::Fill(ParticleManager& manager) {
  manager.objs = {Dust(), GasExplosion(), RubbleDust()};
  // The budget may take a few dozen cells in one step of a big collapse: each gets its own puff.
  manager.objCounts = {0, 0, kRubbleDustCopies};
  manager.objs_boom.clear();
  for (int id = 0; id < kBoomEffects; ++id) manager.objs_boom.push_back(Boom(id));
  manager.objs_break = Fragments();
  // A flash reaches about twice as far as the blast that makes it.
  constexpr float kFlashReach = 45.0f;
  manager.boomFlashReach.clear();
  for (const BoomLook& look : kBooms) manager.boomFlashReach.push_back(kFlashReach * look.scale);
  manager.gasFlashReach = kFlashReach * kGasLook.scale;
}

}  // namespace td
