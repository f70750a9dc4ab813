/*
 * Builds simple flat-shaded meshes. Each shape gathers positions, normals and indices in local
 * vectors and moves them into a new Mesh; corners are repeated for each face, because a shared
 * vertex could hold only one normal. A triangle faces the way cross(b - a, c - a) points. Box,
 * cone and ground get this right by the order of their corners, while sphere, capsule and cylinder
 * use a builder that turns each triangle outward. Counts that are too small for a closed shape are
 * raised to the least that works.
 */
#include "platform/render/Primitives.h"

#include <algorithm>
#include <cmath>
#include <glm/geometric.hpp>
#include <vector>

#include "platform/system/Random.h"

namespace td::primitives {

std::shared_ptr<Mesh> Box(const glm::vec3& size, const glm::vec4& color) {
  const glm::vec3 h = size * 0.5f;
  // Each face: outward normal and two in-plane axes (u x v = normal, so corners wind anticlockwise).
  struct Face {
    glm::vec3 normal, u, v;
  };
  const Face faces[6] = {
      {{1, 0, 0}, {0, 0, -1}, {0, 1, 0}}, {{-1, 0, 0}, {0, 0, 1}, {0, 1, 0}}, {{0, 1, 0}, {1, 0, 0}, {0, 0, -1}},
      {{0, -1, 0}, {1, 0, 0}, {0, 0, 1}}, {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}},  {{0, 0, -1}, {-1, 0, 0}, {0, 1, 0}},
  };
  std::vector<glm::vec3> vertices, normals;
  std::vector<glm::vec2> uvs;
  std::vector<uint32_t> indices;
  vertices.reserve(24);
  normals.reserve(24);
  uvs.reserve(24);
  indices.reserve(36);
  for (const Face& f : faces) {
    const uint32_t base = static_cast<uint32_t>(vertices.size());
    const glm::vec2 corners[4] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
    for (const glm::vec2& c : corners) {
      // Works in a cube from -1 to 1 and scales by the half size. For size (2, 4, 6), the first
      // corner of the +x face is (1, -1, 1) * (1, 2, 3) = (1, -2, 3).
      vertices.push_back((f.normal + f.u * c.x + f.v * c.y) * h);
      normals.push_back(f.normal);
      uvs.push_back((c + 1.0f) * 0.5f);
    }
    // Two triangles share the corner 0 to 2 diagonal, giving 6 indices a face and 36 in all.
    for (uint32_t i : {0u, 1u, 2u, 0u, 2u, 3u}) indices.push_back(base + i);
  }
  auto mesh = std::make_shared<Mesh>();
  mesh->name = "box";
  mesh->SetVertices(std::move(vertices));
  mesh->SetNormals(std::move(normals));
  mesh->SetUvs(std::move(uvs));
  mesh->SetColors(std::vector<Color32>(24, ToColor32(color)));
  mesh->SetIndices(std::move(indices));
  return mesh;
}

// The base lies at y = 0 and the tip at y = HEIGHT, unlike the capsule and cylinder, which are
// centred on the origin. Each side adds one sloping and one base triangle, so 4 sides make 8
// triangles and 24 vertices.
std::shared_ptr<Mesh> Cone(float radius, float height, int sides, const glm::vec4& color) {
  sides = std::max(sides, 3);
  std::vector<glm::vec3> vertices, normals;
  std::vector<uint32_t> indices;
  const glm::vec3 tip(0.0f, height, 0.0f);
  auto rim = [&](int i) {
    // Offset by half a side so a four-sided cone is a pyramid square to the axes.
    const float angle = (static_cast<float>(i) + 0.5f) / static_cast<float>(sides) * 6.2831853f;
    return glm::vec3(std::cos(angle) * radius, 0.0f, std::sin(angle) * radius);
  };
  auto triangle = [&](const glm::vec3& a, const glm::vec3& b, const glm::vec3& c) {
    const glm::vec3 n = glm::normalize(glm::cross(b - a, c - a));
    for (const glm::vec3& p : {a, b, c}) {
      indices.push_back(static_cast<uint32_t>(vertices.size()));
      vertices.push_back(p);
      normals.push_back(n);
    }
  };
  for (int i = 0; i < sides; ++i) {
    // The rim runs anticlockwise seen from above, so (next, this, tip) faces outward.
    triangle(rim(i + 1), rim(i), tip);
    // The rim points come in the opposite order to the sloping triangle's, which turns the base's
    // normal down.
    triangle(rim(i), rim(i + 1), glm::vec3(0.0f));
  }
  auto mesh = std::make_shared<Mesh>();
  mesh->name = "cone";
  // Counted before the move below empties the vector; the colours need one entry a vertex.
  const size_t count = vertices.size();
  mesh->SetVertices(std::move(vertices));
  mesh->SetNormals(std::move(normals));
  mesh->SetColors(std::vector<Color32>(count, ToColor32(color)));
  mesh->SetIndices(std::move(indices));
  return mesh;
}

