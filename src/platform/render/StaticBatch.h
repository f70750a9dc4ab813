// StaticBatch: static meshes of one material merged into one mesh in world space, so a
// scenery of many pieces draws in a few calls. Each member keeps its index range and bounds,
// so a disabled or culled member is left out by drawing the runs around it.
#pragma once

#include <memory>
#include <vector>

#include "platform/render/Bounds.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"

namespace td {

class MeshRenderer;

class StaticBatch {
 public:
  /// Most vertices in one batch: keeps each batch's culling useful and its buffers modest.
  static constexpr int kMaxVertices = 65536;

  struct Member {
    MeshRenderer* renderer = nullptr;  ///< nullptr once the renderer is gone
    uint32_t firstIndex = 0;
    uint32_t indexCount = 0;
    Bounds bounds;  ///< world bounds when merged
  };

  StaticBatch(std::shared_ptr<Material> material, bool castShadows);
  ~StaticBatch();

  /// Merges sub-mesh SUBMESH of RENDERER's mesh as its node places it now. False when the
  /// batch has no room left (the caller starts a new batch).
  bool TryAdd(MeshRenderer& renderer, int subMesh);
  /// Takes RENDERER out (its part is no longer drawn).
  void Drop(const MeshRenderer& renderer);

  const Mesh& mesh() const { return mesh_; }
  const Material* material() const { return material_.get(); }
  bool castShadows() const { return castShadows_; }
  const std::vector<Member>& members() const { return members_; }
  int liveMembers() const { return liveMembers_; }

 private:
  Mesh mesh_;
  std::shared_ptr<Material> material_;
  bool castShadows_;
  std::vector<Member> members_;
  int liveMembers_ = 0;
};

}  // namespace td
