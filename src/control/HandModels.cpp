/*
 * Builds the meshes of the hands out of boxes, cylinders and a ball. Each public function fills a
 * Builder of its own: the shape calls break down into Triangle, which appends corners, normals,
 * colours and pattern coordinates, and Build moves those arrays into a new Mesh. Parts added after
 * BeginTrim form the second sub-mesh, so the order of the calls decides which sub-mesh a part
 * lands in. Faces may be listed in either winding, because Triangle turns them outward from a
 * point inside the shape.
 */
#include "control/HandModels.h"

#include <cmath>
#include <glm/geometric.hpp>
#include <glm/gtc/constants.hpp>
#include <glm/gtc/quaternion.hpp>
#include <glm/vec2.hpp>
#include <glm/vec4.hpp>
#include <vector>

#include "platform/render/Image.h"
#include "platform/render/Mesh.h"

namespace td::hand_models {
namespace {

/// Collects flat-shaded triangles, each with its own three vertices, normal and colour.
class Builder {
 public:
  /// A triangle whose normal is turned to face away from INSIDE (a point within the shape).
  void Triangle(glm::vec3 a, glm::vec3 b, glm::vec3 c, const glm::vec4& color, const glm::vec3& inside) {
    glm::vec3 n = glm::cross(b - a, c - a);
    const float len = glm::length(n);
    // A triangle without area has no normal, and dividing by its zero length would put NaNs into
    // the mesh.
    if (len <= 0.0f) return;
    n /= len;
    // The centroid minus INSIDE points outward, so a negative dot product means the face looks
    // inward. Swapping b and c reverses the winding together with the normal, which keeps the two
    // in agreement. The test relies on convex shapes.
    if (glm::dot(n, (a + b + c) / 3.0f - inside) < 0.0f) {
      std::swap(b, c);
      n = -n;
    }
    const Color32 c32 = ToColor32(color);
    // A skin's pattern is projected on each face along the axis it faces most.
    const glm::vec3 facing = glm::abs(n);
    const int axis = facing.x >= facing.y && facing.x >= facing.z ? 0 : (facing.y >= facing.z ? 1 : 2);
    for (const glm::vec3& p : {a, b, c}) {
      indices_.push_back(static_cast<uint32_t>(vertices_.size()));
      vertices_.push_back(p);
      normals_.push_back(n);
      colors_.push_back(c32);
      // The two axes other than the facing one become u and v, measured in mesh units: the palm's
      // width of 0.15 spans 0.15 / 0.08 = 1.875 tiles.
      const glm::vec2 plane = axis == 0 ? glm::vec2(p.z, p.y) : (axis == 1 ? glm::vec2(p.x, p.z) : glm::vec2(p.x, p.y));
      uvs_.push_back(plane / kPatternTile);
    }
  }

  /// Everything added from now on goes into the second sub-mesh (the trim).
  void BeginTrim() { trimStart_ = indices_.size(); }

  /// A box of SIZE centred at CENTRE, turned by EULERDEGREES.
  void Box(const glm::vec3& centre, const glm::vec3& size, const glm::vec4& color,
           const glm::vec3& eulerDegrees = glm::vec3(0.0f)) {
    const glm::quat r(glm::radians(eulerDegrees));
    const glm::vec3 h = size * 0.5f;
    glm::vec3 corner[8];
    for (int i = 0; i < 8; ++i) {
      // The bits of i pick the signs: bit 0 is x, bit 1 is y, bit 2 is z. Corner 5 (binary 101) is
      // therefore +x, -y, +z.
      const glm::vec3 s((i & 1) ? 1.0f : -1.0f, (i & 2) ? 1.0f : -1.0f, (i & 4) ? 1.0f : -1.0f);
      corner[i] = centre + r * (s * h);
    }
    // Each row walks round the edge of one face, since Quad splits along its first and third
    // corners; a crossed order such as 0, 1, 2, 3 would fold the face. The direction of the walk
    // does not matter.
    const int faces[6][4] = {{0, 1, 3, 2}, {4, 5, 7, 6}, {0, 1, 5, 4}, {2, 3, 7, 6}, {0, 2, 6, 4}, {1, 3, 7, 5}};
    for (const auto& f : faces) Quad(corner[f[0]], corner[f[1]], corner[f[2]], corner[f[3]], color, centre);
  }

