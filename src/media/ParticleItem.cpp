/*
 * Wraps one particle system, its renderer and its modules behind calls that tolerate a node
 * lacking either. Prepare caches the pointers that the other methods use, so it has to run before
 * them, and again if the node's particle parts change. Callers set pose, shape and look first and
 * call Play last, because Play emits the bursts due at time 0.
 */
#include "media/ParticleItem.h"

#include <glm/geometric.hpp>

#include "platform/particles/ParticleRenderer.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"
#include "platform/scene/Node.h"

namespace td {
namespace {

constexpr float kShapeSizeMin = 1.0f / 8.0f;  // of the length of the mesh bounds' size vector
constexpr float kShapeSizeMax = 1.0f / 2.0f;
constexpr const char* kEmission = "_Emission";

}  // namespace

void ParticleItem::Awake() { Prepare(); }

// May run more than once: the component pointers are looked up afresh each time, while the module
// pointers point into the particle system and are good only as long as it lives.
void ParticleItem::Prepare() {
  thisTransform = &node();
  prt = node().GetComponent<ParticleSystem>();
  prt_rend = node().GetComponent<ParticleRenderer>();
  if (prt != nullptr) {
    shape = &prt->shape;
    emission = &prt->emission;
    gradient = &prt->colorOverLifetime;
    prt_main = &prt->main;
    prt->RefreshChildren();
  }
  // Kept across repeated calls, so a renderer already drawing with it stays connected.
  if (ownMaterial_ == nullptr) ownMaterial_ = std::make_shared<Material>(glm::vec4(1.0f), "particle copy");
}

void ParticleItem::Position(const glm::vec3& position) { thisTransform->SetPosition(position); }

void ParticleItem::Rotation(const glm::quat& rotation) { thisTransform->SetRotation(rotation); }

void ParticleItem::Scale(float scale) { thisTransform->SetLocalScale(glm::vec3(scale)); }

void ParticleItem::SetGradient(const Gradient& grd) {
  if (gradient == nullptr) return;
  gradient->enabled = true;
  gradient->color = grd;
}

void ParticleItem::SetShape(const Mesh* mesh) {
  if (prt == nullptr) return;
  prt->SetShapeMesh(mesh);
  if (mesh == nullptr) return;
  // A unit cube has a size vector of length 1.73, so its particles start between about 0.22 and
  // 0.87. A null mesh returns above and leaves the previous sizes.
  const float length = glm::length(mesh->bounds().size());
  prt_main->startSize = MinMaxValue(length * kShapeSizeMin, length * kShapeSizeMax);
}

void ParticleItem::SetSkinnedMesh(const Mesh* mesh) {
  if (prt != nullptr) prt->SetShapeMesh(mesh, true);
}

void ParticleItem::SetMesh(std::shared_ptr<const Mesh> mesh) {
  if (prt_rend != nullptr) prt_rend->SetMesh(std::move(mesh));
}

void ParticleItem::SetMaterial(std::shared_ptr<Material> mat) {
  if (prt_rend != nullptr) prt_rend->SetMaterial(std::move(mat));
}

// Rewrites the copy's own material in place. The renderer is handed it only when it holds another
// one, so repeated calls just update values.
void ParticleItem::SetMaterial(const Material& mat) {
  if (prt_rend == nullptr || ownMaterial_ == nullptr) return;
  ownMaterial_->color = mat.color;
  ownMaterial_->mainTexture = mat.mainTexture;
  ownMaterial_->SetFloat(kEmission, mat.GetFloat(kEmission));
  if (prt_rend->material() != ownMaterial_.get()) prt_rend->SetMaterial(ownMaterial_);
}

void ParticleItem::Play() {
  // Counted even when there is no system to restart.
  ++playCount;
  if (prt == nullptr) return;
  prt->Stop(true, ParticleSystem::StopBehavior::stopEmittingAndClear);
  prt->Play(true);
}

void ParticleItem::Play(int count) {
  // Has to precede Play, which emits this burst. The count stays set for later plays without one.
  if (emission != nullptr) emission->SetBurst(0, ParticleSystem::Burst{0.0f, count});
  Play();
}

void ParticleItem::Stop(bool clear) {
  ++stopCount;
  if (prt == nullptr) return;
  prt->Stop(true,
            clear ? ParticleSystem::StopBehavior::stopEmittingAndClear : ParticleSystem::StopBehavior::stopEmitting);
}

}  // namespace td
