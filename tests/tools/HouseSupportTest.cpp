// A house from the content builder, stood up in a real round: its floor slabs rest on the two
// long walls alone, and knocking those out on the ground storey brings down everything above.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "content_builder/Archetypes.h"
#include "content_builder/StructureBuilder.h"
#include "round/StructureFixture.h"

namespace td {
namespace {

class HouseSupport : public ::testing::Test {
 protected:
  void SetUp() override {
    MaterialTable materials;
    for (MaterialLook& look : materials.looks) look.palette = {0xffffffffu};
    StructureBuilder builder(materials, 7);
    ArchetypeSpots spots;
    // Two storeys, walls single pieces: the smallest house with a slab between storeys.
    Archetypes::Build("house", 1.0f, ArchetypeStyle{}, builder, spots);
    for (const PieceData& piece : builder.level().pieces) {
      if (piece.shape.kind != ShapeKind::box) continue;  // the roof's sloped halves
      const glm::vec3 centre = piece.position - glm::vec3(0.0f, Archetypes::kGroundLevel, 0.0f);
      // Health out of reach: the test watches supports, not damage.
      ObjectBreak& made = scene.Box(centre, piece.shape.halfExtents, 1e6f);
      pieces.push_back({&made, centre, piece.shape.halfExtents});
    }
    scene.GoLive();
  }

  struct Built {
    ObjectBreak* piece;
    glm::vec3 centre, half;
    float bottom() const { return centre.y - half.y; }
    float top() const { return centre.y + half.y; }
    bool slab() const { return half.y < 1.0f && half.x > 4.0f && half.z > 4.0f; }
    bool longWall() const { return half.y > 4.0f && half.z <= 0.5f && half.x > 4.0f; }
  };

  const Built& LowestSlab() const {
    const Built* best = nullptr;
    for (const Built& b : pieces) {
      if (b.slab() && (best == nullptr || b.centre.y < best->centre.y)) best = &b;
    }
    EXPECT_NE(best, nullptr);
    return *best;
  }

  test::StructureScene scene;
  std::vector<Built> pieces;
};

TEST_F(HouseSupport, AFloorSlabRestsOnTheTwoLongWallsUnderIt) {
  const Built& slab = LowestSlab();
  std::vector<ObjectBreak*> supports;
  for (int i = 0; i < ObjectBreak::kRays; ++i) {
    if (ObjectBreak* s = slab.piece->SupportOfRay(i)) supports.push_back(s);
  }
  ASSERT_EQ(supports.size(), 2u) << "the end walls stop short of the slab";
  for (ObjectBreak* s : supports) {
    const auto it = std::find_if(pieces.begin(), pieces.end(), [&](const Built& b) { return b.piece == s; });
    ASSERT_NE(it, pieces.end());
    EXPECT_TRUE(it->longWall());
    EXPECT_NEAR(it->top(), slab.bottom(), 1e-3f);
  }
}

TEST_F(HouseSupport, KnockingOutTheGroundStoreysLongWallsBringsDownTheStoreysAbove) {
  const Built& slab = LowestSlab();
  for (const Built& b : pieces) {
    if (b.longWall() && b.bottom() < 0.5f) b.piece->FallDown(false);
  }
  // Each fall waits up to a second before it lets go, and the chain runs slab, wall, pane.
  scene.Simulate(4.0f);
  int above = 0, standing = 0;
  for (const Built& b : pieces) {
    if (b.bottom() < slab.bottom() - 0.5f) continue;
    ++above;
    standing += b.piece->IsStatic() ? 1 : 0;
  }
  EXPECT_GT(above, 5);
  EXPECT_EQ(standing, 0) << "every piece from the first slab up has fallen";
  // The ground storey's end walls carried nothing and still stand.
  int endWalls = 0;
  for (const Built& b : pieces) {
    if (b.bottom() < 0.5f && b.half.y > 4.0f && b.half.x <= 0.5f) endWalls += b.piece->IsStatic() ? 1 : 0;
  }
  EXPECT_GE(endWalls, 1);
}

}  // namespace
}  // namespace td
