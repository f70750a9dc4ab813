/*
 * Turns a skin recipe into the catalogue of skins for six item types. Build reads the shared
 * settings and looks first, then takes the types one at a time: it reads their anchors and model
 * changes, checks them, and adds a plain Classic skin followed by the generated ones. For a
 * generated skin, Pattern paints a small tile by sampling a function from the Patterns table, and
 * a function from the Decors table may add solids to the skin's mesh through DecorBuilder, placed
 * by the type's anchors. Both tables are built on first use and then only read. A recipe mistake
 * found here ends the build through RecipeValue::Fail, so no partial catalogue is returned.
 */
#include "content_builder/SkinBuilder.h"

#include <algorithm>
#include <cmath>
#include <glm/geometric.hpp>
#include <glm/gtc/constants.hpp>
#include <glm/gtc/quaternion.hpp>
#include <glm/vec2.hpp>
#include <map>
#include <set>
#include <tuple>

#include "content_builder/RecipeDocument.h"

namespace td {
namespace {

// The position in this list is the type's index in the catalogue, and Build demands the same order
// from the recipe, so reordering the names here also changes which recipes are accepted.
constexpr const char* kTypeNames[kSkinTypeCount] = {"gen", "black", "mul", "ball", "rocket", "hands"};
constexpr float kTwoPi = glm::two_pi<float>();

// ---------------------------------------------------------------------------------------------
// Colours (RGBA8 as 0xAABBGGRR).

glm::vec4 Unpack(uint32_t c) {
  // The lowest byte is red. For 0xff30b8f0 red is 0xf0 = 240, which becomes 240 / 255 = 0.94, and
  // alpha 0xff becomes 1.
  return glm::vec4(static_cast<float>(c & 0xffu), static_cast<float>((c >> 8) & 0xffu),
                   static_cast<float>((c >> 16) & 0xffu), static_cast<float>((c >> 24) & 0xffu)) /
         255.0f;
}

uint32_t Pack(const glm::vec4& c) {
  // Clamping comes first so that no channel can spill into its neighbour when the bytes are
  // joined. Adding 0.5 makes the truncating cast round to nearest: 0.5 * 255 + 0.5 = 128.
  const glm::vec4 v = glm::clamp(c, 0.0f, 1.0f) * 255.0f + 0.5f;
  return static_cast<uint32_t>(v.r) | (static_cast<uint32_t>(v.g) << 8) | (static_cast<uint32_t>(v.b) << 16) |
         (static_cast<uint32_t>(v.a) << 24);
}

// T = 0 gives A and T = 1 gives B. Alpha is blended like the other channels.
uint32_t Mix(uint32_t a, uint32_t b, float t) { return Pack(glm::mix(Unpack(a), Unpack(b), t)); }

// ---------------------------------------------------------------------------------------------
// Patterns: each a function of the pixel centre in tile units (0..1 across), made periodic so
// the tile repeats without a seam. COVER returns how much of colour A shows (0..1), antialiased
// by sampling four points a pixel.

using Cover = float (*)(glm::vec2 p);

// 0 below EDGE and 1 from EDGE on. In the patterns below, the part of a period under the edge
// therefore shows colour B.
float Step(float edge, float x) { return x < edge ? 0.0f : 1.0f; }
// Uses floor rather than truncation, so negative input still lands in 0..1: Fract(-0.25) is 0.75.
// Patterns that subtract offsets or add sines rely on this.
float Fract(float x) { return x - std::floor(x); }
/// Distance to the nearest point of a lattice of SPACING, with every other row shifted by half.
float LatticeDistance(glm::vec2 p, float spacing, bool shiftRows) {
  // From here on one lattice cell is one unit wide; the result is scaled back to tile units at the
  // end.
  const glm::vec2 q = p / spacing;
  float best = 1e9f;
  // Looking at the 3 by 3 cells around the point is enough even with shifted rows: a shifted row
  // offers centres at 0, 1 and 2 from the cell's left edge, which still enclose the point.
  for (int dy = -1; dy <= 1; ++dy) {
    for (int dx = -1; dx <= 1; ++dx) {
      const float row = std::floor(q.y) + static_cast<float>(dy);
      // Odd rows move by half a cell. The row's absolute value is used because fmod keeps the
      // sign, and row -1 must count as odd too. For the shift to match across the tile's edge, the
      // tile has to hold an even number of rows, as with spacing 0.25 (four) or 0.5 (two).
      const float shift = shiftRows && std::fmod(std::fabs(row), 2.0f) > 0.5f ? 0.5f : 0.0f;
      const glm::vec2 centre(std::floor(q.x) + static_cast<float>(dx) + 0.5f + shift, row + 0.5f);
      best = std::min(best, glm::length(q - centre));
    }
  }
  return best * spacing;
}
/// A smooth periodic field in -1..1 (sums of sines with whole frequencies tile exactly).
float Waves(glm::vec2 p, int seed) {
  // The seed only moves the phase of the three sines, by a different amount for each, so it
  // changes the picture without touching the whole frequencies that make the field repeat.
  const float s = static_cast<float>(seed);
  return (std::sin(kTwoPi * (p.x * 2.0f + p.y * 1.0f) + s) + std::sin(kTwoPi * (p.x * -1.0f + p.y * 3.0f) + 2.0f * s) +
          std::sin(kTwoPi * (p.x * 3.0f - p.y * 2.0f) + 0.5f * s)) /
         3.0f;
}
float StarShape(glm::vec2 d, float radius) {
  // A five-pointed star: the radius swings between outer and inner with the angle.
  const float angle = std::atan2(d.x, d.y);
  // Angle is measured from the +y axis, and one point of the star takes 72 degrees. At 0 degrees
  // Fract gives 0.5 and k is 0; at 36 degrees it gives 0 and k is 1.
  const float k = std::fabs(Fract(angle / (kTwoPi / 5.0f) + 0.5f) - 0.5f) * 2.0f;  // 0 at a point, 1 between
  // The edge shrinks to 0.45 of the radius between two points: with radius 0.2 it runs from 0.2
  // down to 0.09.
  const float edge = radius * (1.0f - 0.55f * k);
  return Step(glm::length(d), edge) > 0.5f ? 0.0f : 1.0f;
}
float HeartShape(glm::vec2 d, float size) {
  const glm::vec2 q = d / size;
  const float x = q.x, y = q.y + 0.25f;
  // An implicit curve that is zero or less inside the heart. The power is a whole number, so a
  // negative base is well defined. On the middle line x = 0 the second term vanishes and the
  // inside is |y| <= 0.5, that is q.y from -0.75 to 0.25.
  const float f = std::pow(x * x + y * y - 0.25f, 3.0f) - x * x * y * y * y * 0.6f;
  return f <= 0.0f ? 1.0f : 0.0f;
}
// Walks the same lattice as LatticeDistance but returns the centre itself, so that a shape can be
// drawn relative to it. The centre may lie outside 0..1; that is wanted near the tile's edge,
// where a shape from the neighbouring cell reaches in.
glm::vec2 NearestCentre(glm::vec2 p, float spacing, bool shiftRows) {
  const glm::vec2 q = p / spacing;
  glm::vec2 best(0.0f);
  float bestDistance = 1e9f;
  for (int dy = -1; dy <= 1; ++dy) {
    for (int dx = -1; dx <= 1; ++dx) {
      const float row = std::floor(q.y) + static_cast<float>(dy);
      const float shift = shiftRows && std::fmod(std::fabs(row), 2.0f) > 0.5f ? 0.5f : 0.0f;
      const glm::vec2 centre(std::floor(q.x) + static_cast<float>(dx) + 0.5f + shift, row + 0.5f);
      const float d = glm::length(q - centre);
      // The strict comparison keeps the first centre found when two are equally near.
      if (d < bestDistance) {
        bestDistance = d;
        best = centre * spacing;
      }
    }
  }
  return best;
}

// The name is what a recipe writes as a look's pattern. The lambdas capture nothing, which lets
// them convert to the plain function pointer Cover. A new entry should use whole numbers of
// periods per tile, or its edges will not meet.
const std::map<std::string, Cover>& Patterns() {
  static const std::map<std::string, Cover> patterns = {
      {"solid", [](glm::vec2) { return 1.0f; }},
      {"stripes", [](glm::vec2 p) { return Step(0.5f, Fract(p.y * 4.0f)); }},
      {"pinstripes", [](glm::vec2 p) { return Fract(p.x * 8.0f) < 0.2f ? 0.0f : 1.0f; }},
      {"diagonal", [](glm::vec2 p) { return Step(0.5f, Fract((p.x + p.y) * 3.0f)); }},
      {"checks", [](glm::vec2 p) { return std::fmod(std::floor(p.x * 4.0f) + std::floor(p.y * 4.0f), 2.0f); }},
      {"dots", [](glm::vec2 p) { return LatticeDistance(p, 0.25f, true) < 0.085f ? 0.0f : 1.0f; }},
      {"zigzag",
       [](glm::vec2 p) { return Step(0.5f, Fract(p.y * 4.0f + std::fabs(Fract(p.x * 4.0f) - 0.5f) * 1.5f)); }},
      {"waves", [](glm::vec2 p) { return Step(0.5f, Fract(p.y * 4.0f + 0.35f * std::sin(kTwoPi * p.x * 2.0f))); }},
      {"camo",
       [](glm::vec2 p) {
         // Doubling p doubles the whole frequencies of Waves, so the finer layer still repeats
         // with the tile.
         const float f = Waves(p, 1) + 0.6f * Waves(p * 2.0f, 4);
         // Three tones from two colours: B above 0.35, a mix with 55% of A in the middle band, and
         // pure A below -0.35.
         return f > 0.35f ? 0.0f : (f > -0.35f ? 0.55f : 1.0f);
       }},
      {"stars", [](glm::vec2 p) { return 1.0f - StarShape(p - NearestCentre(p, 0.5f, true), 0.2f); }},
      {"hearts", [](glm::vec2 p) { return 1.0f - HeartShape(p - NearestCentre(p, 0.5f, true), 0.34f); }},
      {"bricks",
       [](glm::vec2 p) {
         const float row = std::floor(p.y * 4.0f);
         // Two bricks a row, odd rows moved by half a brick. There are four rows, an even number,
         // so the bond continues across the tile's top and bottom.
         const float x = Fract(p.x * 2.0f + (std::fmod(row, 2.0f) > 0.5f ? 0.5f : 0.0f));
         const float y = Fract(p.y * 4.0f);
         // The two limits give mortar of equal width, as a brick is half a tile long and a quarter
         // high: 0.06 * 0.5 and 0.12 * 0.25 are both 0.03 of the tile.
         return (x < 0.06f || y < 0.12f) ? 0.0f : 1.0f;
       }},
      {"spots",
       [](glm::vec2 p) {
         // Leopard rosettes: a ring of colour B round a centre of a darker A.
         const float d = LatticeDistance(p + glm::vec2(0.07f * Waves(p, 2), 0.07f * Waves(p, 5)), 0.34f, true);
         return d < 0.055f ? 0.35f : (d < 0.095f ? 0.0f : 1.0f);
       }},
      {"gradient", [](glm::vec2 p) { return std::fabs(Fract(p.y) - 0.5f) * 2.0f; }},
      {"plaid",
       [](glm::vec2 p) {
         const float x = Fract(p.x * 2.0f) < 0.3f ? 1.0f : 0.0f;
         const float y = Fract(p.y * 2.0f) < 0.3f ? 1.0f : 0.0f;
         const float thin =
             (std::fabs(Fract(p.x * 2.0f) - 0.65f) < 0.03f || std::fabs(Fract(p.y * 2.0f) - 0.65f) < 0.03f) ? 1.0f
                                                                                                            : 0.0f;
         // Cover is 0.55 on a single band, 0.1 where two bands cross and 0.2 on a thin line alone.
         // A thin line over a band sums to 1.25, which min cuts to 1, so cover ends at 0 instead
         // of going negative.
         return 1.0f - std::min(1.0f, 0.45f * (x + y) + thin * 0.8f);
       }},
      {"scales",
       [](glm::vec2 p) {
         const glm::vec2 c = NearestCentre(p, 0.25f, true);
         const float d = glm::length(p - c);
         // Draws B only outside a circle of 0.1 round the nearest centre and only on the side of
         // larger y, which leaves arcs instead of full outlines.
         return (d > 0.1f && p.y > c.y - 0.02f) ? 0.0f : 1.0f;
       }},
      {"zebra",
       [](glm::vec2 p) {
         // The warp terms repeat with the tile and the base has three whole stripes across, so the
         // bent stripes still join up. B takes the first 45% of a stripe's period.
         return Step(0.45f, Fract(p.x * 3.0f + 0.18f * Waves(p, 3) + 0.1f * std::sin(kTwoPi * p.y)));
       }},
      {"marble",
       [](glm::vec2 p) {
         const float v = std::sin(kTwoPi * (p.x + p.y) * 2.0f + 3.0f * Waves(p, 7));
         // The condition holds where v is above 0.64, so B appears as thin veins along the crests
         // of the warped sine.
         return 0.5f + 0.5f * v > 0.82f ? 0.0f : 1.0f;
       }},
      {"lightning",
       [](glm::vec2 p) {
         // The triangle wave in y moves the bolt's middle by at most 0.125 either way, so with a
         // half width of 0.07 it stays inside its own half of the tile.
         const float x = Fract(p.x * 2.0f) - 0.5f + 0.25f * (std::fabs(Fract(p.y * 3.0f) - 0.5f) * 2.0f - 0.5f);
         return std::fabs(x) < 0.07f ? 0.0f : 1.0f;
       }},
  };
  return patterns;
}

// ---------------------------------------------------------------------------------------------
// Model changes: flat-shaded solids with their own colours, placed on the type's anchors.

class DecorBuilder {
 public:
  // Keeps a reference, so the mesh must outlive the builder. The methods only append, which lets
  // several solids share one mesh.
  explicit DecorBuilder(MeshData& mesh) : mesh_(mesh) {}

