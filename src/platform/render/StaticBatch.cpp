/*
 * Copies sub-meshes into one world-space mesh and records which run of its indices belongs to
 * which renderer. TryAdd raises a renderer's batchCount_ for each member it makes; Drop and the
 * destructor lower it again. Dropping clears only the member's pointer, so the merged geometry and
 * the other members' ranges stay valid.
 */
#include "platform/render/StaticBatch.h"

#include <algorithm>

#include "platform/render/MeshRenderer.h"
#include "platform/scene/Node.h"

namespace td {

StaticBatch::StaticBatch(std::shared_ptr<Material> material, bool castShadows)
    : material_(std::move(material)), castShadows_(castShadows) {
  mesh_.name = "static batch";
}

StaticBatch::~StaticBatch() {
  for (Member& member : members_) {
    if (member.renderer != nullptr) --member.renderer->batchCount_;
  }
}

bool StaticBatch::TryAdd(MeshRenderer& renderer, int subMesh) {
  const Mesh& source = *renderer.mesh();
  // An empty batch takes a mesh of any size; otherwise one above kMaxVertices would be refused by
  // every new batch.
  if (mesh_.vertexCount() > 0 && mesh_.vertexCount() + source.vertexCount() > kMaxVertices) return false;
  const SubMesh range = source.subMeshes()[static_cast<size_t>(subMesh)];
  // Only the sub-mesh's triangles join, but with all of its mesh's vertices: simpler than
  // remapping, and scenery meshes are small.
  Mesh part;
  part.SetVertices(source.vertices());
  part.SetNormals(source.normals());
  part.SetColors(source.colors());
  part.SetUvs(source.uvs());
  part.SetIndices(std::vector<uint32_t>(source.indices().begin() + range.firstIndex,
                                        source.indices().begin() + range.firstIndex + range.indexCount));
  Member member;
  member.renderer = &renderer;
  // Read before Append, while the index count is still the offset at which this part will start.
  member.firstIndex = static_cast<uint32_t>(mesh_.indices().size());
  member.indexCount = range.indexCount;
  member.bounds = renderer.bounds();
  mesh_.Append(part, renderer.node().localToWorld());
  members_.push_back(member);
  ++liveMembers_;
  ++renderer.batchCount_;
  return true;
}

void StaticBatch::Drop(const MeshRenderer& renderer) {
  for (Member& member : members_) {
    // No early exit: a renderer has one member for each sub-mesh it merged here.
    if (member.renderer != &renderer) continue;
    member.renderer = nullptr;
    --liveMembers_;
    --const_cast<MeshRenderer&>(renderer).batchCount_;
  }
}

}  // namespace td
