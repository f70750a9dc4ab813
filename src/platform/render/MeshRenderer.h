// MeshRenderer: draws a mesh at its node with one shared material a sub-mesh. It is drawn
// while it is enabled and its node active; both back ends keep the same state, so headless
// runs see the same enabled flags, materials and bounds.
#pragma once

#include <memory>
#include <vector>

#include "platform/render/Bounds.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"
#include "platform/scene/Component.h"

namespace td {

class RenderSystem;
class StaticBatch;

class MeshRenderer : public Component {
 public:
  MeshRenderer() = default;
  MeshRenderer(std::shared_ptr<Mesh> mesh, std::shared_ptr<Material> material);
  ~MeshRenderer() override;

  const std::shared_ptr<Mesh>& mesh() const { return mesh_; }
  void SetMesh(std::shared_ptr<Mesh> mesh) { mesh_ = std::move(mesh); }

  /// One material a sub-mesh; sub-meshes past the list use its last entry.
  const std::vector<std::shared_ptr<Material>>& sharedMaterials() const { return materials_; }
  void SetSharedMaterials(std::vector<std::shared_ptr<Material>> materials) { materials_ = std::move(materials); }
  /// The first material (nullptr when none).
  Material* sharedMaterial() const { return materials_.empty() ? nullptr : materials_.front().get(); }
  void SetSharedMaterial(std::shared_ptr<Material> material);
  /// The material sub-mesh INDEX draws with (nullptr when none).
  Material* MaterialFor(int subMesh) const {
    if (materials_.empty()) return nullptr;
    const size_t index = subMesh < 0 ? 0 : static_cast<size_t>(subMesh);
    return materials_[index < materials_.size() ? index : materials_.size() - 1].get();
  }

  bool castShadows = true;

  /// The world-space box around the mesh as the node places it (empty at the node when no mesh).
  const Bounds& bounds() const;
  /// Merged into a static batch: drawn with it; enabling and disabling still show.
  bool isPartOfStaticBatch() const { return batchCount_ > 0; }

  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

 private:
  friend class StaticBatch;
  friend class RenderSystem;

  std::shared_ptr<Mesh> mesh_;
  std::vector<std::shared_ptr<Material>> materials_;
  RenderSystem* system_ = nullptr;
  int registryIndex_ = -1;  ///< slot in the render system's list while drawn
  int batchCount_ = 0;      ///< static batches holding a part of this renderer
  mutable Bounds bounds_;
  mutable uint32_t boundsPoseVersion_ = 0;
  mutable uint32_t boundsMeshVersion_ = 0;
  mutable const Mesh* boundsMesh_ = nullptr;
  mutable bool boundsValid_ = false;
};

}  // namespace td