  /// A triangle whose normal faces away from INSIDE (a point within the solid).
  void Triangle(glm::vec3 a, glm::vec3 b, glm::vec3 c, uint32_t color, const glm::vec3& inside) {
    glm::vec3 n = glm::cross(b - a, c - a);
    const float length = glm::length(n);
    // Drops triangles with almost no area, whose normal could not be normalised without dividing
    // by nearly zero.
    if (length < 1e-9f) return;
    n /= length;
    // The normal must point from INSIDE towards the triangle's middle. If it does not, two corners
    // are swapped and the normal is negated together, so winding and normal stay in agreement.
    // Callers can therefore pass corners in either order.
    if (glm::dot(n, (a + b + c) / 3.0f - inside) < 0.0f) {
      std::swap(b, c);
      n = -n;
    }
    // Corners are never shared between triangles: each gets its own three vertices with the one
    // face normal, which gives the flat shading. The index is taken before the position is added,
    // so it is that vertex's own number, and the arrays grow in step.
    for (const glm::vec3& p : {a, b, c}) {
      mesh_.indices.push_back(static_cast<uint32_t>(mesh_.positions.size()));
      mesh_.positions.push_back(p);
      mesh_.normals.push_back(n);
      mesh_.colors.push_back(color);
    }
  }

  /// A box of SIZE at CENTRE turned by ROTATION.
  void Box(const glm::vec3& centre, const glm::vec3& size, const glm::quat& rotation, uint32_t color) {
    glm::vec3 corner[8];
    for (int i = 0; i < 8; ++i) {
      // Bits 0, 1 and 2 of the corner number choose the + side in x, y and z; corner 5 is (+, -,
      // +). Size is applied before the rotation, so it is measured along the box's own axes.
      const glm::vec3 s((i & 1) ? 0.5f : -0.5f, (i & 2) ? 0.5f : -0.5f, (i & 4) ? 0.5f : -0.5f);
      corner[i] = centre + rotation * (s * size);
    }
    // Corners of a face are listed walking round its rim, so splitting along the first and third
    // gives two triangles that cover it. Listing them crosswise would leave a gap and an overlap.
    const int faces[6][4] = {{0, 1, 3, 2}, {4, 5, 7, 6}, {0, 1, 5, 4}, {2, 3, 7, 6}, {0, 2, 6, 4}, {1, 3, 7, 5}};
    for (const auto& f : faces) {
      Triangle(corner[f[0]], corner[f[1]], corner[f[2]], color, centre);
      Triangle(corner[f[0]], corner[f[2]], corner[f[3]], color, centre);
    }
  }

