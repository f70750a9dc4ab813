#include "platform/particles/ParticleRenderer.h"

#include <algorithm>
#include <glm/gtc/quaternion.hpp>
#include <glm/mat3x3.hpp>
#include <glm/matrix.hpp>

#include "platform/particles/ParticleSystem.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"
#include "platform/render/MeshRenderer.h"
#include "platform/scene/Node.h"

namespace td {

ParticleRenderer::ParticleRenderer(std::shared_ptr<const Mesh> mesh, std::shared_ptr<Material> material)
    : particleMesh_(std::move(mesh)), material_(std::move(material)) {}

void ParticleRenderer::Awake() { Prepare(); }

void ParticleRenderer::Prepare() {
  if (prepared_) return;
  prepared_ = true;
  system_ = node().GetComponent<ParticleSystem>();
  renderer_ = node().GetComponent<MeshRenderer>();
  if (renderer_ == nullptr) renderer_ = &node().AddComponent<MeshRenderer>();
  renderer_->SetMesh(batch_);
  renderer_->castShadows = castShadows;
  if (material_ != nullptr) renderer_->SetSharedMaterial(material_);
  Reserve();
}

void ParticleRenderer::SetMesh(std::shared_ptr<const Mesh> mesh) {
  particleMesh_ = std::move(mesh);
  if (prepared_) Reserve();
}

void ParticleRenderer::SetMaterial(std::shared_ptr<Material> material) {
  material_ = std::move(material);
  if (renderer_ != nullptr) renderer_->SetSharedMaterial(material_);
}

Material* ParticleRenderer::material() const { return material_.get(); }

void ParticleRenderer::Reserve() {
  const int particles = system_ != nullptr ? system_->maxParticles() : 0;
  const size_t vertices = particleMesh_ != nullptr ? particleMesh_->vertices().size() : 0;
  const size_t indices = particleMesh_ != nullptr ? particleMesh_->indices().size() : 0;
  const size_t n = static_cast<size_t>(particles);
  // Both sets of arrays (the mesh's and ours) get the full size, as they trade places every frame.
  for (int pass = 0; pass < 2; ++pass) {
    vertices_.clear();
    normals_.clear();
    colors_.clear();
    uvs_.clear();
    indices_.clear();
    vertices_.reserve(n * vertices);
    normals_.reserve(n * vertices);
    colors_.reserve(n * vertices);
    uvs_.reserve(n * vertices);
    indices_.reserve(n * indices);
    batch_->SwapArrays(vertices_, normals_, colors_, uvs_, indices_);
  }
  reservedParticles_ = particles;
  wasEmpty_ = true;
}

void ParticleRenderer::OnEnable() {
  if (renderer_ != nullptr) renderer_->SetEnabled(true);
}

void ParticleRenderer::OnDisable() {
  if (renderer_ != nullptr) renderer_->SetEnabled(false);
}

void ParticleRenderer::LateUpdate() { Rebuild(); }

void ParticleRenderer::Rebuild() {
  Prepare();
  const int live =
      system_ != nullptr && particleMesh_ != nullptr ? std::min(system_->particleCount(), reservedParticles_) : 0;
  drawn_ = live;
  if (live == 0 && wasEmpty_) return;  // nothing was drawn and nothing is: leave the mesh alone
  wasEmpty_ = live == 0;
  vertices_.clear();
  normals_.clear();
  colors_.clear();
  uvs_.clear();
  indices_.clear();
  if (live > 0) {
    const Mesh& shape = *particleMesh_;
    const auto& sv = shape.vertices();
    const auto& sn = shape.normals();
    const auto& sc = shape.colors();
    const auto& su = shape.uvs();
    const auto& si = shape.indices();
    // Particles live in world space; the merged mesh is drawn at the node, so it is built in
    // the node's space.
    const glm::mat4 toLocal = glm::inverse(node().localToWorld());
    const glm::mat3 toLocalRotation(toLocal);
    const Particle* particles = system_->particles();
    for (int i = 0; i < live; ++i) {
      const Particle& p = particles[i];
      const glm::quat turn = glm::angleAxis(p.angle, p.axis);
      const float size = system_->SizeOf(p);
      const glm::vec3 centre = glm::vec3(toLocal * glm::vec4(p.position, 1.0f));
      const glm::vec4 tint = glm::clamp(system_->ColorOf(p), 0.0f, 1.0f);
      const uint32_t base = static_cast<uint32_t>(vertices_.size());
      for (size_t v = 0; v < sv.size(); ++v) {
        vertices_.push_back(centre + toLocalRotation * (turn * (sv[v] * size)));
        const glm::vec3 normal = v < sn.size() ? sn[v] : glm::vec3(0.0f, 1.0f, 0.0f);
        normals_.push_back(glm::normalize(toLocalRotation * (turn * normal)));
        const glm::vec4 own = v < sc.size() ? ToColor(sc[v]) : glm::vec4(1.0f);
        colors_.push_back(ToColor32(own * tint));
        uvs_.push_back(v < su.size() ? su[v] : glm::vec2(0.0f));
      }
      for (uint32_t index : si) indices_.push_back(base + index);
    }
  }
  batch_->SwapArrays(vertices_, normals_, colors_, uvs_, indices_);
}

}  // namespace td
