#include "content_builder/Archetypes.h"

#include <algorithm>
#include <cmath>

namespace td {
namespace {

constexpr float G = Archetypes::kGroundLevel;
constexpr float kWall = 1.0f;        // wall thickness
constexpr float kSlab = 1.0f;        // floor slab thickness
constexpr float kStorey = 10.0f;     // wall height of a storey
constexpr float kPane = 0.3f;        // glass thickness, mounted on a wall's outer face
constexpr float kPaneWidth = 8.0f;
constexpr float kPaneGap = 6.0f;  // wall between two panes: few, wide windows keep the pieces few and big
// A storey's wall up to this long is one piece, longer ones are cut in equal segments; slab tiles
// take the same cuts, so each tile lies on the two long-wall segments under it.
constexpr float kWallSegment = 30.0f;
constexpr float kSlabTile = 30.0f;
// Walls across the slab's span (end walls, cross walls) stop this far under it: a slab rests on
// its two long walls alone, so knocking out one of them may bring it down. The support rays of
// a slab run 0.1 under its base.
constexpr float kInfillGap = 0.2f;
constexpr float kNeighbourGap = 2.0f * kPane;  // between blocks side by side: both walls' panes fit
constexpr float kLeg = 1.4f;                   // side of a leg tower's square legs
constexpr float kQuarterRadius = 9.0f;         // round solids this wide are cut in quarters
// The round counts a piece whose base is within 1.5 of the terrain as standing on the ground.
constexpr float kPalletHeight = 2.0f;

using Poly = ConvexPolyhedron;

// The kit every archetype builds with. Pieces touch where they rest: a wall stands on the slab
// below, a slab lies on the walls' tops, a pane hangs on its wall's face.
class Kit {
 public:
  Kit(StructureBuilder& b, const ArchetypeStyle& s, ArchetypeSpots& spots) : b(b), s(s), spots(spots) {}

  StructureBuilder& b;
  const ArchetypeStyle& s;
  ArchetypeSpots& spots;

  Random& rnd() { return b.random(); }

  template <class F>
  static void Segments(float a, float z, float maxLength, F f) {
    const int n = std::max(1, static_cast<int>(std::ceil((z - a) / maxLength - 1e-4f)));
    for (int i = 0; i < n; ++i) f(a + (z - a) * i / n, a + (z - a) * (i + 1) / n);
  }

  // Panes along [a, z] of a wall whose outer face is at FACE on axis ACROSS (0 x, 2 z), facing SIDE (-1, +1).
  void Windows(float a, float z, int along, float face, int side, float y, float h, float doorAt) {
    const float slot = kPaneWidth + kPaneGap;
    const int count = static_cast<int>((z - a - 1.5f) / slot);
    if (count < 1) return;
    const float start = (a + z) * 0.5f - slot * (count - 1) * 0.5f;
    const float sill = y + h * 0.3f, top = std::min(y + h * 0.3f + std::clamp(h * 0.5f, 4.0f, 6.5f), y + h - 0.5f);
    for (int i = 0; i < count; ++i) {
      const float c = start + slot * i;
      if (std::abs(c - doorAt) < kPaneWidth) continue;
      if (rnd().Value() > s.windowShare) continue;
      glm::vec3 lo, hi;
      lo[along] = c - kPaneWidth * 0.5f;
      hi[along] = c + kPaneWidth * 0.5f;
      lo.y = sill;
      hi.y = top;
      const int across = 2 - along;
      lo[across] = side < 0 ? face - kPane : face;
      hi[across] = side < 0 ? face : face + kPane;
      b.Box(lo, hi, MaterialKind::glass, s.glassColor);
    }
  }

  // Four walls of a storey on the rectangle [x0, x0 + w] x [z0, z0 + d] from Y, H tall. The
  // walls along x carry the slab above; the end walls between them stop kInfillGap short of it.
  /// SEGMENT: the longest wall piece.
  void Walls(float x0, float z0, float w, float d, float y, float h, MaterialKind m, uint32_t color, bool windows,
             bool door, float segment = kWallSegment) {
    const float x1 = x0 + w, z1 = z0 + d;
    const float doorAt = door ? (x0 + x1) * 0.5f : 1e9f;
    Segments(x0, x1, segment, [&](float a, float z) {
      b.Box({a, y, z0}, {z, y + h, z0 + kWall}, m, color);
      b.Box({a, y, z1 - kWall}, {z, y + h, z1}, m, color);
    });
    Segments(z0 + kWall, z1 - kWall, segment, [&](float a, float z) {
      b.Box({x0, y, a}, {x0 + kWall, y + h - kInfillGap, z}, m, color);
      b.Box({x1 - kWall, y, a}, {x1, y + h - kInfillGap, z}, m, color);
    });
    if (door) b.Box({doorAt - 1.8f, y, z0 - kPane}, {doorAt + 1.8f, y + 6.4f, z0}, s.accent, s.accentColor);
    if (!windows) return;
    Segments(x0, x1, kWallSegment, [&](float a, float z) {
      Windows(a, z, 0, z0, -1, y, h, doorAt);
      Windows(a, z, 0, z1, +1, y, h, 1e9f);
    });
    Segments(z0, z1, kWallSegment, [&](float a, float z) {
      Windows(a, z, 2, x0, -1, y, h, 1e9f);
      Windows(a, z, 2, x1, +1, y, h, 1e9f);
    });
  }