  /// A cone (RADIUS at BASE, tip at BASE + AXIS * HEIGHT), or a cylinder when TOP > 0 (its radius there).
  void Cone(const glm::vec3& base, const glm::vec3& axis, float radius, float height, int sides, uint32_t color,
            float top = 0.0f) {
    const glm::vec3 up = glm::normalize(axis);
    // Any direction not parallel to the axis will do for the cross product. Near vertical axes
    // switch from y to x, as crossing y with itself would give a zero vector.
    const glm::vec3 across =
        glm::normalize(glm::cross(up, std::fabs(up.y) < 0.9f ? glm::vec3(0, 1, 0) : glm::vec3(1, 0, 0)));
    const glm::vec3 other = glm::cross(up, across);
    const glm::vec3 tip = base + up * height;
    // A point on the axis between the two ends, strictly inside both the cone and the cylinder, so
    // Triangle can turn sides and caps outward by it.
    const glm::vec3 inside = base + up * (height * 0.3f);
    for (int i = 0; i < sides; ++i) {
      const float a0 = kTwoPi * static_cast<float>(i) / static_cast<float>(sides);
      const float a1 = kTwoPi * static_cast<float>(i + 1) / static_cast<float>(sides);
      const glm::vec3 d0 = across * std::cos(a0) + other * std::sin(a0);
      const glm::vec3 d1 = across * std::cos(a1) + other * std::sin(a1);
      const glm::vec3 b0 = base + d0 * radius, b1 = base + d1 * radius;
      // With a top radius a side becomes two triangles and a cap piece is added at the tip;
      // otherwise it is one triangle to the tip. With the base piece that makes four or two
      // triangles a side.
      if (top > 0.0f) {
        const glm::vec3 t0 = tip + d0 * top, t1 = tip + d1 * top;
        Triangle(b0, b1, t1, color, inside);
        Triangle(b0, t1, t0, color, inside);
        Triangle(tip, t0, t1, color, inside);
      } else {
        Triangle(b0, b1, tip, color, inside);
      }
      Triangle(base, b0, b1, color, inside);
    }
  }

  void Sphere(const glm::vec3& centre, float radius, uint32_t color, int sides = 8, int rings = 5) {
    // Ring 0 is the top pole and ring RINGS the bottom pole; at both, the points of all sides fall
    // together.
    auto at = [&](int ring, int side) {
      const float polar = glm::pi<float>() * static_cast<float>(ring) / static_cast<float>(rings);
      const float azimuth = kTwoPi * static_cast<float>(side) / static_cast<float>(sides);
      return centre + radius * glm::vec3(std::sin(polar) * std::cos(azimuth), std::cos(polar),
                                         std::sin(polar) * std::sin(azimuth));
    };
    for (int ring = 0; ring < rings; ++ring) {
      for (int side = 0; side < sides; ++side) {
        const glm::vec3 a = at(ring, side), b = at(ring, side + 1), c = at(ring + 1, side + 1), d = at(ring + 1, side);
        // At the poles one of the two triangles would have two corners in the same place, so it is
        // left out. The default 8 sides and 5 rings give 8 + 3 * 16 + 8 = 64 triangles.
        if (ring > 0) Triangle(a, b, c, color, centre);
        if (ring + 1 < rings) Triangle(a, c, d, color, centre);
      }
    }
  }

