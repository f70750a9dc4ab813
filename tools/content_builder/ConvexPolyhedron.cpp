/*
 * Builds convex solids from flat faces in double precision, cuts them with planes, measures them
 * and exports them as triangles. Box, Prism, Pyramid and Split put together raw faces without
 * minding which way they turn, then pass them through Tidy, which cleans them and makes them face
 * outward. Volume and the triangles from ToHull depend on that outward order. The shapes must be
 * convex, because Tidy, the cut face and the triangle fans all assume it.
 */
#include "content_builder/ConvexPolyhedron.h"

#include <algorithm>
#include <cmath>

#include <glm/geometric.hpp>

namespace td {
namespace {

constexpr double kEpsilon = 1e-7;  // units; cuts closer than this to a corner go through the corner

// Sums over the edges to get a normal whose length is twice the face's area: a unit square gives
// length 2. It points to the side from which the corners run anticlockwise.
glm::dvec3 Newell(const ConvexPolyhedron::Polygon& poly) {
  glm::dvec3 n(0.0);
  for (size_t i = 0; i < poly.size(); ++i) {
    const glm::dvec3& a = poly[i];
    const glm::dvec3& b = poly[(i + 1) % poly.size()];
    n.x += (a.y - b.y) * (a.z + b.z);
    n.y += (a.z - b.z) * (a.x + b.x);
    n.z += (a.x - b.x) * (a.y + b.y);
  }
  return n;
}

glm::dvec3 Mean(const ConvexPolyhedron::Polygon& poly) {
  glm::dvec3 sum(0.0);
  for (const glm::dvec3& p : poly) sum += p;
  return sum / static_cast<double>(poly.size());
}

// Removes repeated corners and faces too small to matter, then turns every face outward.
std::vector<ConvexPolyhedron::Polygon> Tidy(std::vector<ConvexPolyhedron::Polygon> faces) {
  std::vector<ConvexPolyhedron::Polygon> out;
  glm::dvec3 centre(0.0);
  size_t count = 0;
  for (auto& face : faces) {
    ConvexPolyhedron::Polygon clean;
    for (const glm::dvec3& p : face) {
      // Only neighbouring repeats are dropped here; the loop below does the same where the last
      // corner meets the first.
      if (clean.empty() || glm::distance(clean.back(), p) > kEpsilon) clean.push_back(p);
    }
    while (clean.size() > 1 && glm::distance(clean.front(), clean.back()) <= kEpsilon) clean.pop_back();
    // As the length is twice the area, this drops faces smaller than 5e-11 square units, whose
    // direction would be unreliable.
    if (clean.size() < 3 || glm::length(Newell(clean)) < 1e-10) continue;
    for (const glm::dvec3& p : clean) centre += p;
    count += clean.size();
    out.push_back(std::move(clean));
  }
  // With no face left there is no centre, and the division below would be by zero.
  if (count == 0) return {};
  centre /= static_cast<double>(count);
  for (auto& face : out) {
    // The average of the corners lies inside a convex solid, so a normal pointing towards it means
    // the face is turned inward.
    if (glm::dot(Newell(face), Mean(face) - centre) < 0) std::reverse(face.begin(), face.end());
  }
  return out;
}

}  // namespace

ConvexPolyhedron ConvexPolyhedron::Box(const glm::dvec3& lo, const glm::dvec3& hi) {
  return Prism({{lo.x, lo.y}, {hi.x, lo.y}, {hi.x, hi.y}, {lo.x, hi.y}}, 2, lo.z, hi.z);
}

// Extrudes a convex outline along AXIS. The outline's pair means (y, z) for axis 0, (z, x) for
// axis 1 and (x, y) for axis 2. Both ends get the same corner order, and Tidy turns round
// whichever faces inward.
ConvexPolyhedron ConvexPolyhedron::Prism(const std::vector<glm::dvec2>& outline, int axis, double from, double to) {
  auto point = [axis](const glm::dvec2& uv, double w) {
    switch (axis) {
      case 0: return glm::dvec3(w, uv.x, uv.y);
      case 1: return glm::dvec3(uv.y, w, uv.x);
      default: return glm::dvec3(uv.x, uv.y, w);
    }
  };
  std::vector<Polygon> faces;
  Polygon bottom, top;
  for (const glm::dvec2& uv : outline) {
    bottom.push_back(point(uv, from));
    top.push_back(point(uv, to));
  }
  faces.push_back(bottom);
  faces.push_back(top);
  for (size_t i = 0; i < outline.size(); ++i) {
    const glm::dvec2& a = outline[i];
    const glm::dvec2& b = outline[(i + 1) % outline.size()];
    faces.push_back({point(a, from), point(b, from), point(b, to), point(a, to)});
  }
  ConvexPolyhedron result;
  result.faces_ = Tidy(std::move(faces));
  return result;
}

// Joins each edge of the convex base to the apex with a triangle; the base may run either way
// round.
ConvexPolyhedron ConvexPolyhedron::Pyramid(const Polygon& base, const glm::dvec3& apex) {
  std::vector<Polygon> faces;
  faces.push_back(base);
  for (size_t i = 0; i < base.size(); ++i) faces.push_back({base[i], base[(i + 1) % base.size()], apex});
  ConvexPolyhedron result;
  result.faces_ = Tidy(std::move(faces));
  return result;
}

// With 4 sides, radius 1, centre 0 and phase 0 the corners are (1, 0), (0, 1), (-1, 0) and (0,
// -1).
std::vector<glm::dvec2> ConvexPolyhedron::RegularOutline(int sides, double r, double cx, double cz, double phase) {
  std::vector<glm::dvec2> outline;
  for (int i = 0; i < sides; ++i) {
    const double a = phase + 2.0 * M_PI * i / sides;
    outline.emplace_back(cz + r * std::cos(a), cx + r * std::sin(a));  // (z, x): the y-axis prism plane
  }
  return outline;
}

// Returns the part where dot(normal, p) is below D first, then the part above. NORMAL should have
// length 1, since the tolerances treat the results as distances. If the plane misses the solid,
// one part is empty.
std::pair<ConvexPolyhedron, ConvexPolyhedron> ConvexPolyhedron::Split(const glm::dvec3& normal, double d) const {
  std::vector<Polygon> below, above;
  Polygon cap;
  for (const Polygon& face : faces_) {
    Polygon lo, hi;
    for (size_t i = 0; i < face.size(); ++i) {
      const glm::dvec3& a = face[i];
      const glm::dvec3& b = face[(i + 1) % face.size()];
      const double sa = glm::dot(normal, a) - d;
      const double sb = glm::dot(normal, b) - d;
      // A corner on the plane goes to both sides and to the cut face, so it needs no crossing
      // point of its own.
      if (sa <= kEpsilon) lo.push_back(a);
      if (sa >= -kEpsilon) hi.push_back(a);
      if (std::abs(sa) <= kEpsilon) cap.push_back(a);
      if ((sa < -kEpsilon && sb > kEpsilon) || (sa > kEpsilon && sb < -kEpsilon)) {
        // For an edge from x = 0 to x = 2 cut at x = 0.5, sa is -0.5 and sb is 1.5, so the point
        // lies a quarter of the way along, at 0.5.
        const glm::dvec3 p = a + (b - a) * (sa / (sa - sb));
        lo.push_back(p);
        hi.push_back(p);
        cap.push_back(p);
      }
    }
    if (lo.size() >= 3) below.push_back(std::move(lo));
    if (hi.size() >= 3) above.push_back(std::move(hi));
  }
  // The cut face: the points on the plane, in order round their centre.
  Polygon unique;
  // Neighbouring faces share each cut edge, so the same point arrives more than once.
  for (const glm::dvec3& p : cap) {
    if (std::none_of(unique.begin(), unique.end(), [&](const glm::dvec3& q) { return glm::distance(p, q) <= 1e-6; })) {
      unique.push_back(p);
    }
  }
  if (unique.size() >= 3) {
    const glm::dvec3 centre = Mean(unique);
    // A helper nearly parallel to the normal would make the cross product almost zero, so y
    // replaces x when the normal leans strongly along x.
    const glm::dvec3 helper = std::abs(normal.x) < 0.9 ? glm::dvec3(1, 0, 0) : glm::dvec3(0, 1, 0);
    const glm::dvec3 u = glm::normalize(glm::cross(normal, helper));
    const glm::dvec3 v = glm::cross(normal, u);
    std::sort(unique.begin(), unique.end(), [&](const glm::dvec3& a, const glm::dvec3& b) {
      return std::atan2(glm::dot(a - centre, v), glm::dot(a - centre, u)) <
             std::atan2(glm::dot(b - centre, v), glm::dot(b - centre, u));
    });
    below.push_back(unique);
    above.push_back(unique);
  }
  ConvexPolyhedron lo, hi;
  lo.faces_ = Tidy(std::move(below));
  hi.faces_ = Tidy(std::move(above));
  // A side that is only the cap (or a sliver) is no solid.
  if (lo.Volume() < 1e-9) lo.faces_.clear();
  if (hi.Volume() < 1e-9) hi.faces_.clear();
  return {std::move(lo), std::move(hi)};
}

// Adds signed tetrahedra between the origin and each triangle. With outward faces the parts
// outside the solid cancel, wherever the origin lies.
double ConvexPolyhedron::Volume() const {
  if (faces_.size() < 4) return 0.0;
  double volume = 0.0;
  for (const Polygon& face : faces_) {
    for (size_t i = 1; i + 1 < face.size(); ++i) volume += glm::dot(face[0], glm::cross(face[i], face[i + 1])) / 6.0;
  }
  return volume;
}

// An empty solid gives 1e300 in each component, and Max gives -1e300, so test for emptiness before
// using them.
glm::dvec3 ConvexPolyhedron::Min() const {
  glm::dvec3 m(1e300);
  for (const Polygon& face : faces_) {
    for (const glm::dvec3& p : face) m = glm::min(m, p);
  }
  return m;
}

glm::dvec3 ConvexPolyhedron::Max() const {
  glm::dvec3 m(-1e300);
  for (const Polygon& face : faces_) {
    for (const glm::dvec3& p : face) m = glm::max(m, p);
  }
  return m;
}

bool ConvexPolyhedron::IsAxisBox() const {
  if (faces_.size() != 6) return false;
  for (const Polygon& face : faces_) {
    const glm::dvec3 n = glm::normalize(Newell(face));
    // A unit normal lies along an axis only when one component is almost 1.
    const double largest = std::max({std::abs(n.x), std::abs(n.y), std::abs(n.z)});
    if (largest < 1.0 - 1e-9 || face.size() != 4) return false;
  }
  return true;
}

// Appends to both lists. Indices count from the first point this call adds, not from the start of
// POINTS, and corners closer than 1e-5 are merged. Subtracting ORIGIN before narrowing to float
// keeps precision far from zero.
void ConvexPolyhedron::ToHull(const glm::dvec3& origin, std::vector<glm::vec3>& points,
                              std::vector<uint16_t>& indices) const {
  const size_t base = points.size();
  auto indexOf = [&](const glm::dvec3& p) {
    const glm::vec3 local(p - origin);
    for (size_t i = base; i < points.size(); ++i) {
      if (glm::distance(points[i], local) < 1e-5f) return static_cast<uint16_t>(i - base);
    }
    points.push_back(local);
    return static_cast<uint16_t>(points.size() - 1 - base);
  };
  for (const Polygon& face : faces_) {
    const uint16_t first = indexOf(face[0]);
    // A fan from the first corner: a quad gives 0, 1, 2 and 0, 2, 3, both keeping the face's
    // outward order.
    for (size_t i = 1; i + 1 < face.size(); ++i) {
      indices.push_back(first);
      indices.push_back(indexOf(face[i]));
      indices.push_back(indexOf(face[i + 1]));
    }
  }
}

}  // namespace td
