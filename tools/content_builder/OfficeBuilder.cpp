/*
 * Builds the whole office scene from its recipe. Build checks the room count, lays the rooms on a
 * grid centred on the origin, and writes the grounds, walls and floors into one shared mesh, with
 * the window panes in another. Each room then gets its own roof mesh, pick box and label spot, and
 * each piece of furniture a mesh of its own, made by a function looked up by name. The random
 * choices all draw from one seeded stream, so the order of the steps is part of the result.
 */
#include "content_builder/OfficeBuilder.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <map>

#include "content_builder/ConvexPolyhedron.h"
#include "content_builder/MeshBuilder.h"
#include "content_builder/StructureBuilder.h"
#include "platform/system/Random.h"

namespace td {
namespace {

using Poly = ConvexPolyhedron;

// The block's measures (world units, about a metre). The camera of the office view looks down
// at 55 degrees from 64 units above a room, so walls that face it are kept low (the cutaway)
// and the others stand tall enough to frame the room.
constexpr float kWall = 1.2f;       // thickness
constexpr float kTallWall = 10.0f;  // outer back and side walls, with windows
constexpr float kSideWall = 7.0f;   // walls between the columns
constexpr float kLowWall = 3.2f;    // walls between the rows: they face the camera
constexpr float kFrontWall = 2.4f;  // the outer front wall
constexpr float kDoor = 6.0f;       // door gaps in inner walls
constexpr float kWindow = 4.0f;     // window width; one every kWindowPitch
constexpr float kWindowPitch = 8.0f;
// Heights of the window opening's lower and upper edge over the floor: the panes run from 3.0 to
// 7.6 in a wall 10 high, with solid wall below and above.
constexpr float kSill = 3.0f, kLintel = 7.6f;
// Higher than the side walls between rooms (7.0) and lower than the outer walls (10.0), so the
// outer walls still frame a closed room.
constexpr float kRoofHeight = 8.5f;    // the lid over a closed room
constexpr float kLabelHeight = 16.0f;  // the label floats this high over the floor
constexpr float kViewForward = 10.0f;  // the label stands this far toward the camera from the room's middle
// The recipe's altitude is the height of the rooms' floor; the lawn and all that stands on it are
// this much lower.
constexpr float kPlinth = 0.8f;        // the block's base above the lawn
constexpr float kLawnHalf = 450.0f;
// Has to divide twice kLawnHalf: Build truncates the number of tiles to an integer, so a remainder
// would leave the lawn short on two sides. Here 900 / 25 gives 36.
constexpr float kLawnTile = 25.0f;
constexpr float kFloorTile = 4.0f;

/// A "#rrggbb" written as 0xrrggbb, as a content colour (0xAABBGGRR).
constexpr uint32_t Rgb(uint32_t hex) {
  // Swaps the red and blue bytes and sets full alpha: 0x3f7fbf becomes 0xffbf7f3f.
  return 0xff000000u | ((hex >> 16) & 0xffu) | (hex & 0xff00u) | ((hex & 0xffu) << 16);
}

// An upright prism in place of a round shape. Y0 and Y1 are both heights over the same zero,
// whereas Cone takes the height of its base and then its own height.
Poly Cylinder(float x, float z, float r, float y0, float y1, int sides = 8) {
  return Poly::Prism(Poly::RegularOutline(sides, r, x, z, M_PI / sides), 1, y0, y1);
}

Poly Cone(float x, float z, float r, float y0, float height, int sides = 8) {
  std::vector<glm::dvec3> base;
  // The outline's points carry z first and x second, so the swap puts the base under the tip at
  // (x, z).
  for (const glm::dvec2& p : Poly::RegularOutline(sides, r, x, z, 0.3)) base.emplace_back(p.y, y0, p.x);
  return Poly::Pyramid(base, {x, y0 + height, z});
}

/// The colours a room's recipe gives its furniture.
struct Palette {
  // These defaults last only until Build reads the room's own fabric and accent, before any of its
  // furniture is made.
  uint32_t fabric = Rgb(0x3f7fbf);
  uint32_t accent = Rgb(0xe76f51);
};

// Common furniture colours.
constexpr uint32_t kWood = Rgb(0xb07a4c), kDarkWood = Rgb(0x6e4a30), kSteel = Rgb(0x9aa4ae), kDark = Rgb(0x2c3038),
                   kWhite = Rgb(0xf3f1ea), kScreen = Rgb(0x4fb6e8), kGreen = Rgb(0x4c9a3e), kLeaf = Rgb(0x3d8a35),
                   kPot = Rgb(0xc8643c), kGold = Rgb(0xf2c230), kGlass = Rgb(0xbfe6f5), kBlack = Rgb(0x1e2126);

/// One piece of furniture, built around its own floor point (x right, y up, z away from the camera).
using Furniture = std::function<void(MeshBuilder&, const Palette&, Random&)>;

// Four legs whose outer faces are flush with the half extents HX and HZ. SIZE is half a leg's
// thickness: with hx 3.6 and size 0.25 a leg is centred on 3.35 and spans 3.1 to 3.6.
void Legs(MeshBuilder& m, float hx, float hz, float height, float size, uint32_t color) {
  for (const float sx : {-1.0f, 1.0f}) {
    for (const float sz : {-1.0f, 1.0f}) {
      const float x = sx * (hx - size), z = sz * (hz - size);
      m.Box({x - size, 0, z - size}, {x + size, height, z + size}, color);
    }
  }
}

void Chair(MeshBuilder& m, float x, float z, bool facingCamera, uint32_t fabric) {
  const float back = facingCamera ? 1.0f : -1.0f;  // the back rest stands behind the sitter
  m.Box({x - 0.9f, 0, z - 0.9f}, {x + 0.9f, 1.3f, z + 0.9f}, kDark);
  m.Box({x - 1.1f, 1.3f, z - 1.1f}, {x + 1.1f, 1.8f, z + 1.1f}, fabric);
  const float bz = z + back * 0.95f;
  // The back rest grows from its outer face toward the seat, which is a different direction for
  // each way of facing; min and max keep the box's low corner below its high one. At z = 0 it
  // spans 0.55 to 0.95 facing the camera, and -0.95 to -0.55 facing away.
  m.Box({x - 1.1f, 1.8f, std::min(bz, bz - back * 0.4f)}, {x + 1.1f, 3.8f, std::max(bz, bz - back * 0.4f)}, fabric);
}

void Desk(MeshBuilder& m, const Palette& p, Random&) {
  m.Box({-3.6f, 2.3f, -1.9f}, {3.6f, 2.8f, 1.9f}, kWood);
  Legs(m, 3.6f, 1.9f, 2.3f, 0.25f, kDarkWood);
  m.Box({-1.4f, 2.8f, 0.9f}, {1.4f, 3.0f, 1.5f}, kDark);  // monitor foot
  m.Box({-1.6f, 3.0f, 1.1f}, {1.6f, 5.0f, 1.4f}, kDark);
  // The screen ends where the monitor's box begins, so it stands 0.05 proud of it toward the
  // camera. Other pieces put their front details on the -z side in the same way, since two faces
  // in one plane would flicker.
  m.Box({-1.4f, 3.2f, 1.05f}, {1.4f, 4.8f, 1.1f}, kScreen);
  m.Box({-1.2f, 2.8f, -0.9f}, {1.2f, 2.95f, 0.1f}, kSteel);  // keyboard
  // The chair is on the camera's side of the desk with its back to the camera, so its sitter looks
  // at the screen.
  Chair(m, 0.0f, -3.2f, false, p.fabric);
}

void ChairPiece(MeshBuilder& m, const Palette& p, Random&) {
  Chair(m, -1.8f, 0.0f, true, p.fabric);
  Chair(m, 1.8f, 0.0f, true, p.accent);
}

void Plant(MeshBuilder& m, const Palette&, Random& r) {
  const uint32_t leaf = StructureBuilder::Vary(kLeaf, 0.12f, r);
  m.Solid(Cylinder(0, 0, 1.3f, 0, 2.0f), kPot);
  m.Solid(Cylinder(0, 0, 1.9f, 2.0f, 4.4f), leaf);
  // Varies the tint already varied for the body, so the top stays close to its own plant's colour.
  m.Solid(Cone(0, 0, 1.9f, 4.4f, 2.2f), StructureBuilder::Vary(leaf, 0.1f, r));
}

void Sofa(MeshBuilder& m, const Palette& p, Random&) {
  m.Box({-3.8f, 0.0f, -1.6f}, {3.8f, 1.6f, 1.6f}, p.fabric);
  m.Box({-3.8f, 1.6f, 0.6f}, {3.8f, 3.6f, 1.6f}, p.fabric);
  // The arms overlap the seat by 0.2 (from 3.6 to 3.8) to leave no gap; the cushions stop at 3.4,
  // clear of them.
  m.Box({-4.4f, 0.0f, -1.6f}, {-3.6f, 2.5f, 1.6f}, StructureBuilder::Mix(p.fabric, kDark, 0.2f));
  m.Box({3.6f, 0.0f, -1.6f}, {4.4f, 2.5f, 1.6f}, StructureBuilder::Mix(p.fabric, kDark, 0.2f));
  m.Box({-3.4f, 1.6f, -1.2f}, {-0.2f, 2.0f, 0.6f}, StructureBuilder::Mix(p.fabric, kWhite, 0.2f));
  m.Box({0.2f, 1.6f, -1.2f}, {3.4f, 2.0f, 0.6f}, StructureBuilder::Mix(p.fabric, kWhite, 0.2f));
}

void Armchair(MeshBuilder& m, const Palette& p, Random&) {
  for (const float x : {-2.2f, 2.2f}) {
    m.Box({x - 1.8f, 0.0f, -1.6f}, {x + 1.8f, 1.6f, 1.6f}, p.accent);
    m.Box({x - 1.8f, 1.6f, 0.7f}, {x + 1.8f, 3.6f, 1.6f}, p.accent);
  }
  m.Solid(Cylinder(0, -2.6f, 0.9f, 0, 1.6f), kWood);
}

void CoffeeTable(MeshBuilder& m, const Palette& p, Random&) {
  m.Box({-2.6f, 1.2f, -1.6f}, {2.6f, 1.6f, 1.6f}, kDarkWood);
  Legs(m, 2.6f, 1.6f, 1.2f, 0.2f, kDark);
  m.Box({-1.0f, 1.6f, -0.6f}, {0.2f, 1.9f, 0.4f}, p.accent);  // a book
  m.Solid(Cylinder(1.2f, 0.2f, 0.4f, 1.6f, 2.3f), kWhite);    // a mug
}

void Rug(MeshBuilder& m, const Palette& p, Random&) {
  m.Box({-4.6f, 0.0f, -4.0f}, {4.6f, 0.12f, 4.0f}, StructureBuilder::Mix(p.accent, kWhite, 0.25f));
  // Each layer is smaller than the one below and starts at its top, so the lower ones show as
  // borders and no two upward faces share a height.
  m.Box({-3.8f, 0.12f, -3.2f}, {3.8f, 0.2f, 3.2f}, p.accent);
  m.Box({-2.0f, 0.2f, -1.5f}, {2.0f, 0.24f, 1.5f}, StructureBuilder::Mix(p.accent, kGold, 0.5f));
}

void WaterCooler(MeshBuilder& m, const Palette&, Random&) {
  m.Box({-1.0f, 0, -1.0f}, {1.0f, 3.4f, 1.0f}, kWhite);
  m.Solid(Cylinder(0, 0, 0.9f, 3.4f, 5.4f), Rgb(0x7cc8f0));
  m.Box({-0.3f, 2.2f, -1.2f}, {0.3f, 2.6f, -1.0f}, kScreen);
  m.Box({2.0f, 0, -0.8f}, {3.6f, 2.6f, 0.8f}, kSteel);  // a bin for the cups
}

void Lamp(MeshBuilder& m, const Palette& p, Random&) {
  m.Solid(Cylinder(0, 0, 1.0f, 0, 0.3f), kDark);
  m.Box({-0.15f, 0.3f, -0.15f}, {0.15f, 5.6f, 0.15f}, kDark);
  m.Solid(Cylinder(0, 0, 1.3f, 5.2f, 6.6f, 6), StructureBuilder::Mix(p.accent, kWhite, 0.55f));
}

void Bookshelf(MeshBuilder& m, const Palette& p, Random& r) {
  m.Box({-3.6f, 0, 0.4f}, {3.6f, 6.4f, 1.8f}, kDarkWood);
  const std::array<uint32_t, 5> books{p.fabric, p.accent, Rgb(0xe9c46a), Rgb(0x2a9d8f), Rgb(0xf4f1de)};
  for (int shelf = 0; shelf < 3; ++shelf) {
    const float y = 0.5f + static_cast<float>(shelf) * 2.0f;
    float x = -3.2f;
    // Fills a shelf from left to right with books of random width. A book may start anywhere below
    // 3.0 and is cut at 3.2, so the last one is at least 0.2 wide and none sticks out past the
    // case.
    while (x < 3.0f) {
      const float w = r.Range(0.35f, 0.8f);
      const float h = r.Range(1.0f, 1.6f);
      m.Box({x, y, 0.1f}, {std::min(x + w, 3.2f), y + h, 0.45f},
            books[static_cast<size_t>(r.Range(0, static_cast<int>(books.size())))]);
      x += w + 0.05f;
    }
  }
}

void Cabinet(MeshBuilder& m, const Palette&, Random&) {
  for (const float x : {-1.6f, 1.6f}) {
    m.Box({x - 1.4f, 0, -1.2f}, {x + 1.4f, 4.6f, 1.2f}, kSteel);
    for (int d = 0; d < 3; ++d) {
      // Drawers start at 0.5, 1.9 and 3.3 and are 1.1 high, so the top one ends at 4.4 inside a
      // body of 4.6.
      const float y = 0.5f + static_cast<float>(d) * 1.4f;
      m.Box({x - 1.1f, y, -1.3f}, {x + 1.1f, y + 1.1f, -1.2f}, Rgb(0x7d8792));
      m.Box({x - 0.4f, y + 0.7f, -1.45f}, {x + 0.4f, y + 0.85f, -1.3f}, kDark);
    }
  }
}

void Printer(MeshBuilder& m, const Palette&, Random&) {
  m.Box({-2.0f, 0, -1.6f}, {2.0f, 2.0f, 1.6f}, kSteel);
  m.Box({-1.8f, 2.0f, -1.4f}, {1.8f, 3.4f, 1.4f}, kWhite);
  m.Box({-1.2f, 3.4f, -1.0f}, {1.2f, 3.6f, 0.6f}, kDark);
  m.Box({-1.0f, 2.6f, -1.9f}, {1.0f, 2.8f, -1.4f}, kWhite);  // the paper tray
  m.Box({1.0f, 3.0f, -1.45f}, {1.5f, 3.3f, -1.4f}, Rgb(0x55d06a));
}

void Whiteboard(MeshBuilder& m, const Palette& p, Random&) {
  for (const float x : {-3.2f, 3.2f}) m.Box({x - 0.2f, 0, 1.0f}, {x + 0.2f, 6.0f, 1.4f}, kSteel);
  m.Box({-3.6f, 2.4f, 0.8f}, {3.6f, 6.4f, 1.0f}, kWhite);
  m.Box({-3.0f, 5.2f, 0.75f}, {0.5f, 5.5f, 0.8f}, p.fabric);  // notes on the board
  m.Box({-3.0f, 4.4f, 0.75f}, {-0.6f, 4.7f, 0.8f}, p.accent);
  m.Box({1.0f, 3.2f, 0.75f}, {2.8f, 5.4f, 0.8f}, Rgb(0xf6d55c));
}

void Television(MeshBuilder& m, const Palette&, Random&) {
  m.Box({-3.4f, 0, 0.2f}, {3.4f, 1.6f, 1.8f}, kDarkWood);
  m.Box({-0.4f, 1.6f, 1.0f}, {0.4f, 2.4f, 1.4f}, kDark);
  m.Box({-3.2f, 2.4f, 0.9f}, {3.2f, 6.0f, 1.3f}, kBlack);
  m.Box({-3.0f, 2.6f, 0.85f}, {3.0f, 5.8f, 0.9f}, Rgb(0x3a86c8));
  m.Box({-2.0f, 3.2f, 0.8f}, {0.6f, 4.6f, 0.85f}, Rgb(0x8ecae6));
}

void MeetingTable(MeshBuilder& m, const Palette& p, Random&) {
  m.Box({-4.2f, 2.2f, -2.0f}, {4.2f, 2.7f, 2.0f}, kWood);
  m.Box({-0.6f, 0, -0.6f}, {0.6f, 2.2f, 0.6f}, kDarkWood);
  for (const float x : {-2.6f, 0.0f, 2.6f}) {
    Chair(m, x, -3.1f, false, p.fabric);
    Chair(m, x, 3.1f, true, p.fabric);
  }
}

void Vending(MeshBuilder& m, const Palette& p, Random& r) {
  m.Box({-1.9f, 0, -1.2f}, {1.9f, 6.4f, 1.4f}, p.accent);
  m.Box({-1.6f, 2.2f, -1.3f}, {0.7f, 6.0f, -1.2f}, kGlass);
  for (int row = 0; row < 4; ++row) {
    for (int col = 0; col < 3; ++col) {
      const float x = -1.4f + static_cast<float>(col) * 0.75f, y = 2.5f + static_cast<float>(row) * 0.9f;
      // The pane behind is a box with full alpha, so the goods stand just in front of it. The last
      // column ends at x 0.6 and the top row at y 5.75, both inside the pane's 0.7 and 6.0.
      m.Box({x, y, -1.35f}, {x + 0.5f, y + 0.55f, -1.3f}, StructureBuilder::Vary(Rgb(0xf4a261), 0.3f, r));
    }
  }
  m.Box({1.0f, 3.6f, -1.3f}, {1.6f, 4.8f, -1.2f}, kDark);
}

void Fridge(MeshBuilder& m, const Palette&, Random&) {
  m.Box({-1.6f, 0, -1.4f}, {1.6f, 6.6f, 1.4f}, kWhite);
  m.Box({-1.5f, 4.2f, -1.5f}, {1.5f, 4.3f, -1.4f}, kSteel);
  m.Box({1.0f, 4.6f, -1.6f}, {1.2f, 6.0f, -1.4f}, kSteel);
  m.Box({1.0f, 1.2f, -1.6f}, {1.2f, 3.6f, -1.4f}, kSteel);
}

void Counter(MeshBuilder& m, const Palette& p, Random&) {
  m.Box({-4.4f, 0, -0.2f}, {4.4f, 3.0f, 1.8f}, p.accent);
  m.Box({-4.6f, 3.0f, -0.4f}, {4.6f, 3.4f, 1.9f}, kWhite);
  // The sink's top is 0.02 above the worktop's, so it shows instead of flickering in the same
  // plane.
  m.Box({-3.6f, 3.05f, 0.2f}, {-1.4f, 3.42f, 1.4f}, kSteel);  // the sink
  m.Box({1.2f, 3.4f, 0.4f}, {2.8f, 5.4f, 1.7f}, kDark);       // a coffee machine
  m.Box({1.6f, 3.8f, 0.3f}, {2.4f, 4.2f, 0.4f}, Rgb(0xe63946));
  m.Solid(Cylinder(3.7f, 0.9f, 0.4f, 3.4f, 4.2f), kWhite);
}

void DiningTable(MeshBuilder& m, const Palette& p, Random&) {
  m.Solid(Cylinder(0, 0, 2.6f, 2.2f, 2.6f, 10), kWood);
  m.Solid(Cylinder(0, 0, 0.5f, 0, 2.2f), kDark);
  for (const auto& [x, z] :
       {std::pair{0.0f, -3.4f}, std::pair{0.0f, 3.4f}, std::pair{-3.4f, 0.0f}, std::pair{3.4f, 0.0f}}) {
    m.Solid(Cylinder(x, z, 0.9f, 0, 1.8f, 6), p.fabric);
  }
}

void ServerRack(MeshBuilder& m, const Palette&, Random& r) {
  for (const float x : {-1.8f, 1.8f}) {
    m.Box({x - 1.5f, 0, -1.4f}, {x + 1.5f, 7.0f, 1.4f}, kBlack);
    for (int unit = 0; unit < 8; ++unit) {
      const float y = 0.6f + static_cast<float>(unit) * 0.78f;
      m.Box({x - 1.3f, y, -1.45f}, {x + 1.3f, y + 0.55f, -1.4f}, Rgb(0x3b4150));
      // One draw for each unit decides between a green and a blue light, at even odds: sixteen
      // draws for the pair of racks.
      const uint32_t light = r.Value() < 0.5f ? Rgb(0x55d06a) : Rgb(0x4fb6e8);
      m.Box({x + 0.7f, y + 0.15f, -1.5f}, {x + 1.0f, y + 0.4f, -1.45f}, light);
    }
  }
}

void PingPong(MeshBuilder& m, const Palette&, Random&) {
  m.Box({-4.2f, 2.0f, -2.4f}, {4.2f, 2.3f, 2.4f}, Rgb(0x2e7d4f));
  m.Box({-4.2f, 2.3f, -0.06f}, {4.2f, 2.32f, 0.06f}, kWhite);
  m.Box({-0.05f, 2.3f, -2.5f}, {0.05f, 2.9f, 2.5f}, kWhite);  // the net
  Legs(m, 4.0f, 2.2f, 2.0f, 0.25f, kDark);
  m.Box({-3.2f, 2.3f, -1.4f}, {-2.6f, 2.45f, -0.8f}, Rgb(0xe63946));
}

void Arcade(MeshBuilder& m, const Palette& p, Random&) {
  for (const float x : {-1.9f, 1.9f}) {
    m.Box({x - 1.5f, 0, -1.2f}, {x + 1.5f, 6.2f, 1.6f}, x < 0 ? Rgb(0x6a4c93) : p.accent);
    m.Box({x - 1.2f, 3.6f, -1.3f}, {x + 1.2f, 5.4f, -1.2f}, Rgb(0x80ffdb));
    m.Box({x - 1.5f, 2.6f, -2.0f}, {x + 1.5f, 3.1f, -1.2f}, kDark);  // the controls
    m.Box({x - 0.6f, 3.1f, -1.7f}, {x - 0.3f, 3.6f, -1.4f}, Rgb(0xe63946));
  }
}

void Aquarium(MeshBuilder& m, const Palette&, Random& r) {
  m.Box({-3.6f, 0, -1.2f}, {3.6f, 2.4f, 1.6f}, kDarkWood);
  m.Box({-3.4f, 2.4f, -1.0f}, {3.4f, 5.6f, 1.4f}, Rgb(0x5fb8e0));
  m.Box({-3.4f, 2.4f, -1.05f}, {3.4f, 2.9f, 1.4f}, Rgb(0xe9d8a6));  // sand
  for (int fish = 0; fish < 6; ++fish) {
    // The ranges leave room for the fish's own size: the furthest right ends at 3.0 in a tank
    // reaching 3.4, and the highest at 5.35 under a top of 5.6. Like the vending machine's goods,
    // fish sit in front of the water's face, as the water is a box with full alpha.
    const float x = r.Range(-2.8f, 2.4f), y = r.Range(3.2f, 5.0f);
    m.Box({x, y, -1.1f}, {x + 0.6f, y + 0.35f, -1.0f}, fish % 2 == 0 ? Rgb(0xff8c32) : Rgb(0xffd23f));
  }
  m.Box({-2.6f, 2.9f, -0.6f}, {-2.2f, 4.6f, 0.2f}, kGreen);
}

void Trophies(MeshBuilder& m, const Palette&, Random&) {
  m.Box({-3.2f, 0, 0.2f}, {3.2f, 6.0f, 1.8f}, kDarkWood);
  m.Box({-3.0f, 0.4f, 0.1f}, {3.0f, 5.7f, 0.2f}, kGlass);
  for (int shelf = 0; shelf < 2; ++shelf) {
    const float y = 0.6f + static_cast<float>(shelf) * 2.6f;
    for (const float x : {-2.0f, 0.0f, 2.0f}) {
      m.Box({x - 0.3f, y, 0.6f}, {x + 0.3f, y + 0.5f, 1.2f}, kDark);
      m.Solid(Cylinder(x, 0.9f, 0.6f, y + 0.5f, y + 1.9f, 6), kGold);
    }
  }
}

void Piano(MeshBuilder& m, const Palette&, Random&) {
  m.Box({-3.4f, 2.0f, -1.8f}, {3.4f, 3.6f, 2.2f}, kBlack);
  m.Box({-3.2f, 2.6f, -2.4f}, {3.2f, 2.9f, -1.8f}, kWhite);  // the keys
  for (int k = 0; k < 9; ++k) {
    // Nine black keys at a step of 0.7: the last starts at 2.7 and ends at 3.0, inside the white
    // keys' 3.2.
    const float x = -2.9f + static_cast<float>(k) * 0.7f;
    m.Box({x, 2.9f, -2.3f}, {x + 0.3f, 3.0f, -2.0f}, kBlack);
  }
  Legs(m, 3.2f, 1.9f, 2.0f, 0.3f, kBlack);
  m.Box({-3.4f, 3.6f, 1.4f}, {3.4f, 5.8f, 2.2f}, kBlack);  // the lid, raised
  m.Box({-1.2f, 0, -4.2f}, {1.2f, 1.6f, -3.2f}, kBlack);   // the stool
}

void Globe(MeshBuilder& m, const Palette&, Random&) {
  m.Solid(Cylinder(0, 0, 1.2f, 0, 0.4f), kDarkWood);
  m.Box({-0.15f, 0.4f, -0.15f}, {0.15f, 2.4f, 0.15f}, kGold);
  // A ball in three stacked prisms: a wide middle from 2.4 to 4.6 and a narrower cap below and
  // above it, from 1.9 to 5.1 in all.
  m.Solid(Cylinder(0, 0, 1.6f, 2.4f, 4.6f, 10), Rgb(0x3a86c8));
  m.Solid(Cylinder(0, 0, 1.1f, 4.6f, 5.1f, 10), Rgb(0x3a86c8));
  m.Solid(Cylinder(0, 0, 1.1f, 1.9f, 2.4f, 10), Rgb(0x3a86c8));
  m.Box({-1.0f, 3.0f, -1.7f}, {0.4f, 4.0f, -1.5f}, kGreen);
}

void Safe(MeshBuilder& m, const Palette&, Random&) {
  m.Box({-1.8f, 0, -1.8f}, {1.8f, 3.8f, 1.8f}, Rgb(0x5c6672));
  m.Box({-1.5f, 0.3f, -1.9f}, {1.5f, 3.5f, -1.8f}, Rgb(0x7d8792));
  // The dial on the door: for a prism along z the outline's first coordinate is x, its second y.
  m.Solid(Poly::Prism(Poly::RegularOutline(8, 0.6f, 2.0f, 0.0f, 0.0), 2, -2.2, -1.9), kGold);
}

void Sculpture(MeshBuilder& m, const Palette& p, Random&) {
  m.Box({-1.4f, 0, -1.4f}, {1.4f, 2.6f, 1.4f}, kWhite);
  // With only five sides the cone reads as a cut crystal; it runs from the top of the plinth at
  // 2.6 up to 6.2, and the accent bar passes through it.
  m.Solid(Cone(0, 0, 1.2f, 2.6f, 3.6f, 5), kGold);
  m.Box({-0.9f, 4.2f, -0.3f}, {0.9f, 4.6f, 0.3f}, p.accent);
}

void Beanbags(MeshBuilder& m, const Palette& p, Random&) {
  m.Solid(Cylinder(-2.2f, 0.0f, 1.8f, 0, 1.4f, 8), p.accent);
  // The cone has the cylinder's radius and starts at its top, which closes the bag into one
  // slumped shape 2.3 high.
  m.Solid(Cone(-2.2f, 0.0f, 1.8f, 1.4f, 0.9f, 8), p.accent);
  m.Solid(Cylinder(2.2f, 0.4f, 1.8f, 0, 1.4f, 8), p.fabric);
  m.Solid(Cone(2.2f, 0.4f, 1.8f, 1.4f, 0.9f, 8), p.fabric);
}

void Easel(MeshBuilder& m, const Palette& p, Random&) {
  m.Box({-1.6f, 0, 0.6f}, {-1.3f, 5.6f, 0.9f}, kWood);
  m.Box({1.3f, 0, 0.6f}, {1.6f, 5.6f, 0.9f}, kWood);
  m.Box({-2.0f, 2.4f, 0.4f}, {2.0f, 5.4f, 0.6f}, kWhite);
  m.Box({-1.6f, 3.0f, 0.35f}, {0.2f, 4.8f, 0.4f}, p.accent);
  m.Box({0.4f, 2.8f, 0.35f}, {1.6f, 3.8f, 0.4f}, p.fabric);
}

// Built once on the first call and shared after that. The key is the name a recipe uses; the flag
// picks kWallOrder or kFloorOrder when Build looks for a place, so a new piece needs only its
// function and a line here.
const std::map<std::string, std::pair<Furniture, bool>>& Catalogue() {
  // Each kind with whether it stands against the back wall.
  static const std::map<std::string, std::pair<Furniture, bool>> kinds{
      {"desk", {Desk, false}},
      {"chairs", {ChairPiece, false}},
      {"plant", {Plant, false}},
      {"sofa", {Sofa, true}},
      {"armchairs", {Armchair, false}},
      {"coffeetable", {CoffeeTable, false}},
      {"rug", {Rug, false}},
      {"watercooler", {WaterCooler, true}},
      {"lamp", {Lamp, false}},
      {"bookshelf", {Bookshelf, true}},
      {"cabinet", {Cabinet, true}},
      {"printer", {Printer, false}},
      {"whiteboard", {Whiteboard, true}},
      {"tv", {Television, true}},
      {"meeting", {MeetingTable, false}},
      {"vending", {Vending, true}},
      {"fridge", {Fridge, true}},
      {"counter", {Counter, true}},
      {"dining", {DiningTable, false}},
      {"server", {ServerRack, true}},
      {"pingpong", {PingPong, false}},
      {"arcade", {Arcade, true}},
      {"aquarium", {Aquarium, true}},
      {"trophies", {Trophies, true}},
      {"piano", {Piano, false}},
      {"globe", {Globe, false}},
      {"safe", {Safe, true}},
      {"sculpture", {Sculpture, false}},
      {"beanbags", {Beanbags, false}},
      {"easel", {Easel, false}},
  };
  return kinds;
}

// The floor places of a room, front row (nearest the camera) first, four to a row.
constexpr std::array<float, 4> kSlotX{-16.35f, -5.45f, 5.45f, 16.35f};
// Place s stands at kSlotX[s % 4] and kSlotZ[s / 4], measured from the room's middle: place 9 is
// in the back row at x -5.45, z 12.0.
constexpr std::array<float, 3> kSlotZ{-11.2f, 0.0f, 12.0f};
// Where a piece goes first: things that stand against a wall fill the back row; the others
// the middle, then the front, so the first upgrades of a room land where they are seen best.
constexpr std::array<int, 12> kWallOrder{9, 10, 8, 11, 5, 6, 4, 7, 1, 2, 0, 3};
// Both orders have to name each place from 0 to 11 once. A place left out would stay empty, and a
// room full of pieces would then put two on one spot.
constexpr std::array<int, 12> kFloorOrder{5, 6, 4, 7, 1, 2, 9, 10, 0, 3, 8, 11};

// The grid of rooms. Rooms fill it row by row from the front left, so only the last row can be
// short. The rooms' size is fixed here, while Build sets the other measures from the recipe before
// anything uses them.
struct Layout {
  int columns = 4;
  int rows = 1;
  float width = 46.0f;  // a room, x
  float depth = 36.0f;  // a room, z
  float altitude = 1200.0f;
  float x0 = 0.0f, z0 = 0.0f;  // the block's front-left corner