  /// A flat prism: the polygon POINTS (in the plane through CENTRE spanned by U and V, fan from
  /// its first point) extruded by THICKNESS along the plane's normal.
  void Prism(const std::vector<glm::vec2>& points, const glm::vec3& centre, const glm::vec3& u, const glm::vec3& v,
             float thickness, uint32_t color) {
    // N is half the thickness long, so the caps lie at +1 and -1 times N from CENTRE.
    const glm::vec3 n = glm::normalize(glm::cross(u, v)) * (thickness * 0.5f);
    glm::vec2 mid(0.0f);
    // The caps fan out from this average of the points, and the walls are turned away from it. The
    // outline may have notches, but its edges must all be visible from the average, or caps would
    // overlap and walls could face inward.
    for (const glm::vec2& p : points) mid += p / static_cast<float>(points.size());
    auto at = [&](glm::vec2 p, float side) { return centre + u * p.x + v * p.y + n * side; };
    const glm::vec3 inside = at(mid, 0.0f);
    const size_t count = points.size();
    for (size_t i = 0; i < count; ++i) {
      const glm::vec2 a = points[i], b = points[(i + 1) % count];
      // The reference point lies beyond the opposite cap, so this cap faces along +N and the next
      // one along -N.
      Triangle(at(mid, 1.0f), at(a, 1.0f), at(b, 1.0f), color, at(mid, 0.0f) - n * 2.0f);
      Triangle(at(mid, -1.0f), at(b, -1.0f), at(a, -1.0f), color, at(mid, 0.0f) + n * 2.0f);
      Triangle(at(a, 1.0f), at(b, 1.0f), at(b, -1.0f), color, inside);
      Triangle(at(a, 1.0f), at(b, -1.0f), at(a, -1.0f), color, inside);
    }
  }

