/*
 * Builds a treasure chest from a recipe as two separate meshes, body and lid, along with the hinge
 * point, overall size, opening settings and the looks of its types. Boxes and arches are broken
 * into quads, then into flat triangles, which are sorted into a wood and a metal part and joined
 * with the wood first. The body stands with its bottom centre at the origin and its front towards
 * -z, while the lid has its hinge at its own origin. One random generator serves both meshes, body
 * first, so an extra box on the body also changes the shades drawn for the lid.
 */
#include "content_builder/ChestBuilder.h"

#include <cmath>
#include <glm/geometric.hpp>
#include <glm/gtc/constants.hpp>
#include <string>
#include <utility>
#include <vector>

#include "content_builder/RecipeDocument.h"
#include "content_builder/StructureBuilder.h"
#include "platform/system/Random.h"

namespace td {
namespace {

struct Shades {
  uint32_t wood = 0, woodDark = 0, inside = 0, metal = 0, metalDark = 0;
};

// Lengths share one unit, except that bandAt is a fraction of half the width: 0 is the middle, 1
// the side wall. The distance proud is how far the metal stands off the wood.
struct Recipe {
  float width = 0, depth = 0, bodyHeight = 0, lidHeight = 0;
  int planks = 0, archFacets = 0;
  float band = 0, proud = 0, bandAt = 0;
  Shades shades;
  float noise = 0;
};

/// COLOR's red, green and blue scaled by FACTOR, its alpha kept.
uint32_t Darker(uint32_t color, float factor) {
  uint32_t out = color & 0xff000000u;
  for (int shift = 0; shift < 24; shift += 8) {
    const float c = static_cast<float>((color >> shift) & 0xffu) * factor;
    // The clamp matters for a FACTOR above 1, where a channel over 255 would spill into the next
    // one. With 0.85, a channel of 200 becomes 170.
    out |= static_cast<uint32_t>(std::lround(std::fmin(c, 255.0f))) << shift;
  }
  return out;
}

/// Flat-shaded triangles in two parts, the wood and the metal, written wood first.
class ChestMesh {
 public:
  // The values index parts_, so they must stay 0 and 1.
  enum Part { wood = 0, metal = 1 };

  ChestMesh(Random& random, float noise) : random_(random), noise_(noise) {}

  /// A triangle of PART facing away from INSIDE.
  void Triangle(Part part, glm::vec3 a, glm::vec3 b, glm::vec3 c, uint32_t color, const glm::vec3& inside) {
    glm::vec3 n = glm::cross(b - a, c - a);
    const float len = glm::length(n);
    // A triangle without area has no normal, and dividing by its length would give NaNs.
    if (len <= 0.0f) return;
    n /= len;
    // If the normal points towards INSIDE, swapping two corners turns the winding along with it,
    // so callers may pass corners in either direction. INSIDE must lie clearly behind the plane; a
    // point on it leaves the order as given.
    if (glm::dot(n, (a + b + c) / 3.0f - inside) < 0.0f) {
      std::swap(b, c);
      n = -n;
    }
    MeshData& out = parts_[part];
    // Corners are never shared between triangles, since each needs its own face normal. This also
    // keeps a part's index count equal to its vertex count.
    for (const glm::vec3& p : {a, b, c}) {
      out.indices.push_back(static_cast<uint32_t>(out.positions.size()));
      out.positions.push_back(p);
      out.normals.push_back(n);
      out.colors.push_back(color);
    }
  }
  // The corners must follow the outline in order, as the split runs from A to C.
  void Quad(Part part, const glm::vec3& a, const glm::vec3& b, const glm::vec3& c, const glm::vec3& d, uint32_t color,
            const glm::vec3& inside) {
    Triangle(part, a, b, c, color, inside);
    Triangle(part, a, c, d, color, inside);
  }
  /// An axis-aligned box from LOW to HIGH, one piece (one brightness); SKIPTOP leaves it open.
  void Box(Part part, const glm::vec3& low, const glm::vec3& high, uint32_t color, bool skipTop = false) {
    // Drawn once per box; a draw per face would make the sides of one plank differ.
    const uint32_t shade = Vary(color);
    const glm::vec3 centre = (low + high) * 0.5f;
    glm::vec3 c[8];
    for (int i = 0; i < 8; ++i)
      c[i] = glm::vec3((i & 1) ? high.x : low.x, (i & 2) ? high.y : low.y, (i & 4) ? high.z : low.z);
    // Bits 0, 1 and 2 of a corner number choose high x, y and z. Face 1 uses corners 2, 3, 7 and
    // 6, which have bit 1 set, so it is the top that skipTop leaves out.
    const int faces[6][4] = {{0, 1, 5, 4}, {2, 3, 7, 6}, {0, 2, 6, 4}, {1, 3, 7, 5}, {0, 1, 3, 2}, {4, 5, 7, 6}};
    for (int f = 0; f < 6; ++f) {
      if (skipTop && f == 1) continue;
      Quad(part, c[faces[f][0]], c[faces[f][1]], c[faces[f][2]], c[faces[f][3]], shade, centre);
    }
  }
  /// The arch of a lid between X0 and X1 over DEPTH, HEIGHT up, hinge at z = 0; GROW stands it
  /// off the wood (the bands). Its boards alternate light and dark; the ends are darker.
  void Arch(Part part, float x0, float x1, float depth, float height, float grow, int facets, uint32_t color) {
    const float half = depth * 0.5f + grow;
    const glm::vec3 inside(0.5f * (x0 + x1), height * 0.3f, -depth * 0.5f);
    auto at = [&](int i, float x) {
      const float a = glm::pi<float>() * static_cast<float>(i) / static_cast<float>(facets);
      return glm::vec3(x, (height + grow) * std::sin(a), -depth * 0.5f - half * std::cos(a));
    };
    const uint32_t ends = Darker(Vary(color), 0.85f);
    for (int i = 0; i < facets; ++i) {
      const uint32_t board = Vary(i % 2 == 0 ? color : Darker(color, 0.92f));
      Quad(part, at(i, x0), at(i + 1, x0), at(i + 1, x1), at(i, x1), board, inside);
      Triangle(part, glm::vec3(x0, 0.0f, -depth * 0.5f), at(i, x0), at(i + 1, x0), ends, inside);
      Triangle(part, glm::vec3(x1, 0.0f, -depth * 0.5f), at(i, x1), at(i + 1, x1), ends, inside);
    }
    // The underside, seen when the lid is up.
    Quad(part, glm::vec3(x0, 0.0f, -depth - grow), glm::vec3(x1, 0.0f, -depth - grow), glm::vec3(x1, 0.0f, grow),
         glm::vec3(x0, 0.0f, grow), Darker(color, 0.45f), glm::vec3(inside.x, 1.0f, inside.z));
  }

