/*
 * Keeps a mesh's arrays together with what is derived from them: bounds, validity, sub-meshes and
 * a version. Each change ends by raising the version, which is how users of the mesh notice it.
 * New positions or indices are checked again at once, because the normal calculation relies on the
 * validity flag before it follows an index.
 */
#include "platform/render/Mesh.h"

#include <algorithm>
#include <glm/geometric.hpp>
#include <glm/mat3x3.hpp>
#include <glm/matrix.hpp>
#include <utility>

namespace td {

void Mesh::Changed() { ++version_; }

// Runs after either the positions or the indices change, so the two may be set in any order: a
// mesh that is invalid in between becomes valid once they fit.
void Mesh::Validate() {
  valid_ = indices_.size() % 3 == 0;
  const uint32_t count = static_cast<uint32_t>(vertices_.size());
  for (uint32_t index : indices_) {
    if (index >= count) {
      valid_ = false;
      break;
    }
  }
}

void Mesh::SetVertices(std::vector<glm::vec3> vertices) {
  vertices_ = std::move(vertices);
  RecalculateBounds();
  Validate();
  Changed();
}

void Mesh::SetNormals(std::vector<glm::vec3> normals) {
  normals_ = std::move(normals);
  Changed();
}

void Mesh::SetColors(std::vector<Color32> colors) {
  colors_ = std::move(colors);
  Changed();
}

void Mesh::SetUvs(std::vector<glm::vec2> uvs) {
  uvs_ = std::move(uvs);
  Changed();
}

void Mesh::SetIndices(std::vector<uint32_t> indices) {
  indices_ = std::move(indices);
  // New indices discard the earlier split, so SetSubMeshes has to come after SetIndices.
  subMeshes_.assign(1, SubMesh{0, static_cast<uint32_t>(indices_.size())});
  Validate();
  Changed();
}

void Mesh::SetSubMeshes(std::vector<SubMesh> subMeshes) {
  const uint32_t total = static_cast<uint32_t>(indices_.size());
  for (SubMesh& sub : subMeshes) {
    // The start is cut first so that the unsigned subtraction below cannot wrap. With 12 indices,
    // {9, 6} becomes {9, 3} and {20, 6} becomes {12, 0}.
    sub.firstIndex = std::min(sub.firstIndex, total);
    sub.indexCount = std::min(sub.indexCount, total - sub.firstIndex);
  }
  subMeshes_ = std::move(subMeshes);
  Changed();
}

void Mesh::Clear() {
  vertices_.clear();
  normals_.clear();
  colors_.clear();
  uvs_.clear();
  indices_.clear();
  subMeshes_.clear();
  bounds_ = Bounds{};
  // No indices means none out of range, so an empty mesh counts as valid.
  valid_ = true;
  Changed();
}

void Mesh::SwapArrays(std::vector<glm::vec3>& vertices, std::vector<glm::vec3>& normals, std::vector<Color32>& colors,
                      std::vector<glm::vec2>& uvs, std::vector<uint32_t>& indices) {
  vertices_.swap(vertices);
  normals_.swap(normals);
  colors_.swap(colors);
  uvs_.swap(uvs);
  indices_.swap(indices);
  // assign() into a vector that already holds one element reuses its storage.
  subMeshes_.assign(1, SubMesh{0, static_cast<uint32_t>(indices_.size())});
  RecalculateBounds();
  Validate();
  Changed();
}

void Mesh::RecalculateBounds() {
  if (vertices_.empty()) {
    bounds_ = Bounds{};
    return;
  }
  glm::vec3 lo = vertices_[0], hi = vertices_[0];
  for (const glm::vec3& v : vertices_) {
    lo = glm::min(lo, v);
    hi = glm::max(hi, v);
  }
  bounds_ = Bounds::FromMinMax(lo, hi);
}

void Mesh::RecalculateNormals() {
  normals_.assign(vertices_.size(), glm::vec3(0.0f));
  // An invalid mesh could index past the vertices, so its triangles are skipped and every normal
  // ends up as the default, straight up.
  if (valid_) {
    for (size_t i = 0; i + 2 < indices_.size(); i += 3) {
      const uint32_t a = indices_[i], b = indices_[i + 1], c = indices_[i + 2];
      // The cross product's length is twice the area: larger faces weigh more.
      const glm::vec3 n = glm::cross(vertices_[b] - vertices_[a], vertices_[c] - vertices_[a]);
      normals_[a] += n;
      normals_[b] += n;
      normals_[c] += n;
    }
  }
  for (glm::vec3& n : normals_) {
    const float length = glm::length(n);
    // A vertex used by no triangle, or only by ones without area, has a zero sum; it gets the up
    // vector instead of a division by zero.
    n = length > 0.0f ? n / length : glm::vec3(0.0f, 1.0f, 0.0f);
  }
  Changed();
}

void Mesh::Append(const Mesh& other, const glm::mat4& transform) {
  // The vertex count before appending; added to each of OTHER's indices, it makes them point at
  // the copies. With 24 vertices here, its index 5 becomes 29.
  const uint32_t base = static_cast<uint32_t>(vertices_.size());
  const size_t count = other.vertices_.size();
  // The inverse transpose keeps normals at right angles to their surface under uneven scale:
  // stretching x by 2 halves a normal's x before it is made unit length again.
  const glm::mat3 normalMatrix = glm::transpose(glm::inverse(glm::mat3(transform)));
  // Arrays this mesh lacks are filled with defaults so every array stays one entry a vertex.
  normals_.resize(base, glm::vec3(0.0f, 1.0f, 0.0f));
  colors_.resize(base, Color32(255));
  uvs_.resize(base, glm::vec2(0.0f));
  vertices_.reserve(base + count);
  for (size_t i = 0; i < count; ++i) {
    vertices_.push_back(glm::vec3(transform * glm::vec4(other.vertices_[i], 1.0f)));
    const glm::vec3 n = i < other.normals_.size() ? normalMatrix * other.normals_[i] : glm::vec3(0.0f, 1.0f, 0.0f);
    const float length = glm::length(n);
    normals_.push_back(length > 0.0f ? n / length : glm::vec3(0.0f, 1.0f, 0.0f));
    colors_.push_back(i < other.colors_.size() ? other.colors_[i] : Color32(255));
    uvs_.push_back(i < other.uvs_.size() ? other.uvs_[i] : glm::vec2(0.0f));
  }
  // A mirroring transform flips the winding; swap two corners to keep the faces outward.
  const bool mirrored = glm::determinant(glm::mat3(transform)) < 0.0f;
  indices_.reserve(indices_.size() + other.indices_.size());
  for (size_t i = 0; i + 2 < other.indices_.size(); i += 3) {
    indices_.push_back(base + other.indices_[i]);
    indices_.push_back(base + other.indices_[mirrored ? i + 2 : i + 1]);
    indices_.push_back(base + other.indices_[mirrored ? i + 1 : i + 2]);
  }
  subMeshes_.assign(1, SubMesh{0, static_cast<uint32_t>(indices_.size())});
  // Grow the bounds and validity by the new part only: batching appends thousands of meshes.
  if (count > 0) {
    glm::vec3 lo = vertices_[base], hi = vertices_[base];
    for (size_t i = base; i < vertices_.size(); ++i) {
      lo = glm::min(lo, vertices_[i]);
      hi = glm::max(hi, vertices_[i]);
    }
    const Bounds added = Bounds::FromMinMax(lo, hi);
    // A mesh without vertices has no box of its own, so the new box replaces the default one
    // instead of joining it.
    if (base == 0) {
      bounds_ = added;
    } else {
      bounds_.Encapsulate(added);
    }
  }
  // Invalidity sticks here, since appending never repairs a bad index; the flag is worked out
  // afresh only by Validate or Clear.
  valid_ = valid_ && other.valid_;
  Changed();
}

}  // namespace td
