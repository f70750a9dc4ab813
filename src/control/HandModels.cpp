#include "control/HandModels.h"

#include <cmath>
#include <glm/geometric.hpp>
#include <glm/gtc/constants.hpp>
#include <glm/gtc/quaternion.hpp>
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
    if (len <= 0.0f) return;
    n /= len;
    if (glm::dot(n, (a + b + c) / 3.0f - inside) < 0.0f) {
      std::swap(b, c);
      n = -n;
    }
    const Color32 c32 = ToColor32(color);
    for (const glm::vec3& p : {a, b, c}) {
      indices_.push_back(static_cast<uint32_t>(vertices_.size()));
      vertices_.push_back(p);
      normals_.push_back(n);
      colors_.push_back(c32);
    }
  }

  /// A box of SIZE centred at CENTRE, turned by EULERDEGREES.
  void Box(const glm::vec3& centre, const glm::vec3& size, const glm::vec4& color,
           const glm::vec3& eulerDegrees = glm::vec3(0.0f)) {
    const glm::quat r(glm::radians(eulerDegrees));
    const glm::vec3 h = size * 0.5f;
    glm::vec3 corner[8];
    for (int i = 0; i < 8; ++i) {
      const glm::vec3 s((i & 1) ? 1.0f : -1.0f, (i & 2) ? 1.0f : -1.0f, (i & 4) ? 1.0f : -1.0f);
      corner[i] = centre + r * (s * h);
    }
    const int faces[6][4] = {{0, 1, 3, 2}, {4, 5, 7, 6}, {0, 1, 5, 4}, {2, 3, 7, 6}, {0, 2, 6, 4}, {1, 3, 7, 5}};
    for (const auto& f : faces) Quad(corner[f[0]], corner[f[1]], corner[f[2]], corner[f[3]], color, centre);
  }

  /// A cylinder along the axis turned from +y by EULERDEGREES, with SIDES sides.
  void Cylinder(const glm::vec3& centre, float radius, float height, int sides, const glm::vec4& color,
                const glm::vec3& eulerDegrees = glm::vec3(0.0f), float topRadius = -1.0f) {
    const glm::quat r(glm::radians(eulerDegrees));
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
        if (ring > 0) Triangle(a, b, c, color, centre);
        if (ring + 1 < rings) Triangle(a, c, d, color, centre);
      }
    }
  }

  std::shared_ptr<Mesh> Build(const char* name) {
    auto mesh = std::make_shared<Mesh>();
    mesh->name = name;
    mesh->SetVertices(std::move(vertices_));
    mesh->SetNormals(std::move(normals_));
    mesh->SetColors(std::move(colors_));
    mesh->SetIndices(std::move(indices_));
    return mesh;
  }

 private:
  void Quad(const glm::vec3& a, const glm::vec3& b, const glm::vec3& c, const glm::vec3& d, const glm::vec4& color,
            const glm::vec3& inside) {
    Triangle(a, b, c, color, inside);
    Triangle(a, c, d, color, inside);
  }

  std::vector<glm::vec3> vertices_, normals_;
  std::vector<Color32> colors_;
  std::vector<uint32_t> indices_;
};

constexpr glm::vec4 kGlove{0.97f, 0.96f, 0.92f, 1.0f};  // cartoon white, warmed a little
constexpr glm::vec4 kGloveShade{0.86f, 0.85f, 0.80f, 1.0f};
constexpr glm::vec4 kCuff{0.95f, 0.78f, 0.20f, 1.0f};
constexpr glm::vec4 kSleeve{0.20f, 0.42f, 0.85f, 1.0f};
constexpr glm::vec4 kSleeveHem{0.14f, 0.30f, 0.66f, 1.0f};

}  // namespace

std::shared_ptr<Mesh> Glove(bool left) {
  Builder b;
  const float side = left ? -1.0f : 1.0f;                      // the thumb points inward, toward the screen's middle
  b.Box({0.0f, 0.0f, 0.0f}, {0.15f, 0.07f, 0.13f}, kGlove);    // palm and back
  b.Box({0.0f, 0.0f, -0.075f}, {0.17f, 0.10f, 0.05f}, kCuff);  // the glove's cuff
  for (int f = 0; f < 4; ++f) {
    const float x = -0.054f + 0.036f * static_cast<float>(f);
    const glm::vec4& shade = (f % 2 == 0) ? kGlove : kGloveShade;
    b.Box({x, 0.022f, 0.085f}, {0.032f, 0.045f, 0.06f}, shade, {-35.0f, 0.0f, 0.0f});   // knuckles, curled up
    b.Box({x, 0.060f, 0.108f}, {0.030f, 0.045f, 0.035f}, shade, {-75.0f, 0.0f, 0.0f});  // finger tips
  }
  b.Box({-side * 0.085f, 0.03f, 0.03f}, {0.04f, 0.07f, 0.045f}, kGloveShade, {0.0f, 0.0f, side * 25.0f});  // thumb
  return b.Build(left ? "glove_left" : "glove_right");
}

std::shared_ptr<Mesh> Sleeve() {
  Builder b;
  b.Cylinder({0.0f, 0.0f, -0.20f}, 0.07f, 0.20f, 8, kSleeve, {90.0f, 0.0f, 0.0f}, 0.08f);
  b.Cylinder({0.0f, 0.0f, -0.105f}, 0.082f, 0.03f, 8, kSleeveHem, {90.0f, 0.0f, 0.0f});
  return b.Build("sleeve");
}