  /// A cylinder along the axis turned from +y by EULERDEGREES, with SIDES sides.
  void Cylinder(const glm::vec3& centre, float radius, float height, int sides, const glm::vec4& color,
                const glm::vec3& eulerDegrees = glm::vec3(0.0f), float topRadius = -1.0f) {
    const glm::quat r(glm::radians(eulerDegrees));
    // A negative topRadius stands for a straight cylinder; zero makes a cone, which needs neither
    // a top cap nor the second half of each side quad.
    if (topRadius < 0.0f) topRadius = radius;
    const glm::vec3 bottom = centre + r * glm::vec3(0.0f, -height * 0.5f, 0.0f);
    const glm::vec3 top = centre + r * glm::vec3(0.0f, height * 0.5f, 0.0f);
    for (int i = 0; i < sides; ++i) {
      const float a0 = glm::two_pi<float>() * static_cast<float>(i) / static_cast<float>(sides);
      const float a1 = glm::two_pi<float>() * static_cast<float>(i + 1) / static_cast<float>(sides);
      const glm::vec3 d0 = r * glm::vec3(std::cos(a0), 0.0f, std::sin(a0));
      const glm::vec3 d1 = r * glm::vec3(std::cos(a1), 0.0f, std::sin(a1));
      const glm::vec3 b0 = bottom + d0 * radius, b1 = bottom + d1 * radius;
      const glm::vec3 t0 = top + d0 * topRadius, t1 = top + d1 * topRadius;
      if (topRadius > 0.0f) {
        Quad(b0, b1, t1, t0, color, centre);
        Triangle(top, t0, t1, color, centre);
      } else {
        Triangle(b0, b1, top, color, centre);
      }
      Triangle(bottom, b0, b1, color, centre);
    }
  }

  /// A low-poly ball: RINGS bands of SIDES facets.
  void Sphere(const glm::vec3& centre, float radius, int sides, int rings, const glm::vec4& color) {
    auto point = [&](int ring, int side) {
      const float polar = glm::pi<float>() * static_cast<float>(ring) / static_cast<float>(rings);
      const float azimuth = glm::two_pi<float>() * static_cast<float>(side) / static_cast<float>(sides);
      return centre + radius * glm::vec3(std::sin(polar) * std::cos(azimuth), std::cos(polar),
                                         std::sin(polar) * std::sin(azimuth));
    };
    for (int ring = 0; ring < rings; ++ring) {
      for (int side = 0; side < sides; ++side) {
        const glm::vec3 a = point(ring, side), b = point(ring, side + 1);
        const glm::vec3 c = point(ring + 1, side + 1), d = point(ring + 1, side);
        // At the poles two corners of a facet fall together, so the first and last rings add one
        // triangle per side instead of two. With 6 sides and 4 rings that gives 6 + 12 + 12 + 6 =
        // 36 triangles.
        if (ring > 0) Triangle(a, b, c, color, centre);
        if (ring + 1 < rings) Triangle(a, c, d, color, centre);
      }
    }
  }

  // Empties the builder into the mesh, so call it once, after the last shape.
  std::shared_ptr<Mesh> Build(const char* name) {
    auto mesh = std::make_shared<Mesh>();
    mesh->name = name;
    const size_t count = indices_.size();
    const size_t trim = trimStart_;
    mesh->SetVertices(std::move(vertices_));
    mesh->SetNormals(std::move(normals_));
    mesh->SetColors(std::move(colors_));
    mesh->SetUvs(std::move(uvs_));
    mesh->SetIndices(std::move(indices_));
    // The mesh is split only when both parts hold something. A box is 36 indices, so a glove's ten
    // body boxes and one cuff give the ranges {0, 360} and {360, 36}.
    if (trim > 0 && trim < count) {
      mesh->SetSubMeshes({SubMesh{0, static_cast<uint32_t>(trim)},
                          SubMesh{static_cast<uint32_t>(trim), static_cast<uint32_t>(count - trim)}});
    }
    return mesh;
  }

 private:
  // Corners must run round the edge; the cut goes from a to c.
  void Quad(const glm::vec3& a, const glm::vec3& b, const glm::vec3& c, const glm::vec3& d, const glm::vec4& color,
            const glm::vec3& inside) {
    Triangle(a, b, c, color, inside);
    Triangle(a, c, d, color, inside);
  }

  /// World units a tile of a skin's pattern covers on a glove.
  static constexpr float kPatternTile = 0.08f;

