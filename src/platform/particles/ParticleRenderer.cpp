#include "platform/particles/ParticleRenderer.h"

#include <algorithm>
#include <cmath>
#include <glm/geometric.hpp>
#include <glm/gtc/quaternion.hpp>
#include <glm/mat3x3.hpp>
#include <glm/matrix.hpp>

#include "platform/particles/ParticleSystem.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/RenderSystem.h"
#include "platform/scene/Node.h"
#include "platform/scene/Scene.h"

namespace td {
namespace {

/// How far a node's axes may be from equal length and square (relative to their squared
/// length) and still count as a rotation with uniform scale.
constexpr float kSimilarityTolerance = 1e-4f;

/// The scale S when LINEAR is a rotation (or mirror) times S on every axis, else 0.
float UniformScale(const glm::mat3& linear) {
  const float xx = glm::dot(linear[0], linear[0]);
  const float tolerance = kSimilarityTolerance * xx;
  const bool similar = xx > 0.0f && std::abs(glm::dot(linear[1], linear[1]) - xx) <= tolerance &&
                       std::abs(glm::dot(linear[2], linear[2]) - xx) <= tolerance &&
                       std::abs(glm::dot(linear[0], linear[1])) <= tolerance &&
                       std::abs(glm::dot(linear[0], linear[2])) <= tolerance &&
                       std::abs(glm::dot(linear[1], linear[2])) <= tolerance;
  return similar ? std::sqrt(xx) : 0.0f;
}

}  // namespace

ParticleRenderer::ParticleRenderer(std::shared_ptr<const Mesh> mesh, std::shared_ptr<Material> material)
    : particleMesh_(std::move(mesh)), material_(std::move(material)) {}

void ParticleRenderer::Awake() { Prepare(); }

void ParticleRenderer::Prepare() {
  if (prepared_) return;
  prepared_ = true;
  system_ = node().GetComponent<ParticleSystem>();
  if (system_ != nullptr) system_->renderer_ = this;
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
  // The shape, read once: an invalid mesh (indices past its vertices) is not drawn at all.
  shapeVertices_.clear();
  shapeNormals_.clear();
  shapeColors_.clear();
  shapeUvs_.clear();
  shapeIndices_.clear();
  shapeOneColor_ = true;
  if (particleMesh_ != nullptr && particleMesh_->valid() && !particleMesh_->indices().empty()) {
    const Mesh& shape = *particleMesh_;
    const auto& sn = shape.normals();
    const auto& sc = shape.colors();
    const auto& su = shape.uvs();
    const size_t count = shape.vertices().size();
    shapeVertices_ = shape.vertices();
    shapeIndices_ = shape.indices();
    shapeNormals_.reserve(count);
    shapeColors_.reserve(count);
    shapeUvs_.reserve(count);
    for (size_t v = 0; v < count; ++v) {
      const glm::vec3 normal = v < sn.size() ? sn[v] : glm::vec3(0.0f, 1.0f, 0.0f);
      const float length = glm::length(normal);
      shapeNormals_.push_back(length > 0.0f ? normal / length : glm::vec3(0.0f, 1.0f, 0.0f));
      shapeColors_.push_back(v < sc.size() ? ToColor(sc[v]) : glm::vec4(1.0f));
      shapeUvs_.push_back(v < su.size() ? su[v] : glm::vec2(0.0f));
      shapeOneColor_ = shapeOneColor_ && shapeColors_.back() == shapeColors_.front();
    }
  }

  const int particles = system_ != nullptr ? system_->maxParticles() : 0;
  const size_t n = static_cast<size_t>(particles);
  const size_t vertices = shapeVertices_.size();
  const size_t indices = shapeIndices_.size();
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
  // A feed resting for want of a shape has particles to show now.
  if (system_ != nullptr && system_->particleCount() > 0) Wake();
}

void ParticleRenderer::OnEnable() {
  if (renderer_ != nullptr) renderer_->SetEnabled(true);
  if (renderSystem_ == nullptr) renderSystem_ = scene().GetSystem<RenderSystem>();
  JoinRender(renderSystem_);
}

void ParticleRenderer::OnDisable() {
  if (renderer_ != nullptr) renderer_->SetEnabled(false);
  LeaveRender();
}

void ParticleRenderer::OnDestroy() {
  if (system_ != nullptr && system_->renderer_ == this) system_->renderer_ = nullptr;
}

void ParticleRenderer::Wake() {
  if (!isActiveAndEnabled()) return;
  if (renderer_ != nullptr) renderer_->SetEnabled(true);
  JoinRender(renderSystem_);
}

bool ParticleRenderer::BeforeDraw() {
  Rebuild();
  if (!wasEmpty_) return true;
  // Resting: with its renderer off too, the cameras do not look at an empty mesh each frame.
  if (renderer_ != nullptr) renderer_->SetEnabled(false);
  return false;
}

void ParticleRenderer::Rebuild() {
  Prepare();
  const int live =
      system_ != nullptr && !shapeVertices_.empty() ? std::min(system_->particleCount(), reservedParticles_) : 0;
  drawn_ = live;
  if (live == 0 && wasEmpty_) return;  // nothing was drawn and nothing is: leave the mesh alone
  wasEmpty_ = live == 0;
  const size_t shapeCount = shapeVertices_.size();
  const size_t shapeIndexCount = shapeIndices_.size();
  const size_t count = static_cast<size_t>(live) * shapeCount;
  // Within the reserved capacity: resizing only moves the ends.
  vertices_.resize(count);
  normals_.resize(count);
  colors_.resize(count);
  uvs_.resize(count);
  indices_.resize(static_cast<size_t>(live) * shapeIndexCount);
  if (live > 0) {
    // Particles live in world space; the merged mesh is drawn at the node, so it is built in
    // the node's space. Positions go through the inverse of the node's matrix; normals through
    // its transpose (the inverse transpose of that inverse), which is the inverse rotation
    // times the scale when the node is scaled alike on every axis: divided by the scale it
    // keeps them unit length with no normalising per vertex.
    const glm::mat3 linear(node().localToWorld());
    const glm::mat4 toLocalPose = node().worldToLocal();  // kept by the node between moves
    const glm::mat3 toLocal(toLocalPose);
    const glm::vec3 toLocalOffset(toLocalPose[3]);
    glm::mat3 normalToLocal = glm::transpose(linear);
    const float scale = UniformScale(linear);
    const bool renormalize = scale <= 0.0f;
    if (!renormalize) normalToLocal *= 1.0f / scale;

    const glm::vec3* shapeVertices = shapeVertices_.data();
    const glm::vec3* shapeNormals = shapeNormals_.data();
    const glm::vec4* shapeColors = shapeColors_.data();
    const glm::vec2* shapeUvs = shapeUvs_.data();
    const uint32_t* shapeIndices = shapeIndices_.data();
    const Particle* particles = system_->particles();
    for (int i = 0; i < live; ++i) {
      const Particle& p = particles[i];
      // One matrix a particle for its turn and size, rather than a quaternion product a vertex.
      const glm::mat3 turn = glm::mat3_cast(glm::angleAxis(p.angle, p.axis));
      const glm::mat3 place = toLocal * turn * system_->SizeOf(p);
      const glm::mat3 orient = normalToLocal * turn;
      const glm::vec3 centre = toLocal * p.position + toLocalOffset;
      const glm::vec4 tint = glm::clamp(system_->ColorOf(p), 0.0f, 1.0f);
      const size_t first = static_cast<size_t>(i) * shapeCount;
      glm::vec3* positions = vertices_.data() + first;
      glm::vec3* normals = normals_.data() + first;
      Color32* colors = colors_.data() + first;
      for (size_t v = 0; v < shapeCount; ++v) positions[v] = centre + place * shapeVertices[v];
      if (renormalize) {
        for (size_t v = 0; v < shapeCount; ++v) normals[v] = glm::normalize(orient * shapeNormals[v]);
      } else {
        for (size_t v = 0; v < shapeCount; ++v) normals[v] = orient * shapeNormals[v];
      }
      if (shapeOneColor_) {
        std::fill(colors, colors + shapeCount, ToColor32(shapeColors[0] * tint));
      } else {
        for (size_t v = 0; v < shapeCount; ++v) colors[v] = ToColor32(shapeColors[v] * tint);
      }
      std::copy(shapeUvs, shapeUvs + shapeCount, uvs_.data() + first);
      const uint32_t base = static_cast<uint32_t>(first);
      uint32_t* indices = indices_.data() + static_cast<size_t>(i) * shapeIndexCount;
      for (size_t k = 0; k < shapeIndexCount; ++k) indices[k] = base + shapeIndices[k];
    }
  }
  batch_->SwapArrays(vertices_, normals_, colors_, uvs_, indices_);
}

}  // namespace td
