/*
 * Assembles a chest as a small node tree and returns its Chest component. The root holds the
 * component and the tap collider, with the body, the lid and the spark emitter as children. The
 * renderers, the lid node and the particle system are handed over as plain pointers, so the chest
 * relies on its child nodes staying alive. The skins manager must exist before Build is called, as
 * it supplies the model.
 */
#include "rewards/ChestModel.h"

#include <glm/geometric.hpp>
#include <glm/vec2.hpp>
#include <memory>
#include <vector>

#include "core/SkinsManager.h"
#include "platform/particles/ParticleRenderer.h"
#include "platform/particles/ParticleSystem.h"
#include "platform/physics/BoxCollider.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"
#include "platform/render/MeshRenderer.h"
#include "platform/scene/Node.h"
#include "platform/scene/Scene.h"
#include "platform/system/Assert.h"
#include "rewards/Chest.h"

namespace td::chest_model {
namespace {

/// A spark: a small cube of one colour.
std::shared_ptr<Mesh> SparkMesh() {
  auto mesh = std::make_shared<Mesh>();
  mesh->name = "chest_spark";
  std::vector<glm::vec3> positions, normals;
  std::vector<uint32_t> indices;
  // Six faces with four vertices of their own, 24 in all with 36 indices. Sharing corners would
  // blend the normals and lose the flat sides.
  for (int axis = 0; axis < 3; ++axis) {
    for (float side : {-1.0f, 1.0f}) {
      glm::vec3 n(0.0f);
      n[axis] = side;
      const glm::vec3 u = axis == 0 ? glm::vec3(0, 1, 0) : glm::vec3(1, 0, 0);
      // This order makes u, v and n right-handed, so the corners run counter-clockwise seen from
      // outside on all six faces.
      const glm::vec3 v = glm::cross(n, u);
      const auto first = static_cast<uint32_t>(positions.size());
      for (const glm::vec2 c : {glm::vec2(-1, -1), glm::vec2(1, -1), glm::vec2(1, 1), glm::vec2(-1, 1)}) {
        positions.push_back(0.5f * (n + c.x * u + c.y * v));
        normals.push_back(n);
      }
      for (uint32_t k : {0u, 1u, 2u, 0u, 2u, 3u}) indices.push_back(first + k);
    }
  }
  // The colours come first because they need the vertex count, and positions is moved away on the
  // next line.
  mesh->SetColors(std::vector<Color32>(positions.size(), Color32{255, 255, 255, 255}));
  mesh->SetVertices(std::move(positions));
  mesh->SetNormals(std::move(normals));
  mesh->SetIndices(std::move(indices));
  return mesh;
}

}  // namespace

Chest& Build(Scene& scene, Node& parent, const char* name, int layer) {
  const SkinsManager* skins = SkinsManager::Instance;
  TD_ASSERT(skins != nullptr);
  const SkinsManager::ChestModel& model = skins->chest_model;
  Node& root = scene.CreateNode(name, &parent);
  root.SetLayer(layer);
  Chest& chest = root.AddComponent<Chest>();
  Node& bodyNode = scene.CreateNode("Body", &root);
  bodyNode.SetLayer(layer);
  chest.rend_body = &bodyNode.AddComponent<MeshRenderer>(model.body, nullptr);
  Node& lid = scene.CreateNode("Lid", &root);
  lid.SetLayer(layer);
  chest.rend_lid = &lid.AddComponent<MeshRenderer>(model.lid, nullptr);
  chest.lid = &lid;
  // The renderers were created without a material, and the chest's three pointers are set before
  // it takes the model.
  chest.TakeModel(model);
  // The box is centred at half its height, so it stands on the root's origin: a height of 2 puts
  // the centre at 1.
  root.AddComponent<BoxCollider>(model.size, glm::vec3(0.0f, 0.5f * model.size.y, 0.0f));

  // The sparks of the opening: a golden burst out of the box.
  Node& sparks = scene.CreateNode("Sparks", &root);
  sparks.SetLayer(layer);
  sparks.SetLocalPosition(glm::vec3(0.0f, model.hinge.y, 0.0f));
  // Built on the first call and shared by all chests, while the material is new for each chest.
  static const std::shared_ptr<Mesh> spark = SparkMesh();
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
  // One burst at time zero releases kSparks particles, the same number the system was created
  // with.
  burst.emission.SetBurst(0, {0.0f, Chest::kSparks});
  chest.prt_open = &burst;
  return chest;
}

}  // namespace td::chest_model