  // Parallel arrays with one entry per triangle corner. Corners are not shared between faces,
  // because a shared one could hold only one normal and the shading would no longer be flat.
  std::vector<glm::vec3> vertices_, normals_;
  std::vector<Color32> colors_;
  std::vector<glm::vec2> uvs_;
  std::vector<uint32_t> indices_;
  size_t trimStart_ = 0;
};

// Shades of the hand skin (the classic skin is a cartoon white, warmed a little).
constexpr glm::vec4 kGlove{1.0f, 1.0f, 1.0f, 1.0f};
constexpr glm::vec4 kGloveShade{0.88f, 0.88f, 0.88f, 1.0f};
constexpr glm::vec4 kCuff{0.95f, 0.78f, 0.20f, 1.0f};
constexpr glm::vec4 kSleeve{0.20f, 0.42f, 0.85f, 1.0f};
constexpr glm::vec4 kSleeveHem{0.14f, 0.30f, 0.66f, 1.0f};

}  // namespace

namespace {

/// The glove's skinned parts: palm, fingers and thumb.
void GloveBody(Builder& b, bool left) {
  // Only the thumb is mirrored: side is 1 for the right hand, which puts it at x = -0.085, and -1
  // for the left, which puts it at +0.085.
  const float side = left ? -1.0f : 1.0f;                    // the thumb points inward, toward the screen's middle
  b.Box({0.0f, 0.0f, 0.0f}, {0.15f, 0.07f, 0.13f}, kGlove);  // palm and back
  for (int f = 0; f < 4; ++f) {
    // Centres run -0.054, -0.018, 0.018, 0.054, even about the palm's middle. The 0.036 step
    // leaves 0.004 between knuckles 0.032 wide.
    const float x = -0.054f + 0.036f * static_cast<float>(f);
    const glm::vec4& shade = (f % 2 == 0) ? kGlove : kGloveShade;
    b.Box({x, 0.022f, 0.085f}, {0.032f, 0.045f, 0.06f}, shade, {-35.0f, 0.0f, 0.0f});   // knuckles, curled up
    b.Box({x, 0.060f, 0.108f}, {0.030f, 0.045f, 0.035f}, shade, {-75.0f, 0.0f, 0.0f});  // finger tips
  }
  b.Box({-side * 0.085f, 0.03f, 0.03f}, {0.04f, 0.07f, 0.045f}, kGloveShade, {0.0f, 0.0f, side * 25.0f});  // thumb
}

}  // namespace

std::shared_ptr<Mesh> Glove(bool left) {
  Builder b;
  GloveBody(b, left);
  // The body has to be complete before this call, or the rest of it would land in the cuff's
  // sub-mesh.
  b.BeginTrim();
  b.Box({0.0f, 0.0f, -0.075f}, {0.17f, 0.10f, 0.05f}, kCuff);  // the glove's cuff
  return b.Build(left ? "glove_left" : "glove_right");
}

std::shared_ptr<Mesh> DisplayGlove() {
  Builder b;
  GloveBody(b, false);
  b.BeginTrim();
  b.Box({0.0f, 0.0f, -0.075f}, {0.17f, 0.10f, 0.05f}, kCuff);
  // Turning by 90 degrees about x takes the cylinder's top to +z, so the 0.074 end faces the hand.
  // It reaches z = -0.095, just inside the cuff that ends at -0.10.
  b.Cylinder({0.0f, 0.0f, -0.125f}, 0.072f, 0.06f, 8, kSleeve, {90.0f, 0.0f, 0.0f}, 0.074f);
  return b.Build("glove_display");
}

std::shared_ptr<Mesh> Sleeve() {
  Builder b;
  b.Cylinder({0.0f, 0.0f, -0.20f}, 0.07f, 0.20f, 8, kSleeve, {90.0f, 0.0f, 0.0f}, 0.08f);
  // The hem's radius of 0.082 exceeds the sleeve's 0.08 at that end, so it shows as a raised band
  // instead of sharing the sleeve's surface.
  b.Cylinder({0.0f, 0.0f, -0.105f}, 0.082f, 0.03f, 8, kSleeveHem, {90.0f, 0.0f, 0.0f});
  return b.Build("sleeve");
}

std::shared_ptr<Mesh> Detonator() {
  Builder b;
  constexpr glm::vec4 kBody{0.96f, 0.74f, 0.12f, 1.0f};
  constexpr glm::vec4 kPlate{0.25f, 0.26f, 0.28f, 1.0f};
  constexpr glm::vec4 kButton{0.92f, 0.10f, 0.08f, 1.0f};
  constexpr glm::vec4 kAerial{0.12f, 0.12f, 0.13f, 1.0f};
  // The parts are stacked with overlaps so that no gaps show: the body's top is at 0.0425 and the
  // plate begins at 0.041, while the button begins at 0.049, below the plate's top at 0.051.
  b.Box({0.0f, 0.0f, 0.0f}, {0.12f, 0.085f, 0.14f}, kBody);
  b.Box({0.0f, 0.046f, 0.0f}, {0.10f, 0.01f, 0.12f}, kPlate);
  b.Cylinder({0.0f, 0.062f, 0.0f}, 0.038f, 0.026f, 10, kButton);  // the big red button
  b.Cylinder({0.0f, 0.052f, 0.0f}, 0.046f, 0.008f, 10, kPlate);
  b.Cylinder({0.045f, 0.09f, -0.05f}, 0.005f, 0.10f, 5, kAerial);
  b.Sphere({0.045f, 0.142f, -0.05f}, 0.011f, 6, 4, kButton);
  return b.Build("detonator");
}

}  // namespace td::hand_models