  void Slab(float x0, float z0, float w, float d, float y, float th, MaterialKind m, uint32_t color,
            float tile = kSlabTile) {
    Segments(x0, x0 + w, tile, [&](float a, float z) {
      Segments(z0, z0 + d, tile, [&](float c, float e) { b.Box({a, y, c}, {z, y + th, e}, m, color); });
    });
  }

  void Column(float cx, float cz, float size, float y0, float y1, float segment, MaterialKind m, uint32_t color) {
    Segments(y0, y1, segment, [&](float a, float z) {
      b.Box({cx - size * 0.5f, a, cz - size * 0.5f}, {cx + size * 0.5f, z, cz + size * 0.5f}, m, color);
    });
  }

  void Parapet(float x0, float z0, float w, float d, float y) {
    const float h = 1.6f, t = 0.8f;
    Segments(x0, x0 + w, 20.0f, [&](float a, float z) {
      b.Box({a, y, z0}, {z, y + h, z0 + t}, s.walls, s.wallColor);
      b.Box({a, y, z0 + d - t}, {z, y + h, z0 + d}, s.walls, s.wallColor);
    });
    Segments(z0 + t, z0 + d - t, 20.0f, [&](float a, float z) {
      b.Box({x0, y, a}, {x0 + t, y + h, z}, s.walls, s.wallColor);
      b.Box({x0 + w - t, y, a}, {x0 + w, y + h, z}, s.walls, s.wallColor);
    });
    spots.liquidSpots.push_back({x0 + w * 0.5f, y, z0 + d * 0.5f});
  }

  // Two sloped halves meeting at a ridge along the longer side, in segments of at most 24.
  // OVERHANG reaches past the eaves, ENDOVERHANG past the gable ends (0 where a neighbour stands).
  void GableRoof(float x0, float z0, float w, float d, float y, float overhang, float endOverhang) {
    const float rise = std::min(0.38f * std::min(w, d), 9.0f);
    if (w >= d) {
      const float zm = z0 + d * 0.5f;
      Segments(x0 - endOverhang, x0 + w + endOverhang, 24.0f, [&](float a, float z) {
        // Axis x: outline coordinates are (y, z).
        b.Solid(Poly::Prism({{y, z0 - overhang}, {y, zm}, {y + rise, zm}}, 0, a, z), s.roof, s.roofColor, true);
        b.Solid(Poly::Prism({{y, zm}, {y, z0 + d + overhang}, {y + rise, zm}}, 0, a, z), s.roof, s.roofColor, true);
      });
    } else {
      const float xm = x0 + w * 0.5f;
      Segments(z0 - endOverhang, z0 + d + endOverhang, 24.0f, [&](float a, float z) {
        // Axis z: outline coordinates are (x, y).
        b.Solid(Poly::Prism({{x0 - overhang, y}, {xm, y}, {xm, y + rise}}, 2, a, z), s.roof, s.roofColor, true);
        b.Solid(Poly::Prism({{xm, y}, {x0 + w + overhang, y}, {xm, y + rise}}, 2, a, z), s.roof, s.roofColor, true);
      });
    }
  }

  // Four sloped quarters of a square pyramid roof.
  void PyramidRoof(float x0, float z0, float w, float d, float y, float rise) {
    const glm::dvec3 apex(x0 + w * 0.5, y + rise, z0 + d * 0.5);
    const glm::dvec3 centre(apex.x, y, apex.z);
    const glm::dvec3 c[4] = {{x0, y, z0}, {x0 + w, y, z0}, {x0 + w, y, z0 + d}, {x0, y, z0 + d}};
    for (int i = 0; i < 4; ++i) {
      b.Solid(Poly::Pyramid({c[i], c[(i + 1) % 4], centre}, apex), s.roof, s.roofColor, true);
    }
  }

  // A round tower or tank as octagonal segments, each cut in halves when it is wide and in
  // quarters when it is wider still, so no piece runs past 30 units.
  void Octagon(float cx, float cz, float r, float y0, float y1, float segment, MaterialKind m, uint32_t color) {
    Segments(y0, y1, segment, [&](float a, float z) {
      Round(Poly::Prism(Poly::RegularOutline(8, r, cx, cz, M_PI / 8), 1, a, z), cx, cz, r, m, color, false);
    });
  }

  void Round(const Poly& solid, float cx, float cz, float r, MaterialKind m, uint32_t color, bool slope) {
    if (r < 4.0f) {
      b.Solid(solid, m, color, slope);
      return;
    }
    auto [west, east] = solid.Split({1, 0, 0}, cx);
    for (const Poly* half : {&west, &east}) {
      if (r < kQuarterRadius) {
        b.Solid(*half, m, color, slope);
        continue;
      }
      auto [south, north] = half->Split({0, 0, 1}, cz);
      b.Solid(south, m, color, slope);
      b.Solid(north, m, color, slope);
    }
  }

  void Cone(float cx, float cz, float r, float y, float rise, MaterialKind m, uint32_t color) {
    std::vector<glm::dvec3> base;
    for (const glm::dvec2& p : Poly::RegularOutline(8, r, cx, cz, M_PI / 8)) base.emplace_back(p.y, y, p.x);
    Round(Poly::Pyramid(base, {cx, y + rise, cz}), cx, cz, r, m, color, true);
  }

