// Breakable pieces on real physics: supports, damage thresholds, falling, breaking, contacts,
// cells and kill zones.
#include <gtest/gtest.h>

#include "platform/physics/BoxCollider.h"
#include "platform/physics/Collision.h"
#include "round/BreakZone.h"
#include "round/StructureFixture.h"

namespace td {
namespace {

using test::StructureScene;

// A column of 2 x 10 x 2 standing on the ground.
ObjectBreak& Column(StructureScene& s, float x) { return s.Box({x, 5.0f, 0.0f}, {1.0f, 5.0f, 1.0f}); }

// The column is made with the default 100 health and its bottom face lies at y = 0, so going live
// turns 100 into 3 x 100 = 300. It is no static start although it keeps no support ray: standing
// on the ground does the job of a support.
TEST(ObjectBreakSupport, ColumnOnTheGroundTriplesItsHealthAndSubscribesToNothing) {
  StructureScene s;
  ObjectBreak& column = Column(s, 0.0f);
  s.GoLive();
  EXPECT_FALSE(column.IsStaticStart());
  EXPECT_FLOAT_EQ(column.health, 300.0f);
  EXPECT_EQ(column.SupportRays(), 0);
}

TEST(ObjectBreakSupport, BeamOnTwoColumnsFallsOnlyWhenBothSupportsHaveFallen) {
  StructureScene s;
  ObjectBreak& left = Column(s, -6.0f);
  ObjectBreak& right = Column(s, 6.0f);
  // The beam spans x from -8 to 8 and its lower face is at y = 10, flush with the column tops, so
  // each end rests over one column.
  ObjectBreak& beam = s.Box({0.0f, 11.0f, 0.0f}, {8.0f, 1.0f, 2.0f});
  s.GoLive();
  ASSERT_FALSE(beam.IsStaticStart());
  EXPECT_EQ(beam.SupportRays(), 2);
  EXPECT_EQ(beam.SupportOfRay(0), &left);
  EXPECT_EQ(beam.SupportOfRay(1), &right);
  // The link runs both ways: the beam knows its supports, and the column lists the beam, so the
  // column's fall can take one support off the beam's count.
  EXPECT_EQ(left.FallDownList().count(), 1);
  EXPECT_FLOAT_EQ(beam.health, 100.0f) << "not a ground piece";

  left.FallDown(false);
  EXPECT_EQ(beam.SupportRays(), 1);
  EXPECT_TRUE(beam.IsStatic());
  right.FallDown(false);
  EXPECT_EQ(beam.SupportRays(), 0);
  ASSERT_TRUE(beam.GoFallDown()) << "no support left: a fall is scheduled";
  EXPECT_GE(beam.FalldownDelay(), 0.25f);
  EXPECT_LE(beam.FalldownDelay(), 1.0f);
  // Scheduling a fall does not yet touch the physics; the beam stays static until the delay has
  // run out.
  EXPECT_TRUE(beam.IsStatic());
  // 1.05 s is 63 frames, three more than the longest delay of 1 s, so the fall has begun whatever
  // delay was drawn.
  s.Simulate(1.05f);
  EXPECT_FALSE(beam.IsStatic());
}

TEST(ObjectBreakSupport, SlopeRaysFindALowerSupportOnlyForMeshColliders) {
  for (bool meshCollider : {true, false}) {
    StructureScene s;
    // The block's top is at y = 10 and its right edge at x = -2, while the piece begins at x = -2
    // with its bottom at y = 12. They do not overlap seen from above, so a ray straight down
    // misses the block and a ray leaning outwards can meet it.
    ObjectBreak& block = s.Box({-4.0f, 9.0f, 0.0f}, {2.0f, 1.0f, 2.0f});
    ObjectBreak& piece = s.Box({0.0f, 13.0f, 0.0f}, {2.0f, 1.0f, 2.0f}, 100.0f, meshCollider);
    s.GoLive();
    if (meshCollider) {
      EXPECT_FALSE(piece.IsStaticStart());
      EXPECT_EQ(piece.SupportOfRay(0), &block);
      EXPECT_EQ(block.FallDownList().count(), 1);
    } else {
      EXPECT_TRUE(piece.IsStaticStart()) << "straight rays pass above the block";
      EXPECT_EQ(block.FallDownList().count(), 0);
    }
  }
}

TEST(ObjectBreakSupport, AHitWithoutAPieceIsAFixedSupport) {
  StructureScene s;
  // A prop on the object layers with no breakable piece on it.
  PieceFactory::CreateStaticBox(s.scene, nullptr, {0.0f, 5.0f, 0.0f}, {3.0f, 5.0f, 3.0f}, StructureScene::kObjectLayer);
  ObjectBreak& piece = s.Box({0.0f, 11.0f, 0.0f}, {2.0f, 1.0f, 2.0f});
  s.GoLive();
  EXPECT_FALSE(piece.IsStaticStart());
  EXPECT_EQ(piece.SupportRays(), 1);
  // The count is 1 while this is null, so a null piece must not be read as "no support".
  EXPECT_EQ(piece.SupportOfRay(4), nullptr);
  piece.VerifyFallDown();  // a support without a piece never falls
  EXPECT_EQ(piece.SupportRays(), 1);
  // 25 damage leaves 75 health, not enough to bring down a supported piece. A piece with no
  // support would fall at this first damage, so staying static shows that the fixed support
  // counts.
  piece.Damage(25.0f);
  EXPECT_TRUE(piece.IsStatic());
}

TEST(ObjectBreakSupport, OneStandingSupportLeftFallsWithChance49In100) {
  // The fixed seed makes the draws repeat from run to run, so the measured rate below cannot
  // flicker.
  StructureScene s(7);
  Column(s, 0.0f);
  ObjectBreak& top = s.Box({0.0f, 11.0f, 0.0f}, {1.0f, 1.0f, 1.0f});
  s.GoLive();
  ASSERT_EQ(top.SupportRays(), 1);
  constexpr int kTrials = 4000;
  int falls = 0;
  // The same piece is used for every trial. This works because PrepareObject drops the pending
  // fall but leaves the support in place, so each VerifyFallDown weighs one standing support
  // again.
  for (int i = 0; i < kTrials; ++i) {
    top.VerifyFallDown();
    falls += top.GoFallDown() ? 1 : 0;
    top.PrepareObject();  // cancels the pending fall
  }
  // 49 % with a standard deviation of 0.8 % over 4000 trials.
  EXPECT_NEAR(static_cast<double>(falls) / kTrials, 0.49, 0.03);
}

// One blow on a fresh piece and the state expected straight after it, with no simulation step in
// between.
struct DamageCase {
  bool onGround;
  float damage;
  bool falls;
  bool breaks;
  float cellScale;  ///< 0: cells still hidden
};

// The cases close in on a fall at about 70 health left: 100 - 25 = 75 holds and 100 - 35 = 65
// falls; on the ground 300 - 229 = 71 holds and 300 - 231 = 69 falls. A break needs health down to
// 0. The cells shrink as 0.9 + 0.1 x health / 100, so 65 gives 0.965, 69 gives 0.969 and 0 gives
// 0.9.
TEST(ObjectBreakDamage, ThresholdsForSupportedAndGroundPieces) {
  const DamageCase cases[] = {
      {false, 25.0f, false, false, 0.0f}, {false, 35.0f, true, false, 0.965f}, {false, 100.0f, true, true, 0.9f},
      {true, 229.0f, false, false, 0.0f}, {true, 231.0f, true, false, 0.969f}, {true, 300.0f, true, true, 0.9f},
  };
  for (const DamageCase& c : cases) {
    StructureScene s;
    ObjectBreak* piece = nullptr;
    if (c.onGround) {
      piece = &Column(s, 0.0f);
    } else {
      Column(s, 0.0f);
      piece = &s.Box({0.0f, 11.0f, 0.0f}, {1.0f, 1.0f, 1.0f});
    }
    s.GoLive();
    piece->Damage(c.damage);
    const std::string what =
        (c.onGround ? "ground piece, damage " : "supported piece, damage ") + std::to_string(c.damage);
    EXPECT_EQ(!piece->IsStatic(), c.falls) << what;
    EXPECT_EQ(piece->IsBreak(), c.breaks) << what;
    // A fall alone adds nothing to the round's progress; the value is reported when the piece
    // breaks.
    EXPECT_FLOAT_EQ(s.ingame->GetBreaksDone(), c.breaks ? piece->BreakProgress : 0.0f) << what;
    const Node& cell = piece->BreakCells().front()->node();
    if (c.cellScale == 0.0f) {
      EXPECT_FALSE(cell.activeInHierarchy()) << what;
    } else {
      EXPECT_TRUE(cell.activeInHierarchy()) << what;
      EXPECT_NEAR(cell.localScale().x, c.cellScale, 1e-5f) << what;
    }
  }
}

TEST(ObjectBreakDamage, APieceWithNoSupportFallsAtItsFirstDamage) {
  StructureScene s;
  ObjectBreak& floating = s.Box({0.0f, 30.0f, 0.0f}, {1.0f, 1.0f, 1.0f});
  s.GoLive();
  ASSERT_TRUE(floating.IsStaticStart());
  // 95 health is left, far above the level at which a supported piece falls, so the missing
  // support is what brings this one down.
  floating.Damage(5.0f);
  EXPECT_FALSE(floating.IsStatic());
  EXPECT_FALSE(floating.body()->isKinematic());
}

TEST(ObjectBreakDamage, BreakReportsOnceDropsBombsAndReleasesCellsWithThePieceVelocity) {
  StructureScene s;
  s.ingame->PrepareIngame();
  ObjectBreak& piece = s.Box({0.0f, 30.0f, 0.0f}, {2.0f, 2.0f, 2.0f});
  s.GoLive();
  piece.Damage(5.0f);  // falls
  s.Simulate(0.5f);
  // The speed has to be read before the break, which makes the piece's body kinematic; the cells
  // are compared with it below.
  const float speed = piece.Velocity();
  ASSERT_GT(speed, 2.0f);
  // The first blow takes the remaining 95 health and breaks the piece. The second blow and the
  // direct Break() find it broken already and must not report again, so the progress equals one
  // BreakProgress.
  piece.Damage(200.0f);
  piece.Damage(200.0f);
  piece.Break();
  EXPECT_TRUE(piece.IsBreak());
  EXPECT_FLOAT_EQ(s.ingame->GetBreaksDone(), piece.BreakProgress);
  EXPECT_TRUE(piece.body()->isKinematic());
  EXPECT_FALSE(piece.AddBomb(nullptr)) << "a broken piece holds no bombs";
  for (const ObjectBreakCells* cell : piece.BreakCells()) {
    EXPECT_TRUE(cell->IsFree());
    EXPECT_NEAR(glm::length(cell->body()->velocity()), speed, 0.5f);
    EXPECT_FLOAT_EQ(cell->node().localScale().x, 0.9f);
  }
  EXPECT_GE(s.audio->breakRequests, 1);
}

TEST(ObjectBreakContacts, ContactDamageIsSpeedPlusOneAndAHalfPercent) {
  StructureScene s;
  ObjectBreak& resting = s.Box({-10.0f, 30.0f, 0.0f}, {1.0f, 1.0f, 1.0f});
  ObjectBreak& moving = s.Box({10.0f, 30.0f, 0.0f}, {1.0f, 1.0f, 1.0f});
  s.GoLive();
  moving.FallDown(false);
  // Any spin gained from the fall is cleared, so the speed set on the next line is the body's
  // whole motion.
  moving.body()->SetAngularVelocity(glm::vec3(0.0f));
  moving.body()->SetVelocity(glm::vec3(8.0f, 0.0f, 0.0f));
  // Both pieces get the same empty Collision, so the difference can come only from their own
  // speed: 100 - (0 + 1.5) = 98.5 at rest and 100 - (8 + 1.5) = 90.5 at speed 8.
  resting.OnCollisionEnter(Collision{});
  moving.OnCollisionEnter(Collision{});
  EXPECT_FLOAT_EQ(resting.health, 98.5f);
  EXPECT_NEAR(moving.health, 90.5f, 1e-3f);
}

TEST(ObjectBreakCells, ContactsTakeTheCellsOwnSpeedAndZeroHealthIsFinal) {
  StructureScene s;
  ObjectBreak& piece = s.Box({0.0f, 60.0f, 0.0f}, {2.0f, 2.0f, 2.0f});
  s.GoLive();
  piece.Damage(1000.0f);
  ObjectBreakCells& cell = *piece.BreakCells()[0];
  ObjectBreakCells& other = *piece.BreakCells()[1];
  ASSERT_TRUE(cell.IsFree());
  // Taken after the break, so that only bursts of single cells are counted from here.
  const int bursts = s.particles->breakRequests;
  cell.body()->SetVelocity({30.0f, 0.0f, 0.0f});
  cell.OnCollisionEnter(Collision{});
  EXPECT_NEAR(cell.health, 20.0f, 1e-3f);
  // The first contact left 50 - 30 = 20, and this one makes it 20 - 25 = -5. Below zero the cell
  // is destroyed, and the reset that goes with it restores its health to 50.
  cell.body()->SetVelocity({25.0f, 0.0f, 0.0f});
  cell.OnCollisionEnter(Collision{});
  EXPECT_TRUE(cell.isReset) << "destroyed";
  EXPECT_EQ(s.particles->breakRequests, bursts + 1);
  EXPECT_FLOAT_EQ(cell.health, 50.0f);

  other.Damage(50.0f);  // exactly zero: not destroyed, and no further damage
  EXPECT_FALSE(other.isReset);
  EXPECT_EQ(other.health, 0.0f);
  // With health at exactly 0, neither direct damage nor a contact at speed 30 changes anything
  // more: no burst, no reset.
  other.Damage(10.0f);
  other.body()->SetVelocity({30.0f, 0.0f, 0.0f});
  other.OnCollisionEnter(Collision{});
  EXPECT_EQ(other.health, 0.0f);
  EXPECT_FALSE(other.isReset);
  EXPECT_EQ(s.particles->breakRequests, bursts + 1);
}

TEST(ObjectBreakCells, PreparingThePieceResetsEveryCell) {
  StructureScene s;
  ObjectBreak& piece = s.Box({0.0f, 40.0f, 0.0f}, {2.0f, 2.0f, 2.0f});
  s.GoLive();
  std::vector<glm::vec3> initial;
  for (const ObjectBreakCells* cell : piece.BreakCells()) initial.push_back(cell->node().localPosition());
  piece.Damage(1000.0f);
  s.Simulate(0.5f);
  piece.BreakCells()[0]->DestroyCell();
  // Three kinds of cell now wait for the reset: one already destroyed, one worn down to 3 health,
  // and the others merely scattered. The loop below expects the same clean state from each.
  piece.BreakCells()[1]->health = 3.0f;
  piece.PrepareObject();
  for (size_t i = 0; i < piece.BreakCells().size(); ++i) {
    const ObjectBreakCells& cell = *piece.BreakCells()[i];
    EXPECT_TRUE(cell.isReset);
    EXPECT_FALSE(cell.IsFree());
    EXPECT_EQ(cell.node().localPosition(), initial[i]);
    EXPECT_EQ(cell.node().localScale(), glm::vec3(1.0f));
    EXPECT_FLOAT_EQ(cell.health, 50.0f);
    EXPECT_TRUE(cell.body()->isKinematic());
  }
  EXPECT_FALSE(piece.BreakCells()[0]->node().activeInHierarchy()) << "the fragment set is hidden again";
  // The reset cells must also leave the budget's books, or it would go on counting bodies that no
  // longer move.
  EXPECT_EQ(s.budget->freeCount(), 0);
  EXPECT_TRUE(piece.IsStatic());
  EXPECT_FLOAT_EQ(piece.health, 100.0f);
}

TEST(BreakZoneTest, AFallingPieceIsDestroyedInAKillZone) {
  StructureScene s;
  s.ingame->PrepareIngame();
  // The zone fills y from 2 to 8, above the ground, so the piece, whose bottom starts at y = 19,
  // enters it before it can land.
  PieceFactory::CreateKillZone(s.scene, nullptr, {0.0f, 5.0f, 0.0f}, {10.0f, 3.0f, 10.0f}, 0);
  ObjectBreak& piece = s.Box({0.0f, 20.0f, 0.0f}, {1.0f, 1.0f, 1.0f});
  s.GoLive();
  piece.Damage(1.0f);  // no support: falls
  s.Simulate(2.5f);
  EXPECT_TRUE(piece.IsBreak());
  EXPECT_FLOAT_EQ(s.ingame->GetBreaksDone(), piece.BreakProgress);
}

TEST(BreakZoneTest, LooksOnlyOnTheCollidersOwnNode) {
  StructureScene s;
  ObjectBreak& piece = s.Box({0.0f, 20.0f, 0.0f}, {1.0f, 1.0f, 1.0f});
  // The zone stands 50 units away from the piece, so no real overlap interferes and the trigger
  // calls below are made by hand.
  Node& zoneNode = PieceFactory::CreateKillZone(s.scene, nullptr, {50.0f, 5.0f, 0.0f}, {1.0f, 1.0f, 1.0f}, 0);
  BreakZone& zone = *zoneNode.GetComponent<BreakZone>();
  Node& child = s.scene.CreateNode("handle", &piece.node());
  BoxCollider& childCollider = child.AddComponent<BoxCollider>();
  // The child hangs under the piece, but the zone does not search the parents of the collider's
  // node, so nothing is found and nothing is damaged.
  zone.OnTriggerEnter(childCollider);
  EXPECT_EQ(zone.damageable, nullptr);
  EXPECT_FLOAT_EQ(piece.health, 100.0f);
  BoxCollider& own = *piece.node().GetComponent<BoxCollider>();
  zone.OnTriggerEnter(own);
  EXPECT_EQ(zone.damageable, static_cast<IDamageable*>(&piece));
  EXPECT_TRUE(piece.IsBreak());
}

}  // namespace
}  // namespace td
