// Mesh: triangles with per-vertex positions, normals, colours and texture coordinates, all
// readable on the CPU (breakable pieces and particle emitters read them), with bounds and
// sub-meshes (one material each). Changing any array re-uploads the mesh before its next draw.
#pragma once

#include <cstdint>
#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <string>
#include <vector>

#include "platform/render/Bounds.h"
#include "platform/render/GpuResource.h"
#include "platform/render/Image.h"

namespace td {

struct SubMesh {
  uint32_t firstIndex = 0;
  uint32_t indexCount = 0;
};

class Mesh {
 public:
  std::string name;

  const std::vector<glm::vec3>& vertices() const { return vertices_; }
  /// Unit normals, one a vertex; empty or short arrays are drawn as facing up.
  const std::vector<glm::vec3>& normals() const { return normals_; }
  /// Per-vertex colours; empty or short arrays are drawn white.
  const std::vector<Color32>& colors() const { return colors_; }
  const std::vector<glm::vec2>& uvs() const { return uvs_; }
  /// Three indices a triangle.
  const std::vector<uint32_t>& indices() const { return indices_; }
  const std::vector<SubMesh>& subMeshes() const { return subMeshes_; }

  /// Sets the positions and recomputes the bounds.
  void SetVertices(std::vector<glm::vec3> vertices);
  void SetNormals(std::vector<glm::vec3> normals);
  void SetColors(std::vector<Color32> colors);
  void SetUvs(std::vector<glm::vec2> uvs);
  /// Sets the triangles as one sub-mesh. Indices at or past the vertex count make the mesh
  /// invalid (it is not drawn; see valid()).
  void SetIndices(std::vector<uint32_t> indices);
  /// Splits the indices into ranges; a range past the end is cut to the end.
  void SetSubMeshes(std::vector<SubMesh> subMeshes);
  void Clear();
  /// Meshes rebuilt every frame (particles): swaps the caller's arrays with the mesh's, so
  /// both keep their storage and nothing allocates once the capacities suffice. The mesh
  /// becomes one sub-mesh over all INDICES; bounds, validity and version follow as with the
  /// setters, and the caller gets the previous arrays back to refill.
  void SwapArrays(std::vector<glm::vec3>& vertices, std::vector<glm::vec3>& normals, std::vector<Color32>& colors,
                  std::vector<glm::vec2>& uvs, std::vector<uint32_t>& indices);

  /// Smooth normals from the triangles (area-weighted). Flat-shaded meshes keep their own:
  /// their faces do not share vertices.
  void RecalculateNormals();
  void RecalculateBounds();
  /// Appends OTHER with its positions carried through TRANSFORM (normals by its rotation and
  /// scale). The result is one sub-mesh (static batches join meshes of one material).
  void Append(const Mesh& other, const glm::mat4& transform);

  const Bounds& bounds() const { return bounds_; }
  int vertexCount() const { return static_cast<int>(vertices_.size()); }
  int triangleCount() const { return static_cast<int>(indices_.size() / 3); }
  /// Every index names a vertex and the index count is a multiple of three.
  bool valid() const { return valid_; }
  uint32_t version() const { return version_; }

  const GpuSlot& gpu() const { return gpu_; }

 private:
  void Changed();
  void Validate();

  std::vector<glm::vec3> vertices_;
  std::vector<glm::vec3> normals_;
  std::vector<Color32> colors_;
  std::vector<glm::vec2> uvs_;
  std::vector<uint32_t> indices_;
  std::vector<SubMesh> subMeshes_;
  Bounds bounds_;
  bool valid_ = true;
  uint32_t version_ = 1;
  GpuSlot gpu_;
};

}  // namespace td