  /// The two parts as one mesh, the wood first.
  ChestPartData Build() const {
    ChestPartData out;
    out.mesh = parts_[wood];
    // Metal indices run from here to the end of the list.
    out.metalFirstIndex = static_cast<uint32_t>(out.mesh.indices.size());
    const MeshData& m = parts_[metal];
    const auto offset = static_cast<uint32_t>(out.mesh.positions.size());
    out.mesh.positions.insert(out.mesh.positions.end(), m.positions.begin(), m.positions.end());
    out.mesh.normals.insert(out.mesh.normals.end(), m.normals.begin(), m.normals.end());
    out.mesh.colors.insert(out.mesh.colors.end(), m.colors.begin(), m.colors.end());
    // Metal indices count from 0 in their own part, so they shift by the wood's vertex count.
    // After a single closed wood box of 36 vertices, metal index 0 becomes 36.
    for (uint32_t index : m.indices) out.mesh.indices.push_back(index + offset);
    return out;
  }

 private:
  // Without noise nothing is drawn from the generator.
  uint32_t Vary(uint32_t color) { return noise_ > 0.0f ? StructureBuilder::Vary(color, noise_, random_) : color; }

  Random& random_;
  float noise_;
  MeshData parts_[2];
};

void Body(ChestMesh& m, const Recipe& r) {
  const float hw = r.width * 0.5f, hd = r.depth * 0.5f, h = r.bodyHeight;
  const Shades& s = r.shades;
  // The planks of the sides, open at the top, and the dark inside a little below the rim.
  const float plank = h / static_cast<float>(r.planks);
  for (int i = 0; i < r.planks; ++i) {
    m.Box(ChestMesh::wood, glm::vec3(-hw, plank * static_cast<float>(i), -hd),
          glm::vec3(hw, plank * static_cast<float>(i + 1), hd), i % 2 == 0 ? s.wood : s.woodDark, i + 1 == r.planks);
  }
  constexpr float kInset = 0.02f;
  // The origin as reference lies below this quad and makes it face up.
  m.Quad(ChestMesh::wood, glm::vec3(-hw + kInset, h - kInset, -hd + kInset),
         glm::vec3(hw - kInset, h - kInset, -hd + kInset), glm::vec3(hw - kInset, h - kInset, hd - kInset),
         glm::vec3(-hw + kInset, h - kInset, hd - kInset), s.inside, glm::vec3(0.0f));
  // Two bands round the body, the rim, the corner caps and the lock plate with its keyhole.
  for (float side : {-1.0f, 1.0f}) {
    const float x = side * hw * r.bandAt;
    // Starting 0.01 below the planks keeps the band's underside from coinciding with theirs.
    m.Box(ChestMesh::metal, glm::vec3(x - r.band * 0.5f, -0.01f, -hd - r.proud),
          glm::vec3(x + r.band * 0.5f, h, hd + r.proud), s.metal, true);
  }
  m.Box(ChestMesh::metal, glm::vec3(-hw - r.proud, h - 0.14f, -hd - r.proud), glm::vec3(hw + r.proud, h, hd + r.proud),
        s.metalDark, true);
  for (float sx : {-1.0f, 1.0f}) {
    for (float sz : {-1.0f, 1.0f}) {
      const glm::vec3 corner(sx * hw, 0.0f, sz * hd);
      m.Box(ChestMesh::metal, corner + glm::vec3(-0.16f, -0.02f, -0.16f), corner + glm::vec3(0.16f, 0.32f, 0.16f),
            s.metalDark);
    }
  }
  m.Box(ChestMesh::metal, glm::vec3(-0.24f, h - 0.5f, -hd - 0.1f), glm::vec3(0.24f, h - 0.06f, -hd), s.metal);
  // The keyhole sits on the metal plate but belongs to the wood part, so it lands before
  // metalFirstIndex. It starts at the plate's front face, 0.1 off the body.
  m.Box(ChestMesh::wood, glm::vec3(-0.06f, h - 0.36f, -hd - 0.13f), glm::vec3(0.06f, h - 0.2f, -hd - 0.1f), s.inside);
}

void Lid(ChestMesh& m, const Recipe& r) {
  // The hinge is the origin; the lid reaches forward (-z) over the body.
  const float hw = r.width * 0.5f;
  m.Arch(ChestMesh::wood, -hw, hw, r.depth, r.lidHeight, 0.0f, r.archFacets, r.shades.wood);
  for (float side : {-1.0f, 1.0f}) {
    const float x = side * hw * r.bandAt;
    m.Arch(ChestMesh::metal, x - r.band * 0.5f, x + r.band * 0.5f, r.depth, r.lidHeight, r.proud, r.archFacets,
           r.shades.metal);
  }
  // The hasp over the lock.
  m.Box(ChestMesh::metal, glm::vec3(-0.16f, -0.12f, -r.depth - 0.12f), glm::vec3(0.16f, 0.3f, -r.depth),
        r.shades.metalDark);
}

}  // namespace

ChestData ChestBuilder::Build(const RecipeDocument& doc) {
  const RecipeValue root = doc.root();
  Recipe r;
  const RecipeValue size = root["size"];
  r.width = static_cast<float>(size["width"].Number(1.0, 10.0));
  r.depth = static_cast<float>(size["depth"].Number(0.8, 10.0));
  // The lock plate and the keyhole stand 0.5 below the rim.
  r.bodyHeight = static_cast<float>(size["bodyHeight"].Number(0.6, 10.0));
  r.lidHeight = static_cast<float>(size["lidHeight"].Number(0.2, 5.0));
  r.planks = root["planks"].Int(1, 8);
  r.archFacets = root["archFacets"].Int(3, 24);
  const RecipeValue bands = root["bands"];
  r.band = static_cast<float>(bands["width"].Number(0.05, 2.0));
  r.proud = static_cast<float>(bands["proud"].Number(0.0, 0.3));
  r.bandAt = static_cast<float>(bands["at"].Number(0.0, 1.0));
  const float hw = r.width * 0.5f, x = hw * r.bandAt;
  // Each band clear of the corner caps and of the lock plate in the middle.
  if (x + r.band * 0.5f > hw - 0.16f || x - r.band * 0.5f < 0.24f) {
    bands["at"].Fail("the bands must stand between the lock plate and the corner caps");
  }
  const RecipeValue shades = root["shades"];
  r.shades = {shades["wood"].Color(), shades["woodDark"].Color(), shades["inside"].Color(), shades["metal"].Color(),
              shades["metalDark"].Color()};
  r.noise = static_cast<float>(root.Number("noise", 0.04, 0.0, 0.2));
  Random random(static_cast<uint64_t>(root["seed"].Int(0, 1 << 30)));

  ChestData chest;
  {
    ChestMesh m(random, r.noise);
    Body(m, r);
    chest.body = m.Build();
  }
  {
    ChestMesh m(random, r.noise);
    Lid(m, r);
    chest.lid = m.Build();
  }
  // The back top edge of the body. The lid reaches from z = 0 to -depth around its hinge, so
  // placed here it covers the body from back to front.
  chest.hinge = glm::vec3(0.0f, r.bodyHeight, r.depth * 0.5f);
  // Measures the wood alone; bands, caps, lock and hasp stick out beyond it.
  chest.size = glm::vec3(r.width, r.bodyHeight + r.lidHeight, r.depth);
  const RecipeValue lid = root["lid"];
  chest.lidOpenDegrees = static_cast<float>(lid["openDegrees"].Number(30.0, 180.0));
  chest.openingSeconds = static_cast<float>(lid["openingSeconds"].Number(0.1, 2.0));

  const RecipeValue types = root["types"];
  if (types.size() != kChestLookCount) types.Fail("needs the five chest types: common, rare, golden, epic, fantastic");
  for (size_t i = 0; i < kChestLookCount; ++i) {
    const RecipeValue t = types[i];
    // Looks are stored by position, so the recipe must list the types in the order of kTypeNames;
    // a swapped pair would give each the other's colours.
    if (t["name"].String() != kTypeNames[i]) {
      t["name"].Fail(std::string("chest type ") + std::to_string(i) + " is '" + kTypeNames[i] + "'");
    }
    ChestLookData& look = chest.looks[i];
    look.wood = t["wood"].Color();
    look.trim = t["trim"].Color();
    look.trimEmission = static_cast<float>(t.Number("glow", 0.0, 0.0, 1.0));
  }
  return chest;
}

}  // namespace td
