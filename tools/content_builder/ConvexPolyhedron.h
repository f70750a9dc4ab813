// ConvexPolyhedron: a convex solid as outward-facing polygons, with the plane split that cuts
// a piece into fragment cells. Splitting a convex solid by planes gives convex parts that fill
// it exactly, which is what a piece's cells must do. Doubles throughout, so cuts stay exact
// enough for the 1 % volume check after conversion to floats.
#pragma once

#include <utility>
#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

namespace td {

class ConvexPolyhedron {
 public:
  using Polygon = std::vector<glm::dvec3>;

  static ConvexPolyhedron Box(const glm::dvec3& lo, const glm::dvec3& hi);
  /// The convex polygon OUTLINE (counter-clockwise seen from +AXIS) in the plane of the two other
  /// axes, extruded from FROM to TO along AXIS (0 x, 1 y, 2 z). OUTLINE coordinates are, for
  /// axis x: (y, z); for axis y: (z, x); for axis z: (x, y).
  static ConvexPolyhedron Prism(const std::vector<glm::dvec2>& outline, int axis, double from, double to);
  /// A pyramid on the convex BASE polygon (counter-clockwise seen from above, all at one height) up to APEX.
  static ConvexPolyhedron Pyramid(const Polygon& base, const glm::dvec3& apex);
  /// A regular polygon of SIDES corners round (CX, CZ) with circumradius R, counter-clockwise from above.
  static std::vector<glm::dvec2> RegularOutline(int sides, double r, double cx, double cz, double phase);

  /// The parts on the negative (n.x < d) and positive side of the plane; either may be empty.
  std::pair<ConvexPolyhedron, ConvexPolyhedron> Split(const glm::dvec3& normal, double d) const;

  bool empty() const { return faces_.size() < 4; }
  double Volume() const;
  glm::dvec3 Min() const;
  glm::dvec3 Max() const;
  /// True when the solid is an axis-aligned box (6 faces, each perpendicular to an axis).
  bool IsAxisBox() const;
  /// Distinct corner points and the triangles of the surface (outward), points relative to ORIGIN.
  void ToHull(const glm::dvec3& origin, std::vector<glm::vec3>& points, std::vector<uint16_t>& indices) const;
  const std::vector<Polygon>& faces() const { return faces_; }

 private:
  std::vector<Polygon> faces_;
};

}  // namespace td