 private:
  MeshData& mesh_;
};

/// Where a type's model changes go, in its model's coordinates.
struct Anchor {
  // Stays false until ReadAnchor fills the anchor in. Build refuses a model change whose anchor is
  // not set, so the functions in Decors need not check it.
  bool set = false;
  glm::vec3 at{0.0f};
  glm::vec3 up{0.0f, 1.0f, 0.0f};
  glm::vec3 forward{0.0f, 0.0f, 1.0f};
  glm::vec3 radii{1.0f};          ///< shell: the ellipsoid's half sizes; wrist: the ring's (x, y)
  float size = 1.0f;              ///< the scale of what sits there
  float spread = 0.3f;            ///< front: half the distance between the eyes
  std::vector<glm::vec3> points;  ///< fingers: the tips
  int line = 0;
};

struct TypeAnchors {
  Anchor top, front, shell, sides, wrist, fingers;
};

struct DecorColors {
  uint32_t accent = 0xffffffffu;  ///< the look's second colour
};

const uint32_t kGold = 0xff30b8f0u;     // #f0b830
const uint32_t kSteel = 0xffa8a29cu;    // #9ca2a8
const uint32_t kWhite = 0xfff4f6f8u;    // #f8f6f4
const uint32_t kBlack = 0xff241e1cu;    // #1c1e24
const uint32_t kRed = 0xff2a2ae0u;      // #e02a2a
const uint32_t kCream = 0xffc8e8f4u;    // #f4e8c8
const uint32_t kCyan = 0xfff0e040u;     // #40e0f0
const uint32_t kYellow = 0xff20dcffu;   // #ffdc20
const uint32_t kLeather = 0xff285070u;  // #705028

using DecorFn = void (*)(DecorBuilder& b, const TypeAnchors& a, const DecorColors& c);

/// The frame of an anchor: right, up, forward.
struct Frame {
  glm::vec3 right, up, forward;
};
Frame FrameOf(const Anchor& a) {
  const glm::vec3 up = glm::normalize(a.up);
  // Forward need not be at right angles to up in the recipe. Right comes from their cross product
  // and forward is then rebuilt from right and up, giving three perpendicular unit vectors. Up (0,
  // 1, 0) with forward (0, 0, 1) gives right (1, 0, 0).
  const glm::vec3 right = glm::normalize(glm::cross(up, a.forward));
  return {right, up, glm::cross(right, up)};
}
// The vectors become the matrix columns, so a box turned by this has its x, y and z sizes along
// right, up and forward. The conversion needs the perpendicular unit vectors that FrameOf returns.
glm::quat RotationOf(const Frame& f) { return glm::quat_cast(glm::mat3(f.right, f.up, f.forward)); }

// Maps a recipe's name for a model change to the anchor it needs and the function that builds it.
// Dimensions are mostly fractions of the anchor's size, so one function fits models of different
// scale. A function may read only the anchor named beside it, as Build checks no other.
const std::map<std::string, std::pair<const char*, DecorFn>>& Decors() {
  // Each model change names the anchor it sits on.
  static const std::map<std::string, std::pair<const char*, DecorFn>> decors = {
      {"antenna",
       {"top",
        [](DecorBuilder& b, const TypeAnchors& a, const DecorColors&) {
          const Frame f = FrameOf(a.top);
          const float s = a.top.size;
          b.Cone(a.top.at, f.up, 0.08f * s, 0.7f * s, 6, kSteel, 0.06f * s);
          // The ball reaches from 0.6 to 0.9 of the size and so swallows the rod's end at 0.7.
          b.Sphere(a.top.at + f.up * (0.75f * s), 0.15f * s, kRed);
        }}},
      {"crown",
       {"top",
        [](DecorBuilder& b, const TypeAnchors& a, const DecorColors&) {
          const Frame f = FrameOf(a.top);
          const float s = a.top.size, r = 0.42f * s;
          b.Cone(a.top.at, f.up, r, 0.22f * s, 10, kGold, r);
          for (int i = 0; i < 5; ++i) {
            const float angle = kTwoPi * static_cast<float>(i) / 5.0f;
            const glm::vec3 at =
                a.top.at + f.up * (0.2f * s) + (f.right * std::cos(angle) + f.forward * std::sin(angle)) * (r * 0.85f);
            b.Cone(at, f.up, 0.11f * s, 0.32f * s, 5, kGold);
            b.Sphere(at + f.up * (0.34f * s), 0.05f * s, kRed, 5, 3);
          }
        }}},
      {"horns",
       {"top",
        [](DecorBuilder& b, const TypeAnchors& a, const DecorColors&) {
          const Frame f = FrameOf(a.top);
          const float s = a.top.size;
          for (float side : {-1.0f, 1.0f}) {
            const glm::vec3 base = a.top.at + f.right * (side * 0.38f * s);
            b.Cone(base, glm::normalize(f.up + f.right * (side * 0.55f)), 0.16f * s, 0.62f * s, 7, kCream);
          }
        }}},
      {"bow",
       {"top",
        [](DecorBuilder& b, const TypeAnchors& a, const DecorColors& c) {
          const Frame f = FrameOf(a.top);
          const float s = a.top.size;
          const glm::quat r = RotationOf(f);
          for (float side : {-1.0f, 1.0f}) {
            // The tilt is about the frame's forward axis and changes sign with the side, so the
            // outer ends of both loops rise.
            const glm::quat tilt = r * glm::angleAxis(side * 0.5f, glm::vec3(0, 0, 1));
            b.Box(a.top.at + f.up * (0.18f * s) + f.right * (side * 0.26f * s), glm::vec3(0.46f, 0.28f, 0.12f) * s,
                  tilt, c.accent);
          }
          b.Box(a.top.at + f.up * (0.18f * s), glm::vec3(0.16f, 0.2f, 0.16f) * s, r, Mix(c.accent, kBlack, 0.25f));
        }}},
      {"halo",
       {"top",
        [](DecorBuilder& b, const TypeAnchors& a, const DecorColors&) {
          const Frame f = FrameOf(a.top);
          const float s = a.top.size, r = 0.5f * s;
          const glm::vec3 centre = a.top.at + f.up * (0.55f * s);
          for (int i = 0; i < 12; ++i) {
            const float angle = kTwoPi * (static_cast<float>(i) + 0.5f) / 12.0f;
            const glm::vec3 d = f.right * std::cos(angle) + f.forward * std::sin(angle);
            // Turning about up by a positive angle takes right towards minus forward, hence the
            // minus sign. The box's thin x side then faces outward and its long z side follows the
            // ring.
            const glm::quat turn = glm::angleAxis(-angle, f.up) * RotationOf(f);
            // A twelfth of the ring needs about 2 * 0.5 * tan(15 degrees) = 0.27 of the size, so
            // boxes 0.3 long overlap and close it.
            b.Box(centre + d * r, glm::vec3(0.09f, 0.08f, 0.3f) * s, turn, kYellow);
          }
        }}},
      {"propeller",
       {"top",
        [](DecorBuilder& b, const TypeAnchors& a, const DecorColors& c) {
          const Frame f = FrameOf(a.top);
          const float s = a.top.size;
          b.Cone(a.top.at, f.up, 0.06f * s, 0.3f * s, 6, kSteel, 0.06f * s);
          const glm::quat r = RotationOf(f) * glm::angleAxis(0.6f, glm::vec3(0, 1, 0));
          b.Box(a.top.at + f.up * (0.32f * s), glm::vec3(1.3f, 0.04f, 0.16f) * s, r, c.accent);
          b.Sphere(a.top.at + f.up * (0.34f * s), 0.08f * s, kRed, 6, 4);
        }}},
      {"mohawk",
       {"top",
        [](DecorBuilder& b, const TypeAnchors& a, const DecorColors& c) {
          const Frame f = FrameOf(a.top);
          const float s = a.top.size;
          for (int i = 0; i < 5; ++i) {
            // T runs -1, -0.5, 0, 0.5, 1 from back to front. The outer cones sit lower, are
            // shorter (0.38 against 0.5) and lean towards the middle.
            const float t = (static_cast<float>(i) - 2.0f) / 2.0f;
            b.Cone(a.top.at + f.forward * (t * 0.5f * s) - f.up * (std::fabs(t) * 0.06f * s),
                   glm::normalize(f.up - f.forward * (0.25f * t)), 0.1f * s, (0.5f - 0.12f * std::fabs(t)) * s, 4,
                   c.accent);
          }
        }}},
      {"star",
       {"top",
        [](DecorBuilder& b, const TypeAnchors& a, const DecorColors&) {
          const Frame f = FrameOf(a.top);
          const float s = a.top.size;
          std::vector<glm::vec2> points;
          for (int i = 0; i < 10; ++i) {
            const float angle = kTwoPi * static_cast<float>(i) / 10.0f;
            const float r = (i % 2 == 0 ? 0.5f : 0.22f) * s;
            points.push_back({r * std::sin(angle), r * std::cos(angle)});
          }
          // The plate lies flat across the up direction. Lifted by 0.04 with half a thickness of
          // 0.05, it sinks 0.01 into the surface, so no gap opens beneath it.
          b.Prism(points, a.top.at + f.up * (0.04f * s), f.right, f.forward, 0.1f * s, kGold);
        }}},
      {"bolt",
       {"top",
        [](DecorBuilder& b, const TypeAnchors& a, const DecorColors&) {
          const Frame f = FrameOf(a.top);
          const float s = a.top.size;
          const std::vector<glm::vec2> points = {{0.12f, 0.5f},   {-0.22f, -0.02f}, {0.0f, -0.02f},
                                                 {-0.12f, -0.5f}, {0.24f, 0.06f},   {0.02f, 0.06f}};
          std::vector<glm::vec2> scaled;
          for (const glm::vec2& p : points) scaled.push_back(p * s);
          b.Prism(scaled, a.top.at + f.up * (0.04f * s), f.right, f.forward, 0.1f * s, kYellow);
        }}},
      {"gem",
       {"top",
        [](DecorBuilder& b, const TypeAnchors& a, const DecorColors&) {
          const Frame f = FrameOf(a.top);
          const float s = a.top.size;
          const glm::vec3 centre = a.top.at + f.up * (0.16f * s);
          // The lower tip falls exactly on the anchor and the upper one at 0.32 of the size above
          // it.
          const glm::vec3 top = centre + f.up * (0.16f * s), bottom = centre - f.up * (0.16f * s);
          for (int i = 0; i < 6; ++i) {
            const float a0 = kTwoPi * static_cast<float>(i) / 6.0f, a1 = kTwoPi * static_cast<float>(i + 1) / 6.0f;
            const glm::vec3 p0 = centre + (f.right * std::cos(a0) + f.forward * std::sin(a0)) * (0.26f * s);
            const glm::vec3 p1 = centre + (f.right * std::cos(a1) + f.forward * std::sin(a1)) * (0.26f * s);
            b.Triangle(top, p0, p1, kCyan, centre);
            b.Triangle(bottom, p1, p0, Mix(kCyan, kBlack, 0.3f), centre);
          }
        }}},
      {"eyes",
       {"front",
        [](DecorBuilder& b, const TypeAnchors& a, const DecorColors&) {
          const Frame f = FrameOf(a.front);
          const float s = a.front.size;
          for (float side : {-1.0f, 1.0f}) {
            // Spread is in model units and is not multiplied by size, so a larger eye does not
            // move further out.
            const glm::vec3 eye = a.front.at + f.right * (side * a.front.spread);
            b.Sphere(eye, 0.24f * s, kWhite);
            // The pupil reaches 0.17 + 0.1 = 0.27 forward, past the eyeball's 0.24, so it shows
            // through the front.
            b.Sphere(eye + f.forward * (0.17f * s) + f.up * (0.02f * s), 0.1f * s, kBlack, 6, 4);
          }
        }}},
      {"spikes",
       {"shell",
        [](DecorBuilder& b, const TypeAnchors& a, const DecorColors&) {
          // Evenly spread over the shell (a spiral), leaving the top cap free for the fuse or cap.
          constexpr int kSpikes = 22;
          const float s = a.shell.size;
          for (int i = 0; i < kSpikes; ++i) {
            // Equal steps in height give equal areas on a sphere. The 22 heights run from about
            // 0.71 to -0.81, where 1 would be the very top.
            const float y = 0.75f - 1.6f * (static_cast<float>(i) + 0.5f) / static_cast<float>(kSpikes);
            const float ring = std::sqrt(std::max(0.0f, 1.0f - y * y));
            // Radians, about 137.5 degrees a step, so consecutive spikes land far apart round the
            // shell.
            const float angle = static_cast<float>(i) * 2.39996f;
            const glm::vec3 unit(ring * std::cos(angle), y, ring * std::sin(angle));
            // Bases start at 92% of the shell's radii, so the flat ends are buried in the surface.
            const glm::vec3 at = a.shell.at + unit * a.shell.radii * 0.92f;
            // On an ellipsoid the outward direction is the unit point divided by the radii, not
            // the direction from the centre. Using the latter would make spikes lean on a
            // flattened shell.
            const glm::vec3 normal = glm::normalize(unit / a.shell.radii);
            b.Cone(at, normal, 0.13f * s, 0.5f * s, 5, kSteel);
          }
        }}},
      {"belt",
       {"shell",
        [](DecorBuilder& b, const TypeAnchors& a, const DecorColors& c) {
          const float s = a.shell.size;
          for (int i = 0; i < 16; ++i) {
            const float angle = kTwoPi * (static_cast<float>(i) + 0.5f) / 16.0f;
            const glm::vec3 d(std::cos(angle) * a.shell.radii.x, 0.0f, std::sin(angle) * a.shell.radii.z);
            const glm::quat turn = glm::angleAxis(-angle, glm::vec3(0, 1, 0));
            // On a round shell a sixteenth of the belt needs about 0.406 of the radius at this
            // distance, so 0.42 makes neighbouring boxes overlap.
            b.Box(a.shell.at + d * 1.02f, glm::vec3(0.12f * s, 0.3f * s, glm::length(d) * 0.42f), turn, c.accent);
            if (i % 4 == 0) b.Sphere(a.shell.at + d * 1.1f, 0.09f * s, kGold, 5, 3);
          }
        }}},
      {"wings",
       {"sides",
        [](DecorBuilder& b, const TypeAnchors& a, const DecorColors&) {
          const float s = a.sides.size;
          for (float side : {-1.0f, 1.0f}) {
            // The recipe gives the root of the wing on the +x side; the other is its mirror image
            // in x, and the outline below is mirrored the same way.
            const glm::vec3 root = a.sides.at * glm::vec3(side, 1.0f, 1.0f);
            const std::vector<glm::vec2> feather = {{0.0f, 0.0f},    {0.9f, 0.55f}, {1.1f, 0.2f},
                                                    {0.95f, -0.05f}, {0.7f, -0.2f}, {0.3f, -0.2f}};
            std::vector<glm::vec2> scaled;
            for (const glm::vec2& p : feather) scaled.push_back({p.x * s * side, p.y * s});
            b.Prism(scaled, root, glm::vec3(1, 0, 0), glm::normalize(glm::vec3(0, 1, -0.4f)), 0.08f * s, kWhite);
          }
        }}},
      {"watch",
       {"wrist",
        [](DecorBuilder& b, const TypeAnchors& a, const DecorColors&) {
          const float s = a.wrist.size;
          for (int i = 0; i < 14; ++i) {
            const float angle = kTwoPi * (static_cast<float>(i) + 0.5f) / 14.0f;
            const glm::vec3 d(std::cos(angle) * a.wrist.radii.x, std::sin(angle) * a.wrist.radii.y, 0.0f);
            const glm::quat turn = glm::angleAxis(angle, glm::vec3(0, 0, 1));
            b.Box(a.wrist.at + d, glm::vec3(0.08f * s, 0.3f * s, 0.5f * s), turn, kLeather);
          }
          const glm::vec3 face = a.wrist.at + glm::vec3(0.0f, a.wrist.radii.y, 0.0f);
          b.Cone(face, glm::vec3(0, 1, 0), 0.42f * s, 0.12f * s, 10, kSteel, 0.42f * s);
          // The parts are stacked on the wrist's top: case from 0 to 0.12, dial from 0.12 to 0.15,
          // and the hand resting on the dial from 0.15 to 0.17.
          b.Cone(face + glm::vec3(0, 0.12f * s, 0), glm::vec3(0, 1, 0), 0.34f * s, 0.03f * s, 10, kWhite, 0.34f * s);
          b.Box(face + glm::vec3(0.0f, 0.16f * s, 0.1f * s), glm::vec3(0.04f, 0.02f, 0.22f) * s, glm::quat(1, 0, 0, 0),
                kBlack);
        }}},
      {"bracelet",
       {"wrist",
        [](DecorBuilder& b, const TypeAnchors& a, const DecorColors&) {
          const float s = a.wrist.size;
          for (int i = 0; i < 10; ++i) {
            const float angle = kTwoPi * (static_cast<float>(i) + 0.5f) / 10.0f;
            const glm::vec3 d(std::cos(angle), std::sin(angle), 0.0f);
            const glm::vec3 at = a.wrist.at + d * a.wrist.radii;
            b.Box(at, glm::vec3(0.32f, 0.32f, 0.4f) * s, glm::angleAxis(angle, glm::vec3(0, 0, 1)), kBlack);
            // The spike starts 0.14 out, inside the bead's half width of 0.16, so it grows out of
            // the bead without a gap.
            b.Cone(at + d * (0.14f * s), d, 0.1f * s, 0.3f * s, 5, kSteel);
          }
        }}},
      {"rings",
       {"fingers",
        [](DecorBuilder& b, const TypeAnchors& a, const DecorColors&) {
          const float s = a.fingers.size;
          // Takes every second fingertip: with five points, numbers 0, 2 and 4. The stone on the
          // first is red and the others are cyan.
          for (size_t i = 0; i < a.fingers.points.size(); i += 2) {
            const glm::vec3 at = a.fingers.points[i];
            b.Cone(at - glm::vec3(0, 0, 0.1f * s), glm::vec3(0, 0, 1), 0.5f * s, 0.2f * s, 8, kGold, 0.5f * s);
            b.Sphere(at + glm::vec3(0, 0.5f * s, 0), 0.16f * s, i == 0 ? kRed : kCyan, 6, 4);
          }
        }}},
      {"claws",
       {"fingers",
        [](DecorBuilder& b, const TypeAnchors& a, const DecorColors&) {
          const float s = a.fingers.size;
          for (const glm::vec3& tip : a.fingers.points) {
            b.Cone(tip, glm::normalize(glm::vec3(0.0f, 0.35f, 1.0f)), 0.16f * s, 0.8f * s, 5, kCream);
          }
        }}},
      {"bandage",
       {"shell",
        [](DecorBuilder& b, const TypeAnchors& a, const DecorColors&) {
          const float s = a.shell.size;
          const glm::vec3 r = a.shell.radii;
          for (int i = 0; i < 3; ++i) {
            const float z = a.shell.at.z + (static_cast<float>(i) - 1.0f) * r.z * 0.55f;
            const glm::quat tilt = glm::angleAxis(0.12f * static_cast<float>(i - 1), glm::vec3(0, 1, 0));
            const glm::vec3 c(a.shell.at.x, a.shell.at.y, z);
            // Four slabs make a square hoop round the shell. They are 2.1 radii long, slightly
            // more than the full width, so that their ends meet at the corners.
            b.Box(c + glm::vec3(0, r.y, 0), glm::vec3(r.x * 2.1f, 0.2f * s, 0.5f * s), tilt, kWhite);
            b.Box(c - glm::vec3(0, r.y, 0), glm::vec3(r.x * 2.1f, 0.2f * s, 0.5f * s), tilt, kWhite);
            b.Box(c + glm::vec3(r.x, 0, 0), glm::vec3(0.2f * s, r.y * 2.1f, 0.5f * s), tilt, kWhite);
            b.Box(c - glm::vec3(r.x, 0, 0), glm::vec3(0.2f * s, r.y * 2.1f, 0.5f * s), tilt, kWhite);
          }
        }}},
  };
  return decors;
}

// Reads one anchor; keys left out keep the defaults of Anchor. If both 'at' and 'center' are
// present, 'center' wins because it is read last.
Anchor ReadAnchor(const RecipeValue& v) {
  Anchor a;
  a.set = true;
  a.line = v.line();
  if (v.Has("at")) a.at = v["at"].Vec3();
  if (v.Has("center")) a.at = v["center"].Vec3();
  if (v.Has("up")) a.up = v["up"].Vec3();
  if (v.Has("forward")) a.forward = v["forward"].Vec3();
  if (v.Has("radii")) a.radii = v["radii"].Vec3();
  a.size = static_cast<float>(v.Number("size", 1.0, 0.001, 100.0));
  a.spread = static_cast<float>(v.Number("spread", 0.3, 0.0, 100.0));
  if (v.Has("points")) {
    const RecipeValue points = v["points"];
    for (size_t i = 0; i < points.size(); ++i) a.points.push_back(points[i].Vec3());
  }
  // FrameOf would divide by zero for parallel or zero directions. The check runs on the final
  // values, defaults included: a recipe that sets only up to (0, 0, 1) fails, as it equals the
  // default forward, and has to give forward too.
  if (glm::length(a.up) < 1e-6f || glm::length(glm::cross(a.up, a.forward)) < 1e-6f) {
    v.Fail("'up' and 'forward' must be two different directions");
  }
  return a;
}

// One entry of the recipe's looks, shared by all types. Colour B also becomes the accent of a
// model change.
struct Look {
  std::string name;
  std::string pattern;
  uint32_t a = 0xffffffffu, b = 0xffffffffu;
  float glow = 0.0f;
};

}  // namespace

// The order is the map's, alphabetical, not the order in which the table is written.
const std::vector<std::string>& SkinBuilder::PatternNames() {
  static const std::vector<std::string> names = [] {
    std::vector<std::string> out;
    for (const auto& [name, cover] : Patterns()) out.push_back(name);
    return out;
  }();
  return names;
}

std::vector<uint32_t> SkinBuilder::Pattern(const std::string& name, uint32_t a, uint32_t b, int size) {
  const auto found = Patterns().find(name);
  // An unknown name or a size of zero or less gives an empty tile instead of an error. Build never
  // meets the first case, since it checks the names beforehand.
  if (found == Patterns().end() || size <= 0) return {};
  const Cover cover = found->second;
  std::vector<uint32_t> pixels(static_cast<size_t>(size) * static_cast<size_t>(size));
  // Four samples at the quarter points of the pixel. A pixel with two samples in each colour
  // becomes an even mix, which softens the pattern's hard edges.
  constexpr float kOffsets[4][2] = {{0.25f, 0.25f}, {0.75f, 0.25f}, {0.25f, 0.75f}, {0.75f, 0.75f}};
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      float share = 0.0f;
      for (const auto& o : kOffsets) {
        share += cover({(static_cast<float>(x) + o[0]) / static_cast<float>(size),
                        (static_cast<float>(y) + o[1]) / static_cast<float>(size)});
      }
      // Rows are stored one after another, starting at y = 0. B comes first in the call because a
      // share of 0 must give pure B and a full share of 4 pure A.
      pixels[static_cast<size_t>(y) * static_cast<size_t>(size) + static_cast<size_t>(x)] = Mix(b, a, share / 4.0f);
    }
  }
  return pixels;
}

