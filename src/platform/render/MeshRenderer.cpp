/*
 * Lists a renderer with the render system while it is enabled and works out its world-space box on
 * demand. Disabling keeps the system pointer for the next enable; OnDestroy clears it, so the
 * destructor then has nothing left to do.
 */
#include "platform/render/MeshRenderer.h"

#include "platform/render/RenderSystem.h"
#include "platform/scene/Node.h"
#include "platform/scene/Scene.h"

namespace td {

MeshRenderer::MeshRenderer(std::shared_ptr<Mesh> mesh, std::shared_ptr<Material> material) : mesh_(std::move(mesh)) {
  if (material) materials_.push_back(std::move(material));
}

MeshRenderer::~MeshRenderer() {
  // A renderer removed without OnDestroy (a scene torn down early) must not stay listed.
  if (system_ != nullptr) system_->Forget(*this);
}

void MeshRenderer::SetSharedMaterial(std::shared_ptr<Material> material) {
  if (materials_.empty()) {
    materials_.push_back(std::move(material));
  } else {
    // Only the first entry changes; materials of later sub-meshes stay.
    materials_.front() = std::move(material);
  }
}

// The box is rebuilt only when the node's pose version, the mesh pointer or the mesh's version
// differs from the stored ones, so SetMesh needs no reset of its own. The reference shows the
// cache, which a later call may overwrite.
const Bounds& MeshRenderer::bounds() const {
  const Node& owner = node();
  const uint32_t meshVersion = mesh_ ? mesh_->version() : 0;
  if (!boundsValid_ || boundsPoseVersion_ != owner.poseVersion() || boundsMesh_ != mesh_.get() ||
      boundsMeshVersion_ != meshVersion) {
    bounds_ = mesh_ ? mesh_->bounds().Transformed(owner.localToWorld()) : Bounds{owner.position(), glm::vec3(0.0f)};
    boundsPoseVersion_ = owner.poseVersion();
    boundsMesh_ = mesh_.get();
    boundsMeshVersion_ = meshVersion;
    boundsValid_ = true;
  }
  return bounds_;
}

void MeshRenderer::OnEnable() {
  if (system_ == nullptr) system_ = node().scene().GetSystem<RenderSystem>();
  if (system_ != nullptr) system_->Add(*this);
}

void MeshRenderer::OnDisable() {
  if (system_ != nullptr) system_->Remove(*this);
}

void MeshRenderer::OnDestroy() {
  if (system_ != nullptr) system_->Forget(*this);
  system_ = nullptr;
}

}  // namespace td