std::shared_ptr<Mesh> Detonator() {
  Builder b;
  constexpr glm::vec4 kBody{0.96f, 0.74f, 0.12f, 1.0f};
  constexpr glm::vec4 kPlate{0.25f, 0.26f, 0.28f, 1.0f};
  constexpr glm::vec4 kButton{0.92f, 0.10f, 0.08f, 1.0f};
  constexpr glm::vec4 kAerial{0.12f, 0.12f, 0.13f, 1.0f};
  b.Box({0.0f, 0.0f, 0.0f}, {0.12f, 0.085f, 0.14f}, kBody);
  b.Box({0.0f, 0.046f, 0.0f}, {0.10f, 0.01f, 0.12f}, kPlate);
  b.Cylinder({0.0f, 0.062f, 0.0f}, 0.038f, 0.026f, 10, kButton);  // the big red button
  b.Cylinder({0.0f, 0.052f, 0.0f}, 0.046f, 0.008f, 10, kPlate);
  b.Cylinder({0.045f, 0.09f, -0.05f}, 0.005f, 0.10f, 5, kAerial);
  b.Sphere({0.045f, 0.142f, -0.05f}, 0.011f, 6, 4, kButton);
  return b.Build("detonator");
}

std::shared_ptr<Mesh> HeldBomb(int kind) {
  Builder b;
  switch (kind) {
    case 0: {  // generic: a red sticky charge with a blinking light
      b.Box({0.0f, 0.0f, 0.0f}, {0.11f, 0.06f, 0.08f}, {0.86f, 0.12f, 0.10f, 1.0f});
      b.Box({0.0f, 0.0f, 0.0f}, {0.115f, 0.02f, 0.085f}, {0.25f, 0.22f, 0.20f, 1.0f});  // strap
      b.Cylinder({0.03f, 0.038f, 0.0f}, 0.012f, 0.018f, 6, {0.3f, 1.0f, 0.35f, 1.0f});  // light
      return b.Build("held_gen");
    }
    case 1: {  // fuse bomb: round and black with a burning fuse
      b.Sphere({0.0f, 0.0f, 0.0f}, 0.062f, 10, 6, {0.10f, 0.10f, 0.12f, 1.0f});
      b.Cylinder({0.0f, 0.065f, 0.0f}, 0.018f, 0.02f, 6, {0.35f, 0.35f, 0.38f, 1.0f});
      b.Cylinder({0.008f, 0.09f, 0.0f}, 0.004f, 0.04f, 4, {0.75f, 0.62f, 0.40f, 1.0f}, {0.0f, 0.0f, -20.0f});
      b.Sphere({0.016f, 0.113f, 0.0f}, 0.01f, 5, 3, {1.0f, 0.70f, 0.15f, 1.0f});  // the spark
      return b.Build("held_black");
    }
    case 2: {  // cluster: a grey canister studded with bomblets
      b.Cylinder({0.0f, 0.0f, 0.0f}, 0.05f, 0.12f, 8, {0.55f, 0.57f, 0.60f, 1.0f});
      for (int i = 0; i < 6; ++i) {
        const float a = glm::two_pi<float>() * static_cast<float>(i) / 6.0f;
        const float y = (i % 2 == 0) ? 0.03f : -0.03f;
        b.Sphere({std::cos(a) * 0.055f, y, std::sin(a) * 0.055f}, 0.017f, 6, 4, {0.85f, 0.45f, 0.12f, 1.0f});
      }
      return b.Build("held_mul");
    }
    case 3:  // ball: a heavy dark steel ball
      b.Sphere({0.0f, 0.0f, 0.0f}, 0.075f, 10, 7, {0.28f, 0.30f, 0.34f, 1.0f});
      return b.Build("held_ball");
    case 4: {  // rocket: red with fins, lying along +z
      constexpr glm::vec4 kRed{0.88f, 0.14f, 0.12f, 1.0f};
      constexpr glm::vec4 kFin{0.95f, 0.85f, 0.25f, 1.0f};
      b.Cylinder({0.0f, 0.0f, 0.0f}, 0.03f, 0.16f, 8, kRed, {90.0f, 0.0f, 0.0f});
      b.Cylinder({0.0f, 0.0f, 0.11f}, 0.03f, 0.06f, 8, {0.95f, 0.95f, 0.95f, 1.0f}, {90.0f, 0.0f, 0.0f}, 0.0f);
      b.Box({0.0f, 0.0f, -0.07f}, {0.11f, 0.008f, 0.04f}, kFin);
      b.Box({0.0f, 0.0f, -0.07f}, {0.008f, 0.11f, 0.04f}, kFin);
      return b.Build("held_rocket");
    }
    default:  // bonus: a golden bomb
      b.Sphere({0.0f, 0.0f, 0.0f}, 0.062f, 10, 6, {1.0f, 0.80f, 0.18f, 1.0f});
      b.Cylinder({0.0f, 0.065f, 0.0f}, 0.018f, 0.02f, 6, {0.85f, 0.62f, 0.10f, 1.0f});
      return b.Build("held_bonus");
  }
}

}  // namespace td::hand_models
