// Cutting solids into fragment cells: plane splits keep the volume, cells of boxes stay
// boxes, and the cells of every kind of piece fill it exactly and stay inside it.
#include <gtest/gtest.h>

#include "content_builder/ConvexPolyhedron.h"
#include "content_builder/StructureBuilder.h"
#include "platform/resources/ContentChecker.h"

namespace td {
namespace {

using Poly = ConvexPolyhedron;

TEST(ConvexPolyhedron, SplitsKeepTheVolumeOnBothSides) {
  struct Case {
    const char* name;
    Poly solid;
    glm::dvec3 normal;
    double d;
  };
  const Case cases[] = {
      {"box across x", Poly::Box({0, 0, 0}, {4, 2, 3}), {1, 0, 0}, 1.5},
      {"box slanted", Poly::Box({0, 0, 0}, {4, 2, 3}), glm::normalize(glm::dvec3(1, 1, 0.3)), 2.0},
      {"wedge", Poly::Prism({{0, 0}, {0, 6}, {3, 6}}, 0, 0, 10), {0, 1, 0}, 1.0},
      {"octagon", Poly::Prism(Poly::RegularOutline(8, 5, 0, 0, 0.39), 1, 0, 8), {1, 0, 0}, 0.0},
      {"pyramid", Poly::Pyramid({{0, 0, 0}, {4, 0, 0}, {4, 0, 4}, {0, 0, 4}}, {2, 3, 2}), {0, 0, 1}, 1.0},
  };
  for (const Case& c : cases) {
    const double volume = c.solid.Volume();
    ASSERT_GT(volume, 0) << c.name;
    auto [below, above] = c.solid.Split(c.normal, c.d);
    ASSERT_FALSE(below.empty()) << c.name;
    ASSERT_FALSE(above.empty()) << c.name;
    EXPECT_NEAR(below.Volume() + above.Volume(), volume, volume * 1e-9) << c.name;
    EXPECT_LE(glm::dot(c.normal, below.Max()), c.d + 1e-6 + glm::length(below.Max() - below.Min())) << c.name;
  }
  // A plane that misses the solid leaves it whole on one side.
  auto [none, all] = Poly::Box({0, 0, 0}, {1, 1, 1}).Split({1, 0, 0}, -5.0);
  EXPECT_TRUE(none.empty());
  EXPECT_NEAR(all.Volume(), 1.0, 1e-12);
}

TEST(ConvexPolyhedron, AxisCutsOfABoxAreBoxesAndSlantedCutsAreNot) {
  auto [left, right] = Poly::Box({0, 0, 0}, {4, 2, 3}).Split({0, 0, 1}, 1.0);
  EXPECT_TRUE(left.IsAxisBox());
  EXPECT_TRUE(right.IsAxisBox());
  auto [a, b] = Poly::Box({0, 0, 0}, {4, 2, 3}).Split(glm::normalize(glm::dvec3(1, 1, 0)), 2.0);
  EXPECT_FALSE(a.IsAxisBox());
  EXPECT_FALSE(b.IsAxisBox());
}

TEST(StructureBuilder, PiecesOfEveryShapeGetCellsThatFillThem) {
  MaterialTable materials;
  for (auto& look : materials.looks) look.palette = {0xff8080ffu};
  StructureBuilder builder(materials, 7);
  // Side by side along z, each on the ground.
  builder.Box({0, 0, 0}, {24, 9, 1}, MaterialKind::brick, 0xff2040c0u);   // a wall
  builder.Box({0, 0, 2}, {6, 6, 8}, MaterialKind::wood, 0xff2040c0u);     // a crate
  builder.Box({0, 0, 9}, {1.4f, 9, 10.4f}, MaterialKind::concrete, 0xff808080u);  // a column
  builder.Solid(Poly::Prism({{0, 11}, {0, 21}, {6, 21}}, 0, 0, 24), MaterialKind::brick, 0xff2020a0u, true);  // a roof half
  builder.Solid(Poly::Prism(Poly::RegularOutline(8, 6, 0, 30, 0.39), 1, 0, 6), MaterialKind::metal, 0xff808080u, false);
  builder.Solid(Poly::Pyramid({{0, 0, 40}, {14, 0, 40}, {7, 0, 47}}, {7, 11, 47}), MaterialKind::brick, 0xff2020a0u, true);
  LevelData level = builder.level();
  ASSERT_EQ(level.pieces.size(), 6u);
  for (const PieceData& piece : level.pieces) {
    EXPECT_GE(piece.cellCount, 4u);
    EXPECT_LE(piece.cellCount, 16u);
    if (piece.shape.kind == ShapeKind::box) {
      for (uint32_t c = piece.firstCell; c < piece.firstCell + piece.cellCount; ++c) {
        EXPECT_EQ(level.cells[c].shape.kind, ShapeKind::box) << "cells of a box are boxes";
      }
    }
  }
  EXPECT_EQ(level.pieces[3].flags, kPieceSlope | kPieceMeshCollider);
  EXPECT_EQ(level.pieces[0].flags, 0);
  // The content checker's own rules: inside the piece, filling it to 1 %.
  level.bombs = {{0, 4}};
  level.cameraPath = {{-80, 4, -80}, {80, 4, -80}, {80, 4, 80}, {-80, 4, 80}};
  level.killZones = {{{0, -40, 0}, {100, 20, 100}}};
  level.boundsMin = builder.boundsMin();
  level.boundsMax = builder.boundsMax();
  std::vector<std::string> problems;
  EXPECT_TRUE(ContentChecker().CheckLevel(level, nullptr, "kit", problems)) << problems.front();
}

}  // namespace
}  // namespace td