  // A storeyed house block: walls, windows, slabs, and a gable or a parapet on top.
  /// OVERHANG: how far the roof reaches past the walls (0 where neighbours stand close).
  /// PLINTH: height of a base slab the walls stand on, lifting them off the ground; 0 for none.
  void House(float x0, float z0, float w, float d, int storeys, bool door, uint32_t wallColor,
             float overhang = 1.0f, float plinth = 0.0f) {
    float y = G;
    if (plinth > 0.0f) {
      Slab(x0, z0, w, d, y, plinth, s.frame, s.frameColor);
      y += plinth;
    }
    for (int i = 0; i < storeys; ++i) {
      Walls(x0, z0, w, d, y, kStorey, s.walls, wallColor, true, door && i == 0);
      y += kStorey;
      Slab(x0, z0, w, d, y, kSlab, s.frame, s.frameColor);
      y += kSlab;
    }
    if (s.flatRoofs) {
      Parapet(x0, z0, w, d, y);
    } else {
      GableRoof(x0, z0, w, d, y, overhang, overhang);
    }
  }

  // Where a leg tower's ring beams run.
  enum class Bracing {
    midway,  // half way up each segment but the top one: each segment stands on the one under it
             // alone, so a leg knocked out low brings down the leg above it
    joints,  // just under each joint and under the top: a segment also rests on the two beams at
             // its foot, and whatever lies on the top rests on the top ring as well as on the legs
  };

  // A leg tower (water towers, cranes): four legs in segments joined by ring beams.
  float LegTower(float cx, float cz, float side, float height, MaterialKind m, uint32_t color,
                 float segment = 10.0f, Bracing bracing = Bracing::midway) {
    const float leg = kLeg, half = side * 0.5f;
    const float xs[2] = {cx - half, cx + half - leg}, zs[2] = {cz - half, cz + half - leg};
    const int segments = std::max(2, static_cast<int>(std::ceil(height / segment)));
    const float step = height / segments;
    for (int k = 0; k < segments; ++k) {
      const float y0 = G + step * k, y1 = y0 + step;
      for (float x : xs) {
        for (float z : zs) b.Box({x, y0, z}, {x + leg, y1, z + leg}, m, color);
      }
      const bool last = k + 1 == segments;
      if (last && bracing == Bracing::midway) break;
      // Beams between the legs: each rests against the two legs it joins.
      const float yb = bracing == Bracing::midway ? (y0 + y1) * 0.5f : y1 - 0.5f;
      b.Box({xs[0] + leg, yb - 0.5f, zs[0]}, {xs[1], yb + 0.5f, zs[0] + leg}, m, color);
      b.Box({xs[0] + leg, yb - 0.5f, zs[1]}, {xs[1], yb + 0.5f, zs[1] + leg}, m, color);
      b.Box({xs[0], yb - 0.5f, zs[0] + leg}, {xs[0] + leg, yb + 0.5f, zs[1]}, m, color);
      b.Box({xs[1], yb - 0.5f, zs[0] + leg}, {xs[1] + leg, yb + 0.5f, zs[1]}, m, color);
    }
    return G + height;
  }

