/*
 * Breaks each shape down into loose flat triangles: a box becomes a solid, a solid's faces become
 * fans of triangles, and Triangle alone appends to the caller's mesh. No two triangles share a
 * vertex, so each face keeps its own normal and colour.
 */
#include "content_builder/MeshBuilder.h"

#include <glm/geometric.hpp>

namespace td {

void MeshBuilder::Triangle(const glm::vec3& a, const glm::vec3& b, const glm::vec3& c, uint32_t color) {
  const glm::vec3 n = glm::cross(b - a, c - a);
  const float length = glm::length(n);
  // The length is twice the triangle's area; a sliver this thin has no usable normal, and dividing
  // by zero would give NaN.
  if (length < 1e-8f) return;
  for (const glm::vec3& p : {a, b, c}) {
    mesh_.indices.push_back(static_cast<uint32_t>(mesh_.positions.size()));
    mesh_.positions.push_back(p);
    mesh_.normals.push_back(n / length);
    mesh_.colors.push_back(color);
  }
}

void MeshBuilder::Solid(const ConvexPolyhedron& solid, uint32_t color) {
  for (const ConvexPolyhedron::Polygon& face : solid.faces()) {
    for (size_t i = 1; i + 1 < face.size(); ++i) {
      Triangle(glm::vec3(face[0]), glm::vec3(face[i]), glm::vec3(face[i + 1]), color);
    }
  }
}

void MeshBuilder::Box(const glm::vec3& lo, const glm::vec3& hi, uint32_t color) {
  Solid(ConvexPolyhedron::Box(glm::dvec3(lo), glm::dvec3(hi)), color);
}

void MeshBuilder::Ground(float x0, float z0, float x1, float z1, float y, uint32_t color) {
  // Counter-clockwise seen from above, so the normal points up.
  Triangle({x0, y, z0}, {x0, y, z1}, {x1, y, z1}, color);
  Triangle({x0, y, z0}, {x1, y, z1}, {x1, y, z0}, color);
}

}  // namespace td
