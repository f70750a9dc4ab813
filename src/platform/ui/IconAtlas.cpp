/*
 * Paints the icons on the CPU, with no image input. A function for each icon returns its layers,
 * and the constructor runs them one after another, samples the layers at each pixel centre of a
 * 128-pixel cell, blends them from back to front and stores the result as straight alpha. An
 * icon's index is both its place in the name list and its cell, and the lookups and texture
 * coordinates rest on that. The last cell is kept for solid white, so icons must not reach it.
 */
#include "platform/ui/IconAtlas.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <glm/common.hpp>
#include <glm/geometric.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

namespace td {
namespace {

// Each icon is a stack of layers painted back to front; a layer is a signed distance in cell
// pixels (negative inside) and a colour, optionally shaded by a vertical gradient.
using Distance = std::function<float(glm::vec2)>;

// The gradient runs over the height of the cell, not of the shape: bottom applies at y 0 and top
// at y 128, so a small shape shows only part of the range.
struct Layer {
  Distance distance;
  glm::vec4 top;
  glm::vec4 bottom;
};

constexpr float kPi = 3.14159265f;

float Circle(glm::vec2 p, glm::vec2 c, float r) { return glm::length(p - c) - r; }

// A rounded box: q is measured from a box shrunk by the radius, and taking the radius off at the
// end grows it back with round corners. The first term counts outside that inner box, the second
// inside. For half size (8, 22) and radius 4 the centre gives q (-4, -18), so -4 - 4 = -8, the way
// to the nearest side.
float Box(glm::vec2 p, glm::vec2 c, glm::vec2 half, float radius) {
  const glm::vec2 q = glm::abs(p - c) - half + glm::vec2(radius);
  return glm::length(glm::max(q, glm::vec2(0.0f))) + std::min(std::max(q.x, q.y), 0.0f) - radius;
}

// The distance to a thick line with round ends. h is the nearest point's share of the way from a
// to b, held to 0..1 so that it stops at the ends. The two ends must differ, or the division is by
// zero.
float Segment(glm::vec2 p, glm::vec2 a, glm::vec2 b, float r) {
  const glm::vec2 pa = p - a;
  const glm::vec2 ba = b - a;
  const float h = std::clamp(glm::dot(pa, ba) / glm::dot(ba, ba), 0.0f, 1.0f);
  return glm::length(pa - ba * h) - r;
}

// A convex or star polygon by the even-odd rule with an exact edge distance.
float Polygon(glm::vec2 p, const std::vector<glm::vec2>& v) {
  // d holds the squared distance to the nearest edge until the end, which saves a root per edge.
  // The list needs at least one point, and neighbouring points must differ because the edge length
  // is a divisor.
  float d = glm::dot(p - v[0], p - v[0]);
  float s = 1.0f;
  for (size_t i = 0, j = v.size() - 1; i < v.size(); j = i, ++i) {
    const glm::vec2 e = v[j] - v[i];
    const glm::vec2 w = p - v[i];
    const glm::vec2 b = w - e * std::clamp(glm::dot(w, e) / glm::dot(e, e), 0.0f, 1.0f);
    d = std::min(d, glm::dot(b, b));
    // An edge flips the sign when it crosses the height of p on one chosen side of it. Pairing >=
    // with < counts a corner exactly level with p once, not twice; a double count would turn
    // inside into outside.
    const bool c1 = p.y >= v[i].y;
    const bool c2 = p.y < v[j].y;
    const bool c3 = e.x * w.y > e.y * w.x;
    if ((c1 && c2 && c3) || (!c1 && !c2 && !c3)) s = -s;
  }
  return s * std::sqrt(d);
}

// Outer and inner corners alternate, starting with an outer one straight up. Five points give ten
// corners, 36 degrees apart.
std::vector<glm::vec2> StarPoints(glm::vec2 c, float outer, float inner, int points) {
  std::vector<glm::vec2> result;
  for (int i = 0; i < points * 2; ++i) {
    const float angle = kPi * 0.5f + static_cast<float>(i) * kPi / static_cast<float>(points);
    const float r = (i % 2 == 0) ? outer : inner;
    result.push_back(c + r * glm::vec2(std::cos(angle), std::sin(angle)));
  }
  return result;
}

// The colour is packed as 0xRRGGBB: 0xff8000 gives red 1, green about 0.5 and blue 0.
glm::vec4 Rgb(int hex, float alpha = 1.0f) {
  return {static_cast<float>((hex >> 16) & 0xff) / 255.0f, static_cast<float>((hex >> 8) & 0xff) / 255.0f,
          static_cast<float>(hex & 0xff) / 255.0f, alpha};
}

Layer Flat(Distance d, int hex) { return {std::move(d), Rgb(hex), Rgb(hex)}; }
Layer Shaded(Distance d, int topHex, int bottomHex) { return {std::move(d), Rgb(topHex), Rgb(bottomHex)}; }

// The first disc sits four pixels lower than the face, so it shows as a dark lower edge. The
// absolute distance to a circle of radius 40, less 4, makes a ring from radius 36 to 44.
std::vector<Layer> Coin() {
  const glm::vec2 c{64.0f, 64.0f};
  return {
      Flat([c](glm::vec2 p) { return Circle(p, c + glm::vec2(0, -4), 56.0f); }, 0x8a5a00),
      Shaded([c](glm::vec2 p) { return Circle(p, c, 56.0f); }, 0xffd84a, 0xe89a10),
      Shaded([c](glm::vec2 p) { return std::abs(Circle(p, c, 40.0f)) - 4.0f; }, 0xc57a00, 0xb06a00),
      Shaded([c](glm::vec2 p) { return Circle(p, c, 36.0f); }, 0xffe680, 0xf5b82a),
      // an embossed bar and a highlight give the coin its stamped face
      Flat(
          [c](glm::vec2 p) {
            return Box(p, c, {8.0f, 22.0f}, 4.0f);
          },
          0xd08a10),
      Flat([c](glm::vec2 p) { return Circle(p, c + glm::vec2(-22, 24), 9.0f); }, 0xfff4c0),
  };
}

// The point lists are captured by value because the layers are evaluated after this function has
// returned. Taking 5 off the outline's distance grows the shape by five pixels, which leaves a
// dark border around the same polygon painted over it.
std::vector<Layer> Gem() {
  const std::vector<glm::vec2> outline{{20, 82}, {40, 108}, {88, 108}, {108, 82}, {64, 16}};
  const std::vector<glm::vec2> table{{40, 82}, {52, 108}, {76, 108}, {88, 82}};
  const std::vector<glm::vec2> left{{20, 82}, {40, 82}, {64, 16}};
  const std::vector<glm::vec2> right{{88, 82}, {108, 82}, {64, 16}};
  const std::vector<glm::vec2> shine{{44, 86}, {52, 102}, {62, 102}, {56, 86}};
  return {
      Flat([outline](glm::vec2 p) { return Polygon(p, outline) - 5.0f; }, 0x0b3a7a),
      Shaded([outline](glm::vec2 p) { return Polygon(p, outline); }, 0x4fd2ff, 0x1466d8),
      Flat([table](glm::vec2 p) { return Polygon(p, table); }, 0x8ae6ff),
      Flat([left](glm::vec2 p) { return Polygon(p, left); }, 0x2a8ff0),
      Flat([right](glm::vec2 p) { return Polygon(p, right); }, 0x0e4fb8),
      Flat([shine](glm::vec2 p) { return Polygon(p, shine); }, 0xe8fbff),
  };
}

// Both stars share a centre, so the smaller, lighter one leaves an even-looking rim of the larger
// one visible.
std::vector<Layer> Star() {
  const auto outer = StarPoints({64, 62}, 60.0f, 26.0f, 5);
  const auto inner = StarPoints({64, 62}, 44.0f, 19.0f, 5);
  return {
      Flat([outer](glm::vec2 p) { return Polygon(p, outer) - 3.0f; }, 0x9a5a00),
      Shaded([outer](glm::vec2 p) { return Polygon(p, outer); }, 0xffe14d, 0xf59e0b),
      Shaded([inner](glm::vec2 p) { return Polygon(p, inner); }, 0xfff08a, 0xffc21a),
  };
}

// The tails come first in the list so that the disc covers their upper ends.
std::vector<Layer> Badge() {
  // a rosette: a scalloped disc over two ribbon tails, with a bright centre
  const auto scallop = StarPoints({64, 72}, 50.0f, 40.0f, 12);
  const std::vector<glm::vec2> tailLeft{{40, 50}, {58, 40}, {44, 6}, {36, 18}, {24, 14}};
  const std::vector<glm::vec2> tailRight{{88, 50}, {70, 40}, {84, 6}, {92, 18}, {104, 14}};
  return {
      Flat([tailLeft](glm::vec2 p) { return Polygon(p, tailLeft); }, 0xc81e3a),
      Flat([tailRight](glm::vec2 p) { return Polygon(p, tailRight); }, 0xc81e3a),
      Flat([scallop](glm::vec2 p) { return Polygon(p, scallop) - 3.0f; }, 0x8c0f24),
      Shaded([scallop](glm::vec2 p) { return Polygon(p, scallop); }, 0xff5a6e, 0xe01e3c),
      Shaded(
          [](glm::vec2 p) {
            return Circle(p, {64, 72}, 28.0f);
          },
          0xfff3c4, 0xffd45a),
      Flat(
          [](glm::vec2 p) {
            return Circle(p, {64, 72}, 12.0f);
          },
          0xe01e3c),
  };
}

std::vector<Layer> Wrench() {
  // a diagonal handle ending in an open jaw: a ring with a square bite taken out of it
  const glm::vec2 head{86.0f, 86.0f};
  // Cuts the bite out of a solid disc: the maximum of one distance and another one negated keeps
  // what is in the first shape and not in the second. r is the point in axes turned by 45 degrees,
  // x pointing away from the handle. The bite runs from the disc's centre to 44 pixels out, past
  // the rim at 28, so the jaw is open at the end. At (100, 100) the disc gives about -8 and the
  // negated bite about 11, so the point is outside.
  auto jaw = [head](glm::vec2 p) {
    const float ring = Circle(p, head, 28.0f);
    const glm::vec2 d = glm::normalize(glm::vec2(1.0f, 1.0f));
    const glm::vec2 q = p - head;
    const glm::vec2 r{glm::dot(q, d), glm::dot(q, glm::vec2(-d.y, d.x))};
    const float bite = Box(r, {22.0f, 0.0f}, {22.0f, 11.0f}, 2.0f);
    return std::max(ring, -bite);
  };
  // The minimum joins handle and jaw. The handle must stop short of the head's centre or it would
  // fill the bite: its end is about 17 pixels away, and its radius of 13 leaves about 4.
  auto shape = [jaw](glm::vec2 p) { return std::min(jaw(p), Segment(p, {28, 28}, {74, 74}, 13.0f)); };
  return {
      Flat([shape](glm::vec2 p) { return shape(p) - 4.0f; }, 0x2f3a46),
      Shaded(shape, 0xe3e9ef, 0x8d9aa8),
      Flat(
          [](glm::vec2 p) {
            return Circle(p, {30, 30}, 5.0f);
          },
          0x4a5663),
  };
}

std::vector<Layer> Lock() {
  // the shackle: the upper half of a ring, its legs running down into the body
  auto hoop = [](glm::vec2 p) {
    // The ring spans radius 18 to 34 around x 64, so at y 78 its left side covers x 30 to 46,
    // exactly the width of the left leg. Changing the radius or the thickness means moving the
    // legs too. The legs end at y 54, below the body's top at 74, and the body is painted over
    // them.
    if (p.y >= 78.0f) return std::abs(Circle(p, {64, 78}, 26.0f)) - 8.0f;
    return std::min(Box(p, {38, 66}, {8, 12}, 0.0f), Box(p, {90, 66}, {8, 12}, 0.0f));
  };
  auto body = [](glm::vec2 p) { return Box(p, {64, 40}, {44, 34}, 10.0f); };
  auto hole = [](glm::vec2 p) { return std::min(Circle(p, {64, 46}, 9.0f), Box(p, {64, 32}, {4, 12}, 2.0f)); };
  return {
      Shaded(hoop, 0xd7dde4, 0x8f9aa6),
      Flat([body](glm::vec2 p) { return body(p) - 4.0f; }, 0x7a4a00),
      Shaded(body, 0xffcf3a, 0xe08a00),
      Flat(hole, 0x5a3300),
  };
}

std::vector<Layer> Bomb() {
  // a round bomb in light greys, so that a tint gives it a kind's colour, with its cap, a
  // curled fuse and a spark
  const glm::vec2 c{58.0f, 54.0f};
  auto fuse = [](glm::vec2 p) { return std::abs(Circle(p, {98, 86}, 18.0f)) - 3.5f; };
  // Keeps only the upper left part of the ring. Elsewhere the large distance yields no coverage,
  // even after the outline layer takes 1.5 off it.
  auto fuseArc = [fuse](glm::vec2 p) { return p.x < 98.0f && p.y > 80.0f ? fuse(p) : 1e3f; };
  const auto spark = StarPoints({104, 110}, 16.0f, 6.0f, 6);
  return {
      Flat([fuseArc](glm::vec2 p) { return fuseArc(p) - 1.5f; }, 0x3a2a1a),
      Flat(fuseArc, 0xc8a070),
      Flat([c](glm::vec2 p) { return Circle(p, c, 46.0f) - 4.0f; }, 0x303338),
      Shaded([c](glm::vec2 p) { return Circle(p, c, 46.0f); }, 0xf4f4f4, 0x9a9ea6),
      Flat(
          [](glm::vec2 p) {
            return Box(p, {86, 84}, {12, 10}, 3.0f);
          },
          0x50555c),
      Flat([c](glm::vec2 p) { return Circle(p, c + glm::vec2(-18, 18), 11.0f); }, 0xffffff),
      Flat([spark](glm::vec2 p) { return Polygon(p, spark); }, 0xffb020),
      Flat(
          [](glm::vec2 p) {
            return Circle(p, {104, 110}, 5.0f);
          },
          0xfff4c0),
  };
}

}  // namespace

// The buffer starts as zeros, so cells without an icon stay fully transparent.
IconAtlas::IconAtlas() : pixels_(static_cast<size_t>(width() * height() * 4), 0) {
  // The order here fixes the indices, from coin at 0 to bomb at 6. The list has to stay below 16
  // entries, since cell 15 is overwritten with white afterwards.
  const std::array<std::pair<const char*, std::vector<Layer> (*)()>, 7> icons{{{"coin", Coin},
                                                                               {"gem", Gem},
                                                                               {"star", Star},
                                                                               {"badge", Badge},
                                                                               {"wrench", Wrench},
                                                                               {"lock", Lock},
                                                                               {"bomb", Bomb}}};
  for (const auto& [name, make] : icons) {
    const int index = static_cast<int>(names_.size());
    names_.emplace_back(name);
    const std::vector<Layer> layers = make();
    for (int y = 0; y < kCell; ++y) {
      for (int x = 0; x < kCell; ++x) {
        // Samples the middle of the pixel, so shapes are not shifted by half a pixel.
        const glm::vec2 p{static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f};
        glm::vec4 out{0.0f};  // premultiplied while compositing
        for (const Layer& layer : layers) {
          // Smooths the edge over one pixel: a distance of -0.5 or less is full coverage, 0 is
          // half, and 0.5 or more is none.
          const float coverage = std::clamp(0.5f - layer.distance(p), 0.0f, 1.0f);
          if (coverage <= 0.0f) continue;
          const glm::vec4 color = glm::mix(layer.bottom, layer.top, p.y / static_cast<float>(kCell));
          const float a = color.a * coverage;
          // Puts the layer over what is already there. Two opaque layers that both half cover a
          // pixel give alpha 0.5, then 0.5 + 0.5 * 0.5 = 0.75.
          out = glm::vec4(glm::vec3(color) * a, a) + out * (1.0f - a);
        }
        const size_t offset = (static_cast<size_t>(cellY(index) * kCell + y) * static_cast<size_t>(width()) +
                               static_cast<size_t>(cellX(index) * kCell + x)) *
                              4;
        // Divides the alpha back out, because the atlas holds straight alpha. A pixel that no
        // layer touched would divide by zero, so it becomes black with alpha 0.
        const glm::vec3 straight = out.a > 0.0f ? glm::vec3(out) / out.a : glm::vec3(0.0f);
        for (int c = 0; c < 3; ++c)
          pixels_[offset + static_cast<size_t>(c)] = static_cast<uint8_t>(std::lround(straight[c] * 255.0f));
        pixels_[offset + 3] = static_cast<uint8_t>(std::lround(out.a * 255.0f));
      }
    }
  }
  // The last cell of the atlas is solid white (quads without an icon sample it).
  const int white = kColumns * kRows - 1;
  // The whole cell is filled, not a single texel, so filtering around its centre mixes white only
  // with white.
  for (int y = 0; y < kCell; ++y) {
    for (int x = 0; x < kCell; ++x) {
      const size_t offset = (static_cast<size_t>(cellY(white) * kCell + y) * static_cast<size_t>(width()) +
                             static_cast<size_t>(cellX(white) * kCell + x)) *
                            4;
      for (int c = 0; c < 4; ++c) pixels_[offset + static_cast<size_t>(c)] = 255;
    }
  }
}

// Names must match exactly, including case.
int IconAtlas::Find(std::string_view name) const {
  for (size_t i = 0; i < names_.size(); ++i) {
    if (names_[i] == name) return static_cast<int>(i);
  }
  return -1;
}

// The index is not checked: -1 from Find would give a negative coordinate, so callers have to rule
// it out first, as Label::Populate does.
glm::vec2 IconAtlas::uvMin(int index) const {
  return {static_cast<float>(cellX(index) * kCell) / static_cast<float>(width()),
          static_cast<float>(cellY(index) * kCell) / static_cast<float>(height())};
}

glm::vec2 IconAtlas::uvMax(int index) const {
  // One cell is 1/8 of the width and 1/2 of the height, so icon 0 ends at (0.125, 0.5).
  return uvMin(index) + glm::vec2(static_cast<float>(kCell) / static_cast<float>(width()),
                                  static_cast<float>(kCell) / static_cast<float>(height()));
}

// The centre of cell 15 is (0.9375, 0.75), 64 texels from the cell's borders.
glm::vec2 IconAtlas::whiteUv() const {
  const int white = kColumns * kRows - 1;
  return (uvMin(white) + uvMax(white)) * 0.5f;
}

// Positions outside the cell and indices without an icon read as 0, the same value as a
// transparent pixel. The white cell counts as having no icon.
uint32_t IconAtlas::CellPixel(int index, int x, int y) const {
  if (index < 0 || index >= count() || x < 0 || y < 0 || x >= kCell || y >= kCell) return 0;
  const size_t offset = (static_cast<size_t>(cellY(index) * kCell + y) * static_cast<size_t>(width()) +
                         static_cast<size_t>(cellX(index) * kCell + x)) *
                        4;
  // Red lands in the highest byte and alpha in the lowest, whatever the machine's byte order.
  return static_cast<uint32_t>(pixels_[offset]) << 24 | static_cast<uint32_t>(pixels_[offset + 1]) << 16 |
         static_cast<uint32_t>(pixels_[offset + 2]) << 8 | pixels_[offset + 3];
}

}  // namespace td