  // Tells whether a room stands in this cell; cells outside the grid and the unused end of the
  // last row say no. With 5 rooms in 4 columns, cell (0, 1) is room 4, but cell (1, 1) would be
  // room 5 and is empty.
  bool Has(int column, int row, int rooms) const {
    return column >= 0 && column < columns && row >= 0 && row < rows && row * columns + column < rooms;
  }
  // The second component is the world's z, not its height. In a block of 4 columns and 2 rows (x0
  // -92, z0 -36), room 5 is in column 1, row 1, and its centre is (-23, 18).
  glm::vec2 Centre(int room) const {
    const int c = room % columns, r = room / columns;
    return {x0 + (static_cast<float>(c) + 0.5f) * width, z0 + (static_cast<float>(r) + 0.5f) * depth};
  }
};

struct Colors {
  // Build fills this struct by position, so the order of the fields has to match its list of
  // recipe keys. All have the same type, so a swap would compile and only show as wrong colours.
  uint32_t walls, inner, trim, glass, roof, stripe, plinth, lawn1, lawn2, path, hedge, water, stone, asphalt;
  std::vector<uint32_t> trees, cars, flowers;
};

/// A wall along x from X0 to X1 at depth Z (its middle), HEIGHT high, with a door gap when DOOR.
void WallX(MeshBuilder& m, float x0, float x1, float z, float y, float height, bool door, uint32_t color,
           uint32_t cap) {
  const float h = kWall * 0.5f;
  auto piece = [&](float a, float b) {
    // A door as wide as the wall leaves nothing beside it; such empty or reversed stretches are
    // dropped instead of being made into degenerate boxes.
    if (b - a < 0.05f) return;
    m.Box({a, y, z - h}, {b, y + height, z + h}, color);
    m.Box({a, y + height, z - h - 0.1f}, {b, y + height + 0.3f, z + h + 0.1f}, cap);
  };
  if (!door) {
    piece(x0, x1);
    return;
  }
  const float mid = (x0 + x1) * 0.5f;
  // The gap is centred: in a wall 46 long the door leaves a stretch of 20 on each side. Nothing is
  // built over the gap, so it is open to the top.
  piece(x0, mid - kDoor * 0.5f);
  piece(mid + kDoor * 0.5f, x1);
}

// The same wall along z from Z0 to Z1, at X (its middle). The two have to agree in thickness and
// cap, as they meet at the rooms' corners.
void WallZ(MeshBuilder& m, float z0, float z1, float x, float y, float height, bool door, uint32_t color,
           uint32_t cap) {
  const float h = kWall * 0.5f;
  auto piece = [&](float a, float b) {
    if (b - a < 0.05f) return;
    m.Box({x - h, y, a}, {x + h, y + height, b}, color);
    m.Box({x - h - 0.1f, y + height, a}, {x + h + 0.1f, y + height + 0.3f, b}, cap);
  };
  if (!door) {
    piece(z0, z1);
    return;
  }
  const float mid = (z0 + z1) * 0.5f;
  piece(z0, mid - kDoor * 0.5f);
  piece(mid + kDoor * 0.5f, z1);
}

/// A tall outer wall along x or z from A to B with windows: piers, sill and lintel in MESH, the
/// panes in GLASS.
void WindowWall(MeshBuilder& m, MeshBuilder& glass, bool alongX, float a, float b, float at, float y, const Colors& c) {
  const float h = kWall * 0.5f;
  // Writes the wall in its own terms: u runs along it, heights count from its foot, and a positive
  // inset thins the box on both faces while a negative one makes it stand out. Both directions of
  // wall thus share the code below.
  auto box = [&](MeshBuilder& into, float u0, float u1, float y0, float y1, float inset, uint32_t color) {
    if (alongX) {
      into.Box({u0, y + y0, at - h + inset}, {u1, y + y1, at + h - inset}, color);
    } else {
      into.Box({at - h + inset, y + y0, u0}, {at + h - inset, y + y1, u1}, color);
    }
  };
  box(m, a, b, 0.0f, kSill, 0.0f, c.walls);
  box(m, a, b, kLintel, kTallWall, 0.0f, c.walls);
  box(m, a - 0.1f, b + 0.1f, kTallWall, kTallWall + 0.35f, -0.15f, c.trim);
  // Rounds down and spreads the windows evenly, so the real pitch is never less than kWindowPitch
  // in a wall at least that long. A wall of 46 gets 5 windows at a pitch of 9.2, one of 36 gets 4
  // at a pitch of 9.
  const int windows = std::max(1, static_cast<int>((b - a) / kWindowPitch));
  const float pitch = (b - a) / static_cast<float>(windows);
  for (int i = 0; i < windows; ++i) {
    const float u = a + pitch * static_cast<float>(i);
    // Half the space between two windows goes on each side: 2.6 for a pitch of 9.2. The piers of
    // neighbouring windows touch and form one stretch of wall.
    const float pier = (pitch - kWindow) * 0.5f;
    box(m, u, u + pier, kSill, kLintel, 0.0f, c.walls);
    box(m, u + pier + kWindow, u + pitch, kSill, kLintel, 0.0f, c.walls);
    // An inset of 0.4 on both faces leaves a pane 0.4 thick in the middle of a wall of 1.2, so the
    // opening shows some depth.
    box(glass, u + pier, u + pier + kWindow, kSill, kLintel, 0.4f, c.glass);
    box(m, u + pier - 0.1f, u + pier + kWindow + 0.1f, kSill - 0.2f, kSill, -0.2f, c.trim);  // the sill
  }
}

// A tree of scale S, 13 * S high with its foot at Y. The crown starts at 4.0 * S, below the
// trunk's end at 4.5 * S, so no gap shows between them. It takes its colour variations from R, so
// each tree moves the stream on.
void Tree(MeshBuilder& m, float x, float z, float y, float s, uint32_t color, Random& r) {
  m.Box({x - 0.7f * s, y, z - 0.7f * s}, {x + 0.7f * s, y + 4.5f * s, z + 0.7f * s}, Rgb(0x6b4a30));
  const uint32_t leaf = StructureBuilder::Vary(color, 0.08f, r);
  m.Solid(Cylinder(x, z, 4.0f * s, y + 4.0f * s, y + 9.5f * s), leaf);
  m.Solid(Cone(x, z, 4.0f * s, y + 9.5f * s, 3.5f * s), StructureBuilder::Vary(leaf, 0.06f, r));
}

// The car is centred on (x, z) and 8.8 long in z, with its wheels on Y; the bays of the car park
// in Build are sized for that direction.
void Car(MeshBuilder& m, float x, float z, float y, uint32_t color) {
  m.Box({x - 2.2f, y + 0.6f, z - 4.4f}, {x + 2.2f, y + 2.4f, z + 4.4f}, color);
  m.Box({x - 1.9f, y + 2.4f, z - 2.4f}, {x + 1.9f, y + 4.0f, z + 2.0f}, Rgb(0xbfe6f5));
  m.Box({x - 1.9f, y + 4.0f, z - 2.2f}, {x + 1.9f, y + 4.2f, z + 1.8f}, color);
  for (const float sx : {-1.0f, 1.0f}) {
    for (const float sz : {-2.8f, 2.8f})
      m.Box({x + sx * 2.2f - 0.4f, y, z + sz - 0.9f}, {x + sx * 2.2f + 0.4f, y + 1.4f, z + sz + 0.9f}, kBlack);
  }
}

void Fountain(MeshBuilder& m, float x, float z, float y, const Colors& c) {
  m.Solid(Cylinder(x, z, 7.5f, y, y + 1.3f, 12), c.stone);
  // The water stands 0.05 above the basin's top, which is solid and would otherwise hide it.
  m.Solid(Cylinder(x, z, 6.6f, y + 1.3f, y + 1.35f, 12), c.water);
  m.Solid(Cylinder(x, z, 1.2f, y, y + 3.0f, 8), c.stone);
  m.Solid(Cylinder(x, z, 2.4f, y + 3.0f, y + 3.4f, 8), c.stone);
}

/// The lid over a closed room: a concrete block with a hazard stripe and two air conditioners.
void Roof(MeshBuilder& m, float x0, float z0, float x1, float z1, float y, const Colors& c, Random& r) {
  // The body stops 0.5 short of kRoofHeight, and a paler slab 0.3 wider on each side makes up the
  // rest as an overhang.
  m.Box({x0, y, z0}, {x1, y + kRoofHeight - 0.5f, z1}, c.roof);
  m.Box({x0 - 0.3f, y + kRoofHeight - 0.5f, z0 - 0.3f}, {x1 + 0.3f, y + kRoofHeight, z1 + 0.3f},
        StructureBuilder::Mix(c.roof, 0xffffffffu, 0.25f));
  const int stripes = static_cast<int>((x1 - x0) / 3.0f);
  // Stretching the pitch makes whole stripes fill the front exactly: a lid 44.2 wide has 14
  // stripes of about 3.16. They are put on the z0 side only, the one facing the camera.
  const float pitch = (x1 - x0) / static_cast<float>(stripes);
  for (int i = 0; i < stripes; ++i) {
    const uint32_t color = i % 2 == 0 ? c.stripe : kDark;
    m.Box({x0 + pitch * static_cast<float>(i), y + kRoofHeight - 2.2f, z0 - 0.1f},
          {x0 + pitch * static_cast<float>(i + 1), y + kRoofHeight - 1.0f, z0}, color);
  }
  const float top = y + kRoofHeight;
  for (int unit = 0; unit < 2; ++unit) {
    // The shift of up to 2 keeps the roofs from looking alike. On a lid 44.2 wide the units stay
    // well inside the edges and clear of each other.
    const float ux = x0 + (x1 - x0) * (unit == 0 ? 0.28f : 0.7f) + r.Range(-2.0f, 2.0f);
    const float uz = z0 + (z1 - z0) * (unit == 0 ? 0.62f : 0.38f);
    m.Box({ux - 2.6f, top, uz - 2.0f}, {ux + 2.6f, top + 2.2f, uz + 2.0f}, Rgb(0xd6dbe0));
    m.Solid(Cylinder(ux, uz, 1.5f, top + 2.2f, top + 2.3f, 10), kDark);
  }
}

}  // namespace

const std::vector<std::string>& OfficeBuilder::FurnitureKinds() {
  static const std::vector<std::string> names = [] {
    std::vector<std::string> all;
    // The catalogue is an ordered map, so the names come out in alphabetical order, not in the
    // order they are written there.
    for (const auto& [name, kind] : Catalogue()) all.push_back(name);
    return all;
  }();
  return names;
}

OfficeData OfficeBuilder::Build(const RecipeDocument& doc, int menuLayer) {
  const RecipeValue root = doc.root();
  OfficeData office;
  office.menuLayer = menuLayer;
  // The single source of chance for the whole office: the same seed and recipe give the same
  // scene, and a draw added or removed anywhere shifts all that come after it. The product is
  // taken in 64 bits, where even a seed of 1 << 30 does not overflow.
  Random random(static_cast<uint64_t>(root["seed"].Int(0, 1 << 30)) * 2654435761ull + 5);

  const RecipeValue rooms = root["rooms"];
  const int count = static_cast<int>(rooms.size());
  // Checked before the grid is worked out: with no rooms the columns would be 0 and the division
  // for the rows would fail.
  if (count < 1 || count > kMaxRooms) rooms.Fail("an office has 1 to 16 rooms, found " + std::to_string(count));
  Layout layout;
  layout.altitude = static_cast<float>(root["altitude"].Number(500, 4000));
  // Capped at the number of rooms, so a block of 3 rooms is 3 columns wide even when the recipe
  // asks for 4.
  layout.columns = std::min(root["columns"].Int(1, 4), count);
  // Rounds up, so a started row counts: 7 rooms in 3 columns take 3 rows.
  layout.rows = (count + layout.columns - 1) / layout.columns;
  const float blockWidth = layout.width * static_cast<float>(layout.columns);
  const float blockDepth = layout.depth * static_cast<float>(layout.rows);
  // Centres the block on the origin. The far edges bx1 and bz1 below are simply the negated near
  // ones, which holds only as long as this does.
  layout.x0 = -blockWidth * 0.5f;
  layout.z0 = -blockDepth * 0.5f;
  const float y = layout.altitude;

  const RecipeValue look = root["colors"];
  Colors c{look["walls"].Color(),
           look["inner"].Color(),
           look["trim"].Color(),
           look["glass"].Color(),
           look["roof"].Color(),
           look["stripe"].Color(),
           look["plinth"].Color(),
           look["lawn"][0].Color(),
           look["lawn"][1].Color(),
           look["path"].Color(),
           look["hedge"].Color(),
           look["water"].Color(),
           look["stone"].Color(),
           look["asphalt"].Color(),
           {},
           {},
           {}};
  for (const char* key : {"trees", "cars", "flowers"}) {
    std::vector<uint32_t>& list = std::string(key) == "trees"  ? c.trees
                                  : std::string(key) == "cars" ? c.cars
                                                               : c.flowers;
    for (size_t i = 0; i < look[key].size(); ++i) list.push_back(look[key][i].Color());
    // An empty list would leave the random picks below nothing to choose from and index past its
    // end.
    if (list.empty()) look[key].Fail("needs at least one colour");
  }

  // The builders keep references to the office's meshes, so the office has to stay where it is
  // while they are in use.
  MeshBuilder mesh(office.mesh);
  MeshBuilder glass(office.glass);
  const float bx0 = layout.x0, bx1 = -layout.x0, bz0 = layout.z0, bz1 = -layout.z0;

  // The lawn, the block's base and the garden in front of it.
  const float lawnY = y - kPlinth;
  const int tiles = static_cast<int>(2.0f * kLawnHalf / kLawnTile);
  for (int i = 0; i < tiles; ++i) {
    for (int j = 0; j < tiles; ++j) {
      const float x = -kLawnHalf + kLawnTile * static_cast<float>(i),
                  z = -kLawnHalf + kLawnTile * static_cast<float>(j);
      // One draw for each of the 36 by 36 tiles mixes the two lawn colours into a patchwork; all
      // later draws follow these 1296.
      mesh.Ground(x, z, x + kLawnTile, z + kLawnTile, lawnY, StructureBuilder::Mix(c.lawn1, c.lawn2, random.Value()));
    }
  }
  // The base goes 0.5 into the lawn, so no gap can show along its foot, and its top is level with
  // Y, where the walls start.
  mesh.Box({bx0 - 2.0f, lawnY - 0.5f, bz0 - 2.0f}, {bx1 + 2.0f, y, bz1 + 2.0f}, c.plinth);
  const float gardenEnd = bz0 - 70.0f;
  mesh.Ground(-6.0f, gardenEnd, 6.0f, bz0 - 2.0f, lawnY + 0.05f, c.path);  // the way in
  // This path crosses the way in, so it is laid 0.01 lower; at equal heights the two would flicker
  // where they overlap.
  mesh.Ground(bx0 - 2.0f, bz0 - 40.0f, bx1 + 2.0f, bz0 - 32.0f, lawnY + 0.04f, c.path);
  for (const float side : {-1.0f, 1.0f}) {
    // Moves the fountains apart as the block widens, up to a limit: 21.8 from the middle for one
    // column, 35.6 for two, and 40 from three on.
    const float fx = side * std::min(40.0f, blockWidth * 0.3f + 8.0f);
    Fountain(mesh, fx, bz0 - 20.0f, lawnY, c);
    // The effect starts at the top of the upper bowl, 3.4 over the lawn, so it has to follow any
    // change to the heights in Fountain.
    office.effects.push_back({OfficeEffectKind::fountain, {fx, lawnY + 3.4f, bz0 - 20.0f}});
    // Hedges along the way in and flower beds beside them.
    mesh.Box({side * 7.0f - 0.9f, lawnY, gardenEnd}, {side * 7.0f + 0.9f, lawnY + 1.4f, bz0 - 42.0f}, c.hedge);
    for (int bed = 0; bed < 5; ++bed) {
      // Five beds from 46 to 64 in front of the block; with their half depth of 1.6 they end
      // inside the hedge's stretch from 42 to 70, clear of the cross path.
      const float bz = bz0 - 46.0f - static_cast<float>(bed) * 4.5f;
      const uint32_t flower = c.flowers[static_cast<size_t>(random.Range(0, static_cast<int>(c.flowers.size())))];
      mesh.Box({side * 10.5f - 1.4f, lawnY, bz - 1.6f}, {side * 10.5f + 1.4f, lawnY + 0.9f, bz + 1.6f}, flower);
    }
    for (int bench = 0; bench < 2; ++bench) {
      const float bx = fx + (bench == 0 ? -11.0f : 11.0f);
      mesh.Box({bx - 2.2f, lawnY + 1.0f, bz0 - 21.2f}, {bx + 2.2f, lawnY + 1.4f, bz0 - 18.8f}, kWood);
      mesh.Box({bx - 2.0f, lawnY, bz0 - 20.4f}, {bx - 1.6f, lawnY + 1.0f, bz0 - 19.6f}, kDark);
      mesh.Box({bx + 1.6f, lawnY, bz0 - 20.4f}, {bx + 2.0f, lawnY + 1.0f, bz0 - 19.6f}, kDark);
    }
  }
  // A car park on the right and a road past it.
  const float parkX0 = bx1 + 14.0f, parkX1 = bx1 + 58.0f;
  mesh.Ground(parkX0, bz0, parkX1, bz1, lawnY + 0.04f, c.asphalt);
  mesh.Ground(parkX1 + 4.0f, -kLawnHalf, parkX1 + 18.0f, kLawnHalf, lawnY + 0.04f, c.asphalt);
  // Bays 12 deep, each with a line at its near side and room for a car behind it. For a single row
  // of rooms (z from -18 to 18) lines fall at -12 and 0; the next, at 12, fails the test.
  for (float z = bz0 + 6.0f; z + 6.0f < bz1; z += 12.0f) {
    mesh.Ground(parkX0 + 2.0f, z - 0.25f, parkX1 - 2.0f, z + 0.25f, lawnY + 0.08f, kWhite);
    if (random.Value() < 0.7f) {
      const uint32_t car = c.cars[static_cast<size_t>(random.Range(0, static_cast<int>(c.cars.size())))];
      // The car stands in the middle of its bay in one of two places, 24 apart. A bay with a car
      // takes two more draws than an empty one, for the colour and the place.
      Car(mesh, parkX0 + 10.0f + (random.Value() < 0.5f ? 0.0f : 24.0f), z + 6.0f, lawnY, car);
    }
  }
  // Two sheds behind the block, their chimneys smoking.
  for (const float side : {-1.0f, 1.0f}) {
    // Keeps the sheds within the block's width. With one column they stand at -9 and 9, and their
    // roofs, 8.6 to each side, still leave a gap of 0.8 between them.
    const float sx = side * (blockWidth * 0.5f - 14.0f), sz = bz1 + 26.0f;
    mesh.Box({sx - 8.0f, lawnY, sz - 6.0f}, {sx + 8.0f, lawnY + 7.0f, sz + 6.0f}, c.walls);
    mesh.Solid(
        Poly::Prism({{lawnY + 7.0, sz - 6.8}, {lawnY + 7.0, sz + 6.8}, {lawnY + 10.5, sz}}, 0, sx - 8.6, sx + 8.6),
        Rgb(0xb5523b));
    mesh.Box({sx + 3.0f, lawnY + 7.0f, sz - 1.0f}, {sx + 5.0f, lawnY + 13.0f, sz + 1.0f}, Rgb(0x8a5a44));
    // Just over the chimney, which ends 13.0 above the lawn at this same x and z.
    office.effects.push_back({OfficeEffectKind::steam, {sx + 4.0f, lawnY + 13.2f, sz}});
  }
  // Trees round the grounds, clear of the garden, the car park and the camera's way.
  for (int n = 0; n < 90; ++n) {
    const float x = random.Range(-kLawnHalf * 0.6f, kLawnHalf * 0.6f);
    const float z = random.Range(gardenEnd, kLawnHalf * 0.6f);
    // Has no limit toward the camera, so this strip stays open all the way to the front; at the
    // back it reaches 40 past the block, beyond the sheds.
    const bool nearBlock = x > bx0 - 16.0f && x < parkX1 + 24.0f && z < bz1 + 40.0f;
    const bool inGarden = std::abs(x) < bx1 + 10.0f && z < bz0;
    if (nearBlock || inGarden) continue;
    const uint32_t color = c.trees[static_cast<size_t>(random.Range(0, static_cast<int>(c.trees.size())))];
    Tree(mesh, x, z, lawnY, random.Range(0.9f, 1.5f), color, random);
  }

  // Walls on the grid lines between the rooms. A line with rooms on both sides is an inner
  // wall with a door; with a room on one side it is an outer wall: tall with windows at the back
  // and the sides, low at the front, which faces the camera.
  for (int r = 0; r <= layout.rows; ++r) {
    const float z = bz0 + layout.depth * static_cast<float>(r);
    for (int col = 0; col < layout.columns; ++col) {
      // BEFORE is the room on the camera's side of the line, AFTER the one behind it. With 5 rooms
      // in 4 columns, the line between the rows has a door wall at column 0, but only BEFORE at
      // columns 1 to 3, where the front rooms get a back wall with windows.
      const bool before = layout.Has(col, r - 1, count), after = layout.Has(col, r, count);
      if (!before && !after) continue;
      const float x0 = bx0 + layout.width * static_cast<float>(col), x1 = x0 + layout.width;
      if (before && after) {
        WallX(mesh, x0, x1, z, y, kLowWall, true, c.inner, c.trim);
      } else if (after) {
        // Reached only on the first line: rooms fill the grid from the front, so a room in a later
        // row has one before it.
        WallX(mesh, x0, x1, z, y, kFrontWall, false, c.walls, c.trim);
      } else {
        WindowWall(mesh, glass, true, x0, x1, z, y, c);
      }
    }
  }
  for (int col = 0; col <= layout.columns; ++col) {
    const float x = bx0 + layout.width * static_cast<float>(col);
    for (int r = 0; r < layout.rows; ++r) {
      // The same test across a line along z. A short last row ends in a window wall right after
      // its last room, wherever that falls in the block.
      const bool left = layout.Has(col - 1, r, count), right = layout.Has(col, r, count);
      if (!left && !right) continue;
      const float z0 = bz0 + layout.depth * static_cast<float>(r), z1 = z0 + layout.depth;
      if (left && right) {
        WallZ(mesh, z0, z1, x, y, kSideWall, true, c.inner, c.trim);
      } else {
        WindowWall(mesh, glass, false, z0, z1, x, y, c);
      }
    }
  }

  // The rooms: floors, roofs, pick boxes, label spots and furniture.
  const auto& catalogue = Catalogue();
  // Below any valid number, so the first room may need 0 stars.
  int previousStars = -1;
  for (int i = 0; i < count; ++i) {
    const RecipeValue entry = rooms[static_cast<size_t>(i)];
    OfficeRoomData room;
    room.unlockScore = entry["stars"].Int(0, 10'000'000);
    // Equal numbers are allowed: 0, 50, 50 passes, while 50 followed by 40 fails.
    if (room.unlockScore < previousStars)
      entry["stars"].Fail("rooms open in order: a room needs no fewer stars than the one before");
    previousStars = room.unlockScore;
    const glm::vec2 centre = layout.Centre(i);
    // From the room's middle to the inner faces of its walls, 22.4 by 17.4, as half of each wall's
    // thickness lies in the room.
    const float hx = layout.width * 0.5f - kWall * 0.5f, hz = layout.depth * 0.5f - kWall * 0.5f;
    const uint32_t floor = entry["floor"].Color();
    // The small margin stops rounding in the repeated sums from adding a sliver of a tile. A floor
    // 44.8 wide takes 12 tiles, the last cut to 0.8 by the min below.
    for (float fx = -hx; fx < hx - 0.01f; fx += kFloorTile) {
      for (float fz = -hz; fz < hz - 0.01f; fz += kFloorTile) {
        // Column plus row, odd or even, makes a chequerboard; the odd tiles are a little whiter.
        const bool odd = (static_cast<int>((fx + hx) / kFloorTile) + static_cast<int>((fz + hz) / kFloorTile)) % 2 != 0;
        const uint32_t tone =
            StructureBuilder::Vary(odd ? StructureBuilder::Mix(floor, kWhite, 0.12f) : floor, 0.02f, random);
        // The floor is 0.02 over the base's top so the two do not flicker. Centre.y is the room's
        // z here.
        mesh.Ground(centre.x + fx, centre.y + fz, centre.x + std::min(fx + kFloorTile, hx),
                    centre.y + std::min(fz + kFloorTile, hz), y + 0.02f, tone);
      }
    }
    MeshBuilder roof(room.roof);
    // The body keeps 0.3 off the walls, which is just what Roof's top slab overhangs, so the slab
    // ends at the walls' inner faces.
    Roof(roof, centre.x - hx + 0.3f, centre.y - hz + 0.3f, centre.x + hx - 0.3f, centre.y + hz - 0.3f, y + 0.05f, c,
         random);
    room.pickCenter = {centre.x, y + kRoofHeight * 0.5f, centre.y};
    // Uses the full size of the grid cell, walls included, so the boxes of neighbouring rooms meet
    // without a gap. In height the box goes from the floor to kRoofHeight.
    room.pickHalfExtents = {layout.width * 0.5f, kRoofHeight * 0.5f, layout.depth * 0.5f};
    room.labelPosition = {centre.x, y + kLabelHeight, centre.y - kViewForward};

    Palette palette;
    palette.fabric = entry["fabric"].Color();
    palette.accent = entry["accent"].Color();
    const RecipeValue pieces = entry["furniture"];
    // More pieces than places would find none free and all end up on place 0, so the number is
    // checked before any is placed.
    if (pieces.size() < 1 || pieces.size() > static_cast<size_t>(kSlotsPerRoom)) {
      pieces.Fail("a room has 1 to " + std::to_string(kSlotsPerRoom) + " pieces of furniture");
    }
    // Indexed with the places 0 to 11 from the two orders, so kSlotsPerRoom has to agree with
    // their length.
    std::array<bool, kSlotsPerRoom> taken{};
    for (size_t k = 0; k < pieces.size(); ++k) {
      const std::string kind = pieces[k].String();
      const auto found = catalogue.find(kind);
      // Fail must not return here, as the next line reads what was found.
      if (found == catalogue.end()) pieces[k].Fail("unknown furniture '" + kind + "'");
      const auto& order = found->second.second ? kWallOrder : kFloorOrder;
      int slot = 0;
      // Takes the first free place in the piece's order, so the recipe's order matters: desk,
      // sofa, desk go to places 5, 9 and 6. When the back row is full, wall pieces move on to the
      // middle one.
      for (const int s : order) {
        if (!taken[static_cast<size_t>(s)]) {
          slot = s;
          break;
        }
      }
      taken[static_cast<size_t>(slot)] = true;
      OfficeFurnitureData piece;
      // The mesh stays around its own floor point, and only this position puts it in the room. The
      // 0.05 lifts it over the floor tiles at 0.02.
      piece.position = {centre.x + kSlotX[static_cast<size_t>(slot % 4)], y + 0.05f,
                        centre.y + kSlotZ[static_cast<size_t>(slot / 4)]};
      MeshBuilder builder(piece.mesh);
      // Some pieces draw from the shared stream, so adding a plant or a bookshelf also changes the
      // tints in the rooms after it.
      found->second.first(builder, palette, random);
      // The builder refers to the mesh inside this piece, so it must not be used once the piece
      // has been moved away.
      room.furniture.push_back(std::move(piece));
    }
    office.rooms.push_back(std::move(room));
  }
  return office;
}

}  // namespace td