SkinCatalogueData SkinBuilder::Build(const RecipeDocument& doc) {
  const RecipeValue root = doc.root();
  const int patternSize = root["patternSize"].Int(4, kMaxSkinPatternSize);
  const int decorEvery = root.Int("decorEvery", 2, 1, 64);

  std::vector<Look> looks;
  const RecipeValue lookList = root["looks"];
  for (size_t i = 0; i < lookList.size(); ++i) {
    const RecipeValue v = lookList[i];
    Look look;
    look.name = v["name"].String();
    look.pattern = v["pattern"].String();
    // Checked while reading, so the error points at the look's own line and Pattern cannot return
    // an empty tile later.
    if (Patterns().count(look.pattern) == 0) v["pattern"].Fail("unknown pattern '" + look.pattern + "'");
    const RecipeValue colors = v["colors"];
    if (colors.size() != 2) colors.Fail("needs two colours");
    look.a = colors[0].Color();
    look.b = colors[1].Color();
    look.glow = static_cast<float>(v.Number("glow", 0.0, 0.0, 1.0));
    looks.push_back(look);
  }
  if (looks.empty()) lookList.Fail("needs at least one look");

  const RecipeValue prices = root["prices"];
  std::set<int> free;
  if (root.Has("free")) {
    const RecipeValue list = root["free"];
    // These are skin numbers within a type and apply to all types alike. 0 is refused because it
    // is Classic, and a number beyond a type's count has no effect.
    for (size_t i = 0; i < list.size(); ++i) free.insert(list[i].Int(1, kMaxSkinsPerType * 4));
  }

  SkinCatalogueData catalogue;
  const RecipeValue types = root["types"];
  if (types.size() != static_cast<size_t>(kSkinTypeCount)) {
    types.Fail("needs the six skin types gen, black, mul, ball, rocket, hands in that order");
  }
  for (int t = 0; t < kSkinTypeCount; ++t) {
    const RecipeValue type = types[static_cast<size_t>(t)];
    if (type["type"].String() != kTypeNames[t]) type["type"].Fail(std::string("expected '") + kTypeNames[t] + "'");
    // The wide range lets a merely too large count through to the next check, which explains the
    // real limit.
    const int count = type["count"].Int(1, 100000);
    if (count > kMaxSkinsPerType) {
      type["count"].Fail(std::to_string(count) + " skins of type " + kTypeNames[t] + ": the save holds at most " +
                         std::to_string(kMaxSkinsPerType) + " a type");
    }
    // One price list serves all types and is indexed by skin number. Entry 0 must be there but is
    // not read, as Classic costs nothing.
    if (static_cast<int>(prices.size()) < count) {
      prices.Fail("has " + std::to_string(prices.size()) + " prices for the " + std::to_string(count) +
                  " skins of type " + kTypeNames[t]);
    }
    const int firstLook = type.Int("firstLook", 0, 0, 100000);
    const int lookStep = type.Int("lookStep", 1, 1, 100000);
    const double priceScale = type.Number("priceScale", 1.0, 0.01, 100.0);

    TypeAnchors anchors;
    if (type.Has("anchors")) {
      const RecipeValue list = type["anchors"];
      const std::pair<const char*, Anchor*> names[] = {{"top", &anchors.top},     {"front", &anchors.front},
                                                       {"shell", &anchors.shell}, {"sides", &anchors.sides},
                                                       {"wrist", &anchors.wrist}, {"fingers", &anchors.fingers}};
      for (const auto& [name, anchor] : names) {
        if (list.Has(name)) *anchor = ReadAnchor(list[name]);
      }
    }
    std::vector<std::string> decorNames;
    if (type.Has("decors")) {
      const RecipeValue list = type["decors"];
      for (size_t i = 0; i < list.size(); ++i) {
        const std::string name = list[i].String();
        const auto found = Decors().find(name);
        if (found == Decors().end()) list[i].Fail("unknown model change '" + name + "'");
        const std::string needs = found->second.first;
        // The last branch takes whatever is left, so a new anchor name in Decors must be added
        // here and to the list above, or it would be treated as 'fingers'.
        const Anchor& anchor = needs == "top"     ? anchors.top
                               : needs == "front" ? anchors.front
                               : needs == "shell" ? anchors.shell
                               : needs == "sides" ? anchors.sides
                               : needs == "wrist" ? anchors.wrist
                                                  : anchors.fingers;
        if (!anchor.set) list[i].Fail("'" + name + "' sits on the anchor '" + needs + "', which this type has not");
        decorNames.push_back(name);
      }
    }

    std::vector<SkinData>& skins = catalogue.types[static_cast<size_t>(t)];
    SkinData classic;
    classic.name = "Classic";
    classic.unlock = SkinUnlock::coins;
    classic.price = 0;
    classic.color = type["classic"].Color();
    // Classic has to go in first: a skin's place in this list is its number, and the loop below
    // starts at 1.
    skins.push_back(std::move(classic));

    // Two skins of one type never look alike: a look appears once a type, and a pattern and
    // colours repeat only with a different model change.
    std::set<std::tuple<std::string, uint32_t, uint32_t, std::string>> seen;
    for (int i = 1; i < count; ++i) {
      const int j = i - 1;
      // Steps through the looks and wraps round. With 10 looks, firstLook 3 and lookStep 4 the
      // picks are 3, 7, 1, 5, 9 and then 3 again; a step sharing no factor with the number of
      // looks visits them all first.
      const Look& look = looks[static_cast<size_t>(firstLook + j * lookStep) % looks.size()];
      SkinData skin;
      skin.name = look.name;
      skin.unlock = free.count(i) != 0 ? SkinUnlock::ads : SkinUnlock::coins;
      // Read before the kind of unlock is considered, so a bad price is reported even for a skin
      // that is free.
      const int basePrice = prices[static_cast<size_t>(i)].Int(0, 100000000);
      // Prices stay round: to the nearest 50 coins.
      skin.price =
          skin.unlock == SkinUnlock::ads ? 0 : static_cast<int>(std::lround(basePrice * priceScale / 50.0) * 50);
      skin.emission = look.glow;
      skin.patternSize = static_cast<uint16_t>(patternSize);
      skin.pattern = Pattern(look.pattern, look.a, look.b, patternSize);
      std::string decor;
      // With decorEvery 2 this picks skins 1, 3, 5, and the division below gives 0, 1, 2, so the
      // type's model changes are used in order and then start over.
      if (!decorNames.empty() && i % decorEvery == decorEvery - 1) {
        decor = decorNames[static_cast<size_t>(i / decorEvery) % decorNames.size()];
        DecorBuilder builder(skin.decor);
        // Both the name and its anchor were checked when the list was read, so the lookup succeeds
        // and the anchor is set.
        Decors().at(decor).second(builder, anchors, DecorColors{look.b});
        skin.name += " + " + decor;
      }
      // The tuple holds what tells two skins apart; name, price and glow are left out, so looks
      // differing only in those count as the same. The insert fails exactly when an equal tuple is
      // already there.
      if (!seen.insert({look.pattern, look.a, look.b, decor}).second) {
        (type.Has("lookStep") ? type["lookStep"] : type["count"])
            .Fail("skin " + std::to_string(i) + " of type " + kTypeNames[t] + " (" + skin.name +
                  ") looks like an earlier one: give the type more looks or another lookStep");
      }
      skins.push_back(std::move(skin));
    }
  }
  return catalogue;
}

}  // namespace td
