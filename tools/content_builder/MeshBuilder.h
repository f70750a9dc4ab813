// MeshBuilder: flat-shaded triangle meshes of scenery and level fixtures, built from convex
// solids and boxes with one colour a solid (three vertices a triangle, normals per face).
#pragma once

#include "content_builder/ConvexPolyhedron.h"
#include "platform/resources/ResourceData.h"

namespace td {

class MeshBuilder {
 public:
  explicit MeshBuilder(MeshData& mesh) : mesh_(mesh) {}

  void Solid(const ConvexPolyhedron& solid, uint32_t color);
  void Box(const glm::vec3& lo, const glm::vec3& hi, uint32_t color);
  /// A flat quad facing up at height Y.
  void Ground(float x0, float z0, float x1, float z1, float y, uint32_t color);
  /// One flat triangle; its face is the side from which A, B, C run counter-clockwise.
  void Triangle(const glm::vec3& a, const glm::vec3& b, const glm::vec3& c, uint32_t color);

 private:
  MeshData& mesh_;
};

}  // namespace td