  /// DEPTH: crates deep in every layer (a stepped wall); 0 for a pyramid stepping on both axes.
  /// PALLET: the stack stands on a low pallet, so its bottom crates are off the ground.
  void CrateStack(float cx, float cz, int levels, bool containers, int depth = 0, bool pallet = false) {
    const glm::vec3 size = containers ? glm::vec3(12.0f, 5.5f, 6.0f) : glm::vec3(6.0f);
    const MaterialKind m = containers ? MaterialKind::metal : s.accent;
    float base = G;
    if (pallet && levels > 0) {
      // Few long boards: they stand on the ground and outlast the round, so they should hold
      // a small share of the stack's break total. High enough that the crates on them do not
      // count as standing on the ground.
      const int nx = containers ? std::max(1, levels) : levels;
      const int nz = depth > 0 ? depth : containers ? std::max(1, (levels + 1) / 2) : levels;
      const float hx = nx * size.x * 0.5f, hz = nz * size.z * 0.5f;
      Segments(cx - hx, cx + hx, kWallSegment, [&](float a, float e) {
        b.Box({a, G, cz - hz}, {e, G + kPalletHeight, cz + hz}, s.accent, s.accentColor);
      });
      base += kPalletHeight;
    }
    for (int k = 0; k < levels; ++k) {
      const int nx = containers ? std::max(1, levels - k) : levels - k;
      const int nz = depth > 0 ? depth : containers ? std::max(1, (levels - k + 1) / 2) : levels - k;
      const float y = base + size.y * k;
      for (int i = 0; i < nx; ++i) {
        for (int j = 0; j < nz; ++j) {
          const float x = cx + (i - nx * 0.5f) * size.x, z = cz + (j - nz * 0.5f) * size.z;
          const uint32_t color = containers ? b.Pick(MaterialKind::metal) : s.accentColor;
          b.Box({x, y, z}, {x + size.x, y + size.y, z + size.z}, m, color);
        }
      }
    }
  }
};

void House(Kit& k, float s) {
  // Past one wall's length a house grows in storeys, so its walls and floors stay single pieces.
  const int storeys = std::clamp(1 + static_cast<int>(s * 1.3f), 1, 6);
  const float w = std::min(16.0f + 6.0f * s, kWallSegment), d = std::min(13.0f + 4.0f * s, 24.0f);
  k.House(-w * 0.5f, -d * 0.5f, w, d, storeys, true, k.s.wallColor);
}

void Row(Kit& k, float s) {
  // Few houses, growing taller sooner than longer: a row stays about as wide as it is high, so
  // a blast near its middle reaches the houses at its ends.
  const int count = std::min(3, 2 + static_cast<int>(s * 0.8f));
  const float d = 20.0f + 2.0f * s;
  std::vector<float> widths;
  float total = 0;
  for (int i = 0; i < count; ++i) {
    widths.push_back(18.0f + 6.0f * k.rnd().Value());
    total += widths.back();
  }
  float x = -(total + kNeighbourGap * (count - 1)) * 0.5f;
  for (int i = 0; i < count; ++i) {
    const int storeys = std::min(7, 3 + k.rnd().Range(0, 1 + static_cast<int>(s)));
    // Neighbours' roofs would meet: the roofs of a row end flush with its walls.
    k.House(x, -d * 0.5f, widths[static_cast<size_t>(i)], d, storeys, true, k.b.Pick(k.s.walls), 0.0f, kPalletHeight);
    x += widths[static_cast<size_t>(i)] + kNeighbourGap;
  }
}

// Storeys of a wide block from Y: walls, cross walls under the slab seams, slabs. Returns the top.
float Block(Kit& k, float x0, float z0, float w, float d, int storeys, float y, bool door) {
  const int tiles = std::max(1, static_cast<int>(std::ceil(w / kSlabTile - 1e-4f)));
  for (int i = 0; i < storeys; ++i) {
    k.Walls(x0, z0, w, d, y, kStorey, k.s.walls, k.s.wallColor, true, door && i == 0);
    // Cross walls under the slab seams part the flats; like the end walls they stop under the slab.
    for (int t = 1; t < tiles; ++t) {
      const float seam = x0 + w * t / tiles;
      Kit::Segments(z0 + kWall, z0 + d - kWall, kWallSegment, [&](float a, float e) {
        k.b.Box({seam - kWall * 0.5f, y, a}, {seam + kWall * 0.5f, y + kStorey - kInfillGap, e}, k.s.walls,
                k.s.wallColor);
      });
    }
    y += kStorey;
    k.Slab(x0, z0, w, d, y, kSlab, k.s.frame, k.s.frameColor, w / tiles + 0.01f);
    y += kSlab;
  }
  return y;
}

void Apartment(Kit& k, float s) {
  const int storeys = std::min(12, 3 + static_cast<int>(s * 3.0f));
  const float w = 26.0f + 14.0f * s, d = 22.0f + 3.0f * s;
  const float x0 = -w * 0.5f, z0 = -d * 0.5f;
  k.Parapet(x0, z0, w, d, Block(k, x0, z0, w, d, storeys, G, true));
}

void Tower(Kit& k, float s) {
  const float a = 16.0f + 2.0f * s;
  const int storeys = std::min(13, 4 + static_cast<int>(s * 2.5f));
  float y = G;
  for (int i = 0; i < storeys; ++i) {
    k.Walls(-a * 0.5f, -a * 0.5f, a, a, y, kStorey, k.s.walls, k.s.wallColor, i % 2 == 1, i == 0);
    y += kStorey;
    k.Slab(-a * 0.5f, -a * 0.5f, a, a, y, kSlab, k.s.frame, k.s.frameColor);
    y += kSlab;
  }
  if (k.s.flatRoofs) {
    k.Parapet(-a * 0.5f, -a * 0.5f, a, a, y);
  } else {
    k.PyramidRoof(-a * 0.5f - 0.8f, -a * 0.5f - 0.8f, a + 1.6f, a + 1.6f, y, a * 0.8f);
  }
  // A hall at its foot for the bigger towers (a church nave, a station hall).
  if (s > 1.5f) {
    const float length = std::min(20.0f + 12.0f * (s - 1.5f), 60.0f);
    k.House(a * 0.5f + kNeighbourGap, -a * 0.5f + 1.0f, length, a - 2.0f, std::min(3, 1 + static_cast<int>(s - 1.5f)), true,
            k.b.Pick(k.s.walls), kNeighbourGap - kPane - 0.05f);
  }
}

void WaterTower(Kit& k, float s) {
  // Wide legs: a bomb between two of them is too far from both to fell them. About as wide as
  // it is tall, so bombs thrown a little beside its middle still hit it. Short leg segments
  // braced at every joint give many pieces to break without one leg's loss felling the next.
  const float side = 21.0f + 1.5f * s;
  const float top = k.LegTower(0, 0, side, 14.0f + 7.0f * s, k.s.frame, k.s.frameColor, 7.0f, Kit::Bracing::joints);
  // Four deck tiles, each centred on the leg under it: a tile rests on its leg and on the two
  // top beams under it. The tank fills the deck, reaching well past the legs.
  const float platform = 2.0f * (side - kLeg);
  k.Slab(-platform * 0.5f, -platform * 0.5f, platform, platform, top, 1.0f, k.s.frame, k.s.frameColor,
         platform * 0.5f + 0.01f);
  const float r = platform * 0.5f - 1.5f, tankTop = top + 1.0f + 8.0f + 3.0f * s;
  k.Octagon(0, 0, r, top + 1.0f, tankTop, 6.0f, k.s.accent, k.s.accentColor);
  k.Cone(0, 0, r + 0.5f, tankTop, 5.0f, k.s.roof, k.s.roofColor);
  // Liquids stand on the deck's corners, outside the tank.
  const float corner = platform * 0.5f - 1.6f;
  k.spots.liquidSpots.push_back({corner, top + 1.0f, corner});
  k.spots.liquidSpots.push_back({-corner, top + 1.0f, -corner});
}

void Bridge(Kit& k, float s) {
  // Short while the bridge is small, so a blast near its middle reaches its ends; the big
  // bridges late in a country grow in length again.
  const int spans = std::min(8, 2 + static_cast<int>(s * 0.8f) + static_cast<int>(std::max(0.0f, s - 2.5f) * 2.0f));
  const int lanes = s < 1.5f ? 1 : 2;
  const float span = 20.0f + 2.0f * std::min(s, 2.0f), width = 12.0f * lanes, pierTop = G + 12.0f + 5.0f * std::min(s, 2.0f);
  const float deck = pierTop + 1.5f;  // the deck lies on girders over the piers
  const float x0 = -spans * span * 0.5f;
  const float pierHalfZ = width * 0.5f + 2.0f;
  for (int i = 0; i <= spans; ++i) {
    const float x = x0 + i * span;
    Kit::Segments(G, pierTop, 10.0f, [&](float a, float z) {
      k.b.Box({x - 2.0f, a, -pierHalfZ}, {x + 2.0f, z, pierHalfZ}, k.s.frame, k.s.frameColor);
    });
    if (i % 2 == 1 && i < spans) {
      // Pylons stand on the pier beside the deck, with beams across at mid height and the top.
      const float height = 24.0f + 8.0f * s;
      for (float side : {-1.0f, 1.0f}) {
        k.Column(x, side * (width * 0.5f + 1.0f), 1.5f, pierTop, pierTop + height, 10.0f, MaterialKind::metal,
                 k.s.accentColor);
      }
      const float inner = width * 0.5f + 0.25f, outer = width * 0.5f + 1.75f;
      k.b.Box({x - 0.75f, pierTop + height * 0.6f, -inner}, {x + 0.75f, pierTop + height * 0.6f + 1.5f, inner},
              MaterialKind::metal, k.s.accentColor);
      k.b.Box({x - 0.75f, pierTop + height, -outer}, {x + 0.75f, pierTop + height + 1.5f, outer}, MaterialKind::metal,
              k.s.accentColor);
    }
  }
  for (int i = 0; i < spans; ++i) {
    const float a = x0 + i * span, z = a + span;
    for (float g : {-width * 0.5f, width * 0.5f - 1.0f}) {
      k.b.Box({a, pierTop, g}, {z, deck, g + 1.0f}, MaterialKind::metal, k.s.accentColor);
    }
    Kit::Segments(a, z, span * 0.5f + 0.01f, [&](float c, float e) {
      Kit::Segments(-width * 0.5f, width * 0.5f, 6.01f, [&](float l0, float l1) {
        k.b.Box({c, deck, l0}, {e, deck + 1.2f, l1}, k.s.frame, k.s.frameColor);
      });
      k.b.Box({c, deck + 1.2f, -width * 0.5f}, {e, deck + 2.4f, -width * 0.5f + 0.5f}, MaterialKind::metal, k.s.accentColor);
      k.b.Box({c, deck + 1.2f, width * 0.5f - 0.5f}, {e, deck + 2.4f, width * 0.5f}, MaterialKind::metal, k.s.accentColor);
    });
  }
}

float Hall(Kit& k, float s, float x0, float z0, float y0, bool door);
// A hall's roof is cut in bays of about 15 along its length, at least two.
int HallBays(float w) { return std::max(2, static_cast<int>(std::ceil(w / 15.0f))); }

void Factory(Kit& k, float s) {
  // Past one big hall the works grow upward: floors under the hall, so a blast low in front has
  // storeys above it to bring down, and the works stay compact enough to take in one view.
  // Everything stands on the works: chimneys rise from the hall's roof, so a player who brings
  // the works down brings them down too, instead of having to fell them one by one.
  const float hallScale = std::min(s, 1.5f);
  const float w = 30.0f + 14.0f * hallScale, d = 24.0f + 6.0f * hallScale;
  const float x0 = -w * 0.5f, z0 = -d * 0.5f;
  const int floors = std::min(6, static_cast<int>(s * 1.5f));
  const float roof = Hall(k, hallScale, x0, z0, Block(k, x0, z0, w, d, floors, G, true), floors == 0);
  const int chimneys = 1 + static_cast<int>(hallScale);
  const int bays = HallBays(w);
  for (int i = 0; i < chimneys; ++i) {
    // Mid-bay on the back roof tiles, clear of the roof beams along the bay seams.
    const int bay = chimneys == 1 ? (bays - 1) / 2 : (i == 0 ? std::min(1, bays - 2) : bays - 2 + (bays == 2));
    const float cx = x0 + w * (bay + 0.5f) / bays;
    k.Octagon(cx, z0 + d * 0.72f, 3.0f, roof, roof + 20.0f + 10.0f * hallScale, 10.0f, MaterialKind::brick,
              k.b.Pick(MaterialKind::brick));
  }
}

// A hall on Y0: walls, columns down its middle, roof beams on them and roof tiles. Returns the
// top of the roof tiles.
float Hall(Kit& k, float s, float x0, float z0, float y0, bool door) {
  const float w = 30.0f + 14.0f * s, d = 24.0f + 6.0f * s, h = 12.0f;
  k.Walls(x0, z0, w, d, y0, h, k.s.walls, k.s.wallColor, true, door);
  // Roof beams on columns along the tile seams; the roof tiles lie on the beams and the walls.
  const int bays = HallBays(w);
  const float bay = w / bays;
  for (int i = 1; i < bays; ++i) {
    const float x = x0 + bay * i;
    const float zc = z0 + d * 0.5f;
    k.Column(x, zc, 1.2f, y0, y0 + h, 12.0f, MaterialKind::metal, k.s.accentColor);
    k.b.Box({x - 0.6f, y0 + h, z0}, {x + 0.6f, y0 + h + 1.2f, zc}, MaterialKind::metal, k.s.accentColor);
    k.b.Box({x - 0.6f, y0 + h, zc}, {x + 0.6f, y0 + h + 1.2f, z0 + d}, MaterialKind::metal, k.s.accentColor);
  }
  for (int i = 0; i < bays; ++i) {
    const float a = x0 + bay * i + (i == 0 ? 0.0f : 0.6f), z = x0 + bay * (i + 1) - (i + 1 == bays ? 0.0f : 0.6f);
    k.b.Box({a, y0 + h, z0 + kWall}, {z, y0 + h + 1.2f, z0 + d * 0.5f}, k.s.frame, k.s.frameColor);
    k.b.Box({a, y0 + h, z0 + d * 0.5f}, {z, y0 + h + 1.2f, z0 + d - kWall}, k.s.frame, k.s.frameColor);
  }
  return y0 + h + 1.2f;
}

void Skyscraper(Kit& k, float s) {
  const int tiles = s < 1.6f ? 2 : 3;
  const float tile = 25.0f + 2.0f * std::min(s, 1.5f), a = tiles * tile, half = a * 0.5f;
  const int storeys = std::min(6 + static_cast<int>(s * 3.0f), 14);
  const float column = 1.4f;
  float y = G;
  for (int i = 0; i < storeys; ++i) {
    // Columns at the perimeter grid nodes, glass between them, cross walls under the seams.
    for (int n = 0; n <= tiles; ++n) {
      const float p = -half + tile * n;
      const float cp = std::clamp(p, -half + column * 0.5f, half - column * 0.5f);
      for (float edge : {-half + column * 0.5f, half - column * 0.5f}) {
        k.Column(cp, edge, column, y, y + kStorey, 12.0f, k.s.frame, k.s.frameColor);
        if (n > 0 && n < tiles) k.Column(edge, cp, column, y, y + kStorey, 12.0f, k.s.frame, k.s.frameColor);
      }
    }
    for (int n = 0; n < tiles; ++n) {
      const float a0 = -half + tile * n + (n == 0 ? column : column * 0.5f);
      const float a1 = -half + tile * (n + 1) - (n + 1 == tiles ? column : column * 0.5f);
      k.b.Box({a0, y, -half}, {a1, y + kStorey, -half + 0.4f}, MaterialKind::glass, k.s.glassColor);
      k.b.Box({a0, y, half - 0.4f}, {a1, y + kStorey, half}, MaterialKind::glass, k.s.glassColor);
      k.b.Box({-half, y, a0}, {-half + 0.4f, y + kStorey, a1}, MaterialKind::glass, k.s.glassColor);
      k.b.Box({half - 0.4f, y, a0}, {half, y + kStorey, a1}, MaterialKind::glass, k.s.glassColor);
    }
    for (int n = 1; n < tiles; ++n) {
      const float seam = -half + tile * n;
      for (int m = 0; m < tiles; ++m) {
        const float a0 = -half + tile * m + (m == 0 ? column : 0.5f);
        const float a1 = -half + tile * (m + 1) - (m + 1 == tiles ? column : 0.5f);
        k.b.Box({seam - 0.5f, y, a0}, {seam + 0.5f, y + kStorey, a1}, k.s.walls, k.s.wallColor);
        if (m == 0 || m + 1 == tiles) continue;
        k.b.Box({a0, y, seam - 0.5f}, {a1, y + kStorey, seam + 0.5f}, k.s.walls, k.s.wallColor);
      }
    }
    y += kStorey;
    k.Slab(-half, -half, a, a, y, kSlab, k.s.frame, k.s.frameColor, tile + 0.01f);
    y += kSlab;
  }
  k.Parapet(-half, -half, a, a, y);
  // An antenna where the height allows one of at least 6 units (buildings stay under 160).
  const float antenna = std::min(12.0f, 155.0f - y);
  if (antenna >= 6.0f) k.Column(0, 0, 1.0f, y, y + antenna, 12.0f, MaterialKind::metal, k.s.accentColor);
}

void Castle(Kit& k, float s) {
  // A compact castle that grows upward: a tall keep in a tight ring of low curtain walls with
  // corner towers, all on a stone base that lifts them off the ground. The ring stays within a
  // blast or two of the keep, so bringing the keep down takes the walls and towers with it.
  const float keep = 22.0f;
  const float side = keep + 8.0f + 2.0f * std::min(s, 2.0f), half = side * 0.5f, t = 2.0f, r = 3.8f;
  const float wallH = 9.0f, towerH = wallH + 8.0f + 4.0f * s;
  const float base = G + kPalletHeight;
  k.Slab(-half - t, -half - t, side + 2.0f * t, side + 2.0f * t, G, kPalletHeight, k.s.frame, k.s.frameColor,
         (side + 2.0f * t) * 0.5f + 0.01f);
  // Curtain walls between the corner towers, with a gate in the front.
  Kit::Segments(-half + r, half - r, 8.0f, [&](float a, float z) {
    if (z <= -3.0f || a >= 3.0f) k.b.Box({a, base, -half - t * 0.5f}, {z, base + wallH, -half + t * 0.5f}, k.s.walls, k.s.wallColor);
    k.b.Box({a, base, half - t * 0.5f}, {z, base + wallH, half + t * 0.5f}, k.s.walls, k.s.wallColor);
    k.b.Box({-half - t * 0.5f, base, a}, {-half + t * 0.5f, base + wallH, z}, k.s.walls, k.s.wallColor);
    k.b.Box({half - t * 0.5f, base, a}, {half + t * 0.5f, base + wallH, z}, k.s.walls, k.s.wallColor);
  });
  // Merlons along the front and the sides.
  int alternate = 0;
  Kit::Segments(-half + r, half - r, 3.0f, [&](float a, float z) {
    if (++alternate % 2 == 0) return;
    const float y = base + wallH;
    k.b.Box({half - t * 0.5f, y, a}, {half + t * 0.5f, y + 1.6f, z}, k.s.walls, k.s.wallColor);
    k.b.Box({-half - t * 0.5f, y, a}, {-half + t * 0.5f, y + 1.6f, z}, k.s.walls, k.s.wallColor);
    if (z <= -3.0f || a >= 3.0f) k.b.Box({a, y, -half - t * 0.5f}, {z, y + 1.6f, -half + t * 0.5f}, k.s.walls, k.s.wallColor);
  });
  for (float x : {-half, half}) {
    for (float z : {-half, half}) {
      k.Octagon(x, z, r, base, base + towerH, 6.0f, k.s.walls, k.s.wallColor);
      k.Cone(x, z, r + 0.8f, base + towerH, 6.0f, k.s.roof, k.s.roofColor);
    }
  }
  // The keep: walls cut in halves, so a bomb at one corner drops the floors above it.
  float y = base;
  const int storeys = std::min(11, 3 + static_cast<int>(s * 2.0f));
  for (int i = 0; i < storeys; ++i) {
    k.Walls(-keep * 0.5f, -keep * 0.5f, keep, keep, y, kStorey, k.s.walls, k.s.wallColor, i % 2 == 1, i == 0,
            keep * 0.5f);
    y += kStorey;
    // Whole floors: a keep's floor is one big slab that raises dust when it comes down.
    k.Slab(-keep * 0.5f, -keep * 0.5f, keep, keep, y, kSlab, k.s.frame, k.s.frameColor, keep + 0.01f);
    y += kSlab;
  }
  k.PyramidRoof(-keep * 0.5f - 0.8f, -keep * 0.5f - 0.8f, keep + 1.6f, keep + 1.6f, y, 9.0f);
}

void Crates(Kit& k, float s) {
  const bool containers = k.s.accent == MaterialKind::metal;
  if (!containers) {
    // A stepped wall of crates two deep: tall for its piece count, so most crates stand off the
    // ground (where they would resist single bombs) and a bomb at its middle has crates above
    // it to bring down.
    const int levels = std::min(16, 5 + static_cast<int>(s * 2.5f));
    k.CrateStack(0, 0, levels, false, 2 + static_cast<int>(s / 2.5f), true);
    return;
  }
  const int levels = std::min(12, 3 + static_cast<int>(s * 2.0f));
  k.CrateStack(0, 0, levels, true);
  // A second row behind the first, clear of its deepest layer.
  const float gap = 2.0f, halfDepth = 3.0f;
  k.CrateStack(0, ((levels + 1) / 2 + levels / 2) * halfDepth + gap, levels - 1, true);
}

void Stand(Kit& k, float s, float z0, int facing) {
  const float length = 40.0f + 25.0f * s, half = length * 0.5f;
  const int tiers = std::min(12, 4 + static_cast<int>(s * 2.0f));
  const float depth = 3.0f, rise = 2.0f;
  // FACING +1: the tiers climb toward +z; -1: toward -z.
  auto z = [&](float local) { return z0 + facing * local; };
  auto box = [&](float x0, float y0, float l0, float x1, float y1, float l1, MaterialKind m, uint32_t c) {
    k.b.Box({x0, y0, std::min(z(l0), z(l1))}, {x1, y1, std::max(z(l0), z(l1))}, m, c);
  };
  const float back = tiers * depth;
  // The stand rides a storey up on a deck over rows of piers, which stand on a low footing
  // (so they are not on the ground): knock out a row and the tiers above fall a storey and break.
  const float footing = G + kPalletHeight, deckBase = footing + kStorey, deckTop = deckBase + kSlab;
  Kit::Segments(-half, half, 26.0f, [&](float a, float e) {
    Kit::Segments(0.0f, back, 18.0f, [&](float l0, float l1) {
      box(a, G, l0, e, footing, l1, k.s.frame, k.b.Pick(k.s.frame));
      box(a, deckBase, l0, e, deckTop, l1, k.s.frame, k.b.Pick(k.s.frame));
    });
  });
  std::vector<float> rows{0.0f};
  Kit::Segments(0.0f, back, 18.0f, [&](float, float l1) { rows.push_back(l1); });
  std::vector<float> lines{-half};
  Kit::Segments(-half, half, 26.0f, [&](float, float e) { lines.push_back(e); });
  for (float x : lines) {
    const float px = std::clamp(x, -half + 1.0f, half - 1.0f);
    for (float l : rows) {
      const float pl = std::clamp(l, 1.0f, back - 1.0f);
      box(px - 1.0f, footing, pl - 1.0f, px + 1.0f, deckBase, pl + 1.0f, k.s.frame, k.s.frameColor);
    }
  }
  for (int t = 0; t < tiers; ++t) {
    Kit::Segments(-half, half, 26.0f, [&](float a, float e) {
      // Deep lower tiers are cut front to back as well, so no piece runs past 30 units.
      Kit::Segments(depth * t, back, 18.0f, [&](float l0, float l1) {
        box(a, deckTop + rise * t, l0, e, deckTop + rise * (t + 1), l1, k.s.frame, k.b.Pick(k.s.frame));
      });
    });
  }
  const float wallTop = deckTop + rise * tiers + 8.0f;
  Kit::Segments(-half, half, 15.0f, [&](float a, float e) {
    // The back wall in two lifts, so no piece runs past 30 units.
    Kit::Segments(G, wallTop, 20.0f, [&](float y0, float y1) {
      box(a, y0, back, e, y1, back + 1.0f, k.s.walls, k.s.wallColor);
    });
    box(a, wallTop, back - 9.0f, e, wallTop + 0.8f, back + 1.0f, MaterialKind::metal, k.s.roofColor);
  });
  for (float x : {-half - 3.0f, half + 3.0f}) {
    k.Column(x, z(back - 2.0f), 1.4f, G, wallTop + 20.0f + 6.0f * s, 10.0f, MaterialKind::metal, k.s.accentColor);
  }
}

void Stadium(Kit& k, float s) {
  // One long stand beside its pitch: the stand is the level's middle, where a player aims.
  Stand(k, std::min(s, 3.0f), 0.0f, +1);
}

void Crane(Kit& k, float s) {
  const float side = 8.0f;
  const float top = k.LegTower(0, 0, side, 30.0f + 20.0f * s, MaterialKind::metal, k.s.accentColor);
  k.b.Box({-4.0f, top, -4.0f}, {4.0f, top + 1.0f, 4.0f}, MaterialKind::metal, k.s.frameColor);
  const float jibY = top + 1.0f, jib = 24.0f + 10.0f * s;
  k.b.Box({-2.0f, jibY + 1.5f, -2.0f}, {2.0f, jibY + 5.5f, 2.0f}, k.s.accent, k.s.accentColor);
  Kit::Segments(-4.0f, -4.0f + jib, 12.0f, [&](float a, float z) {
    k.b.Box({a, jibY, -0.75f}, {z, jibY + 1.5f, 0.75f}, MaterialKind::metal, k.s.accentColor);
  });
  k.b.Box({-16.0f, jibY, -0.75f}, {-4.0f, jibY + 1.5f, 0.75f}, MaterialKind::metal, k.s.accentColor);
  k.b.Box({-16.0f, jibY + 1.5f, -2.0f}, {-10.0f, jibY + 5.0f, 2.0f}, MaterialKind::concrete, k.s.frameColor);
  k.CrateStack(22.0f, -24.0f, 2 + static_cast<int>(s * 1.5f), true);
  // Big sheds, two at most: the yard stays within the camera path's reach.
  const int sheds = 1 + std::min(1, static_cast<int>(s));
  for (int i = 0; i < sheds; ++i) k.House(-30.0f - 26.0f * i, 6.0f, 24.0f, 18.0f, 1 + i % 2, true, k.b.Pick(k.s.walls));
}

struct Entry {
  const char* name;
  void (*build)(Kit&, float);
};

constexpr Entry kEntries[] = {
    {"house", House},       {"row", Row},           {"apartment", Apartment}, {"tower", Tower},
    {"watertower", WaterTower}, {"bridge", Bridge}, {"factory", Factory},     {"skyscraper", Skyscraper},
    {"castle", Castle},     {"crates", Crates},     {"stadium", Stadium},     {"crane", Crane},
};

}  // namespace

const std::vector<std::string>& Archetypes::Names() {
  static const std::vector<std::string> names = [] {
    std::vector<std::string> out;
    for (const Entry& e : kEntries) out.emplace_back(e.name);
    return out;
  }();
  return names;
}

bool Archetypes::Known(const std::string& name) {
  return std::any_of(std::begin(kEntries), std::end(kEntries), [&](const Entry& e) { return name == e.name; });
}

void Archetypes::Build(const std::string& name, float scale, const ArchetypeStyle& style, StructureBuilder& builder,
                       ArchetypeSpots& spots) {
  Kit kit(builder, style, spots);
  for (const Entry& e : kEntries) {
    if (name == e.name) e.build(kit, std::clamp(scale, 0.0f, kMaxScale));
  }
}

}  // namespace td