namespace {

/// Flat-shaded triangles whose normals face away from an inner point or axis.
struct FlatBuilder {
  std::vector<glm::vec3> vertices, normals;
  std::vector<uint32_t> indices;

  /// Adds (A, B, C) wound so that its normal points along OUTWARD (the Cone's convention:
  /// the normal is cross(b - a, c - a)). Degenerate triangles are skipped.
  void Triangle(const glm::vec3& a, glm::vec3 b, glm::vec3 c, const glm::vec3& outward) {
    glm::vec3 n = glm::cross(b - a, c - a);
    // The length of n is twice the area, so this drops triangles whose doubled area is under 1e-6.
    // Bands at a pole depend on it, as two of their corners fall together there. Very small shapes
    // lose real faces too: legs of 0.0005 give 2.5e-7, which is below the limit.
    if (glm::dot(n, n) < 1e-12f) return;
    if (glm::dot(n, outward) < 0.0f) {
      // Swapping two corners reverses the winding, and negating n keeps the normal in step with
      // it. Callers may therefore pass corners in either order as long as OUTWARD is on the right
      // side.
      std::swap(b, c);
      n = -n;
    }
    n = glm::normalize(n);
    for (const glm::vec3& p : {a, b, c}) {
      indices.push_back(static_cast<uint32_t>(vertices.size()));
      vertices.push_back(p);
      normals.push_back(n);
    }
  }

  std::shared_ptr<Mesh> Finish(const char* name, const glm::vec4& color) {
    auto mesh = std::make_shared<Mesh>();
    mesh->name = name;
    const size_t count = vertices.size();
    mesh->SetVertices(std::move(vertices));
    mesh->SetNormals(std::move(normals));
    mesh->SetColors(std::vector<Color32>(count, ToColor32(color)));
    mesh->SetIndices(std::move(indices));
    return mesh;
  }
};

constexpr float kTurn = 6.2831853f;
constexpr float kHalfTurn = 3.14159265f;

/// A point on a ring of RADIUS at height Y, SIDE of SIDES round.
glm::vec3 RingPoint(float radius, float y, int side, int sides) {
  // SIDE may equal SIDES: that is a full turn and lands on side 0 again, up to rounding, which
  // closes the ring.
  const float angle = static_cast<float>(side) / static_cast<float>(sides) * kTurn;
  return glm::vec3(std::cos(angle) * radius, y, std::sin(angle) * radius);
}

/// Bands of a capsule (or a ball when HALFSEGMENT is 0): the top cap's rings, then the bottom's.
void CapsuleBands(FlatBuilder& out, float radius, float halfSegment, int rings, int sides) {
  // Latitudes from the top pole (0) to the bottom pole (kHalfTurn); the caps are split at
  // the equator, where the straight part (if any) joins them.
  const int bands = rings * 2;
  // With 2 rings there are 4 bands of 45 degrees. For radius 1 and half segment 0.5, band 1 ends
  // at radius 1, y = 0.5 and band 2 starts at radius 1, y = -0.5; the straight part fills the gap.
  for (int band = 0; band < bands; ++band) {
    const float a0 = static_cast<float>(band) / static_cast<float>(bands) * kHalfTurn;
    const float a1 = static_cast<float>(band + 1) / static_cast<float>(bands) * kHalfTurn;
    const float shift = band < rings ? halfSegment : -halfSegment;
    const float r0 = std::sin(a0) * radius, y0 = std::cos(a0) * radius + shift;
    const float r1 = std::sin(a1) * radius, y1 = std::cos(a1) * radius + shift;
    const glm::vec3 centre(0.0f, shift, 0.0f);
    for (int side = 0; side < sides; ++side) {
      const glm::vec3 p00 = RingPoint(r0, y0, side, sides), p01 = RingPoint(r0, y0, side + 1, sides);
      const glm::vec3 p10 = RingPoint(r1, y1, side, sides), p11 = RingPoint(r1, y1, side + 1, sides);
      // From the cap's own centre to the middle of the patch. Measured from the origin instead,
      // the direction would lean along the axis on a long capsule.
      const glm::vec3 mid = (p00 + p01 + p10 + p11) * 0.25f - centre;
      out.Triangle(p00, p10, p11, mid);
      out.Triangle(p00, p11, p01, mid);
    }
  }
  // The two caps of a ball already meet at the equator.
  if (halfSegment <= 0.0f) return;
  for (int side = 0; side < sides; ++side) {
    const glm::vec3 t0 = RingPoint(radius, halfSegment, side, sides),
                    t1 = RingPoint(radius, halfSegment, side + 1, sides);
    const glm::vec3 b0 = RingPoint(radius, -halfSegment, side, sides),
                    b1 = RingPoint(radius, -halfSegment, side + 1, sides);
    // The sum of two neighbouring ring points aims at the middle of the side; its height is
    // dropped because the wall is upright.
    const glm::vec3 outward((t0 + t1).x, 0.0f, (t0 + t1).z);
    out.Triangle(t0, b0, b1, outward);
    out.Triangle(t0, b1, t1, outward);
  }
}

}  // namespace

std::shared_ptr<Mesh> Sphere(float radius, int rings, int sides, const glm::vec4& color) {
  FlatBuilder out;
  // RINGS counts bands from pole to pole, but the helper wants them per cap, so half is passed,
  // rounded up: 5 gives 3 a cap, 6 bands in all.
  CapsuleBands(out, radius, 0.0f, std::max(rings, 2) / 2 + std::max(rings, 2) % 2, std::max(sides, 3));
  return out.Finish("sphere", color);
}

std::shared_ptr<Mesh> Capsule(float radius, float height, int rings, int sides, const glm::vec4& color) {
  FlatBuilder out;
  // HEIGHT includes both caps: height 2 with radius 0.5 leaves a half segment of 0.5. When HEIGHT
  // is below twice the radius the straight part is 0 and the result is a ball of the full radius,
  // taller than asked.
  CapsuleBands(out, radius, std::max(0.0f, height * 0.5f - radius), std::max(rings, 1), std::max(sides, 3));
  return out.Finish("capsule", color);
}

std::shared_ptr<Mesh> Cylinder(float radius, float height, int sides, const glm::vec4& color) {
  sides = std::max(sides, 3);
  FlatBuilder out;
  const float h = height * 0.5f;
  for (int side = 0; side < sides; ++side) {
    const glm::vec3 t0 = RingPoint(radius, h, side, sides), t1 = RingPoint(radius, h, side + 1, sides);
    const glm::vec3 b0 = RingPoint(radius, -h, side, sides), b1 = RingPoint(radius, -h, side + 1, sides);
    const glm::vec3 outward((t0 + t1).x, 0.0f, (t0 + t1).z);
    out.Triangle(t0, b0, b1, outward);
    out.Triangle(t0, b1, t1, outward);
    // The end discs are fans around the axis, one slice a side, so a cylinder of 8 sides has 32
    // triangles.
    out.Triangle(glm::vec3(0.0f, h, 0.0f), t0, t1, glm::vec3(0.0f, 1.0f, 0.0f));
    out.Triangle(glm::vec3(0.0f, -h, 0.0f), b0, b1, glm::vec3(0.0f, -1.0f, 0.0f));
  }
  return out.Finish("cylinder", color);
}

std::shared_ptr<Mesh> Ground(float size, int cells, const glm::vec4& color, float variation, float bump,
                             Random& random) {
  cells = std::max(cells, 1);
  const float step = size / static_cast<float>(cells);
  const float half = size * 0.5f;
  // Heights at the grid corners first, so neighbouring triangles meet.
  std::vector<float> heights(static_cast<size_t>((cells + 1) * (cells + 1)));
  // Heights are drawn before any tint, and only when BUMP is above 0. Changing the order of the
  // draws would change which height and tint falls where.
  for (float& height : heights) height = bump > 0.0f ? random.Range(0.0f, bump) : 0.0f;
  // Row by row along z, with cells + 1 corners a row. For size 10 and 2 cells, corner (2, 1) is x
  // = 5, z = 0 with heights[5].
  auto corner = [&](int x, int z) {
    return glm::vec3(-half + static_cast<float>(x) * step, heights[static_cast<size_t>(z * (cells + 1) + x)],
                     -half + static_cast<float>(z) * step);
  };
  std::vector<glm::vec3> vertices, normals;
  std::vector<Color32> colors;
  std::vector<uint32_t> indices;
  // Two triangles of three unshared corners for each cell.
  const size_t count = static_cast<size_t>(cells) * cells * 6;
  vertices.reserve(count);
  normals.reserve(count);
  colors.reserve(count);
  indices.reserve(count);
  auto triangle = [&](const glm::vec3& a, const glm::vec3& b, const glm::vec3& c) {
    const glm::vec3 n = glm::normalize(glm::cross(b - a, c - a));
    // One shade for the whole triangle: a variation of 0.1 scales the colour by 0.9 to 1.1. Alpha
    // is left alone, and ToColor32 clamps channels that pass 1.
    const float shade = 1.0f + random.Range(-variation, variation);
    const Color32 tint = ToColor32(glm::vec4(glm::vec3(color) * shade, color.a));
    for (const glm::vec3& p : {a, b, c}) {
      indices.push_back(static_cast<uint32_t>(vertices.size()));
      vertices.push_back(p);
      normals.push_back(n);
      colors.push_back(tint);
    }
  };
  for (int z = 0; z < cells; ++z) {
    for (int x = 0; x < cells; ++x) {
      // Anticlockwise seen from above (+y): (x, z+1), (x+1, z+1), (x+1, z) and so on.
      triangle(corner(x, z), corner(x, z + 1), corner(x + 1, z + 1));
      triangle(corner(x, z), corner(x + 1, z + 1), corner(x + 1, z));
    }
  }
  auto mesh = std::make_shared<Mesh>();
  mesh->name = "ground";
  mesh->SetVertices(std::move(vertices));
  mesh->SetNormals(std::move(normals));
  mesh->SetColors(std::move(colors));
  mesh->SetIndices(std::move(indices));
  return mesh;
}

}  // namespace td::primitives
