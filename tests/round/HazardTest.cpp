// Gas barrels and liquid blobs: contact damage scaled by the other body's mass, the delayed
// explosion and its chains, a preparation cancelling a pending blast, and the blob's shrinking.
#include <gtest/gtest.h>

#include <glm/geometric.hpp>

#include "platform/physics/BoxCollider.h"
#include "platform/physics/Collision.h"
#include "platform/render/MeshRenderer.h"
#include "round/HazardFixture.h"
#include "round/IBomb.h"

namespace td::test {
namespace {

// Drives barrels and blobs through a HazardScene, partly by real physics and partly by calling
// their methods directly with chosen values. Hazards are added before Live(), which gathers the
// level's objects and releases them. Damage that uses up a barrel's health only makes the
// explosion pending, and simulated time then sets it off; Explode() acts at once and hands damage
// to barrels within reach. A blob instead turns its squared distance from the start into a scale.
// Preparing or resetting puts both back to their starting state.
TEST(BarrelTest, ContactsHurtByTheRelativeSpeedScaledByTheOtherBodysMass) {
  struct Case {
    const char* what;
    float mass;  ///< < 0: a collider without a body
    float speed;
    float expectedHealth;
    bool explodes;
  };
  // The factor fits a straight line from 0 at mass 5 to 1 at mass 700: (352.5 - 5) / 695 = 0.5, so
  // speed 25 costs 12.5 of the 10 health and leaves -2.5. A collider without a body counts in
  // full, so 11 leaves -1 and 9.5 leaves 0.5.
  const Case cases[] = {
      {"a mass of 352.5 at 25 counts half: 12.5", 352.5f, 25.0f, -2.5f, true},
      {"the ground at 11", -1.0f, 11.0f, -1.0f, true},
      {"the ground at 9.5", -1.0f, 9.5f, 0.5f, false},
      {"a body of mass 5 does no harm", 5.0f, 400.0f, 10.0f, false},
      {"700 and more count in full", 2000.0f, 9.0f, 1.0f, false},
  };
  for (const Case& c : cases) {
    HazardScene s;
    Barrel& barrel = s.AddBarrel(glm::vec3(0.0f, 1.2f, 0.0f));
    s.Live();
    Node& other = s.scene.CreateNode("other");
    // Placed well away from the barrel and kept kinematic, so the hand-made collision is the only
    // contact between them.
    other.SetPosition(glm::vec3(20.0f, 5.0f, 0.0f));
    Collision collision;
    collision.collider = &other.AddComponent<BoxCollider>(glm::vec3(1.0f));
    if (c.mass >= 0.0f) {
      Rigidbody& body = other.AddComponent<Rigidbody>();
      body.SetMass(c.mass);
      body.SetKinematic(true);
      collision.rigidbody = &body;
    }
    collision.relativeVelocity = glm::vec3(0.0f, -c.speed, 0.0f);
    s.ingame->SetNoBobms();
    // Gives the end timer time to run, so that the 0 read after the contact shows a restart.
    s.Simulate(0.5f);
    barrel.OnCollisionEnter(collision);
    EXPECT_NEAR(barrel.health, c.expectedHealth, 1e-3f) << c.what;
    EXPECT_FLOAT_EQ(s.ingame->EndTimer(), 0.0f) << c.what << ": any contact restarts the end timer";
    s.Simulate(0.1f);
    EXPECT_EQ(barrel.IsExploded(), c.explodes) << c.what << ": within 0.1 s";
  }
}

TEST(BarrelTest, FallingOntoTheGroundHardEnoughSetsItOff) {
  // Dropped from rest: it meets the ground at about sqrt(2 g h).
  struct Case {
    float drop;
    bool explodes;
  };
  // With gravity near 9.8, a drop of 8 lands at about 12.5, above the 10 health, and a drop of 2
  // at about 6.3, below it. The ground has no body, so the speed counts unscaled.
  for (const Case c : {Case{8.0f, true}, Case{2.0f, false}}) {
    HazardScene s;
    Barrel& barrel = s.AddBarrel(glm::vec3(0.0f, 1.2f + c.drop, 0.0f));
    s.Live();
    s.Simulate(2.0f);
    EXPECT_EQ(barrel.IsExploded(), c.explodes) << "drop " << c.drop;
    EXPECT_EQ(s.audio->gasExplosionPlays, c.explodes ? 1 : 0);
  }
}

TEST(BarrelTest, PreparingCancelsAPendingExplosion) {
  HazardScene s;
  Barrel& barrel = s.AddBarrel(glm::vec3(0.0f, 1.2f, 0.0f));
  s.Live();
  barrel.Damage(25.0f);
  ASSERT_TRUE(barrel.IsPending());
  barrel.PrepareObject();
  EXPECT_FALSE(barrel.IsPending());
  EXPECT_FLOAT_EQ(barrel.health, 10.0f);
  // Half a second is well beyond the longest delay of 0.1 s, so a blast that was still pending
  // would have gone off.
  s.Simulate(0.5f);
  EXPECT_FALSE(barrel.IsExploded());
  EXPECT_EQ(s.audio->gasExplosionPlays, 0);
}

TEST(BarrelTest, ThreeBarrelsGoOffInAChainWithSmallDelays) {
  HazardScene s;
  // The first three stand 10 apart: a blast reaches its neighbour but not the barrel 20 away. The
  // last is 40 from the third, so the chain cannot reach it.
  Barrel& first = s.AddBarrel(glm::vec3(0.0f, 1.2f, 0.0f));
  Barrel& second = s.AddBarrel(glm::vec3(10.0f, 1.2f, 0.0f));
  Barrel& third = s.AddBarrel(glm::vec3(20.0f, 1.2f, 0.0f));
  Barrel& far = s.AddBarrel(glm::vec3(60.0f, 1.2f, 0.0f));
  s.Live();
  s.Step();
  first.Explode();
  EXPECT_TRUE(first.IsExploded());
  EXPECT_FALSE(second.IsExploded()) << "a caught barrel waits up to 0.1 s";
  EXPECT_TRUE(second.IsPending());
  EXPECT_FALSE(third.IsPending()) << "out of the first blast's reach";
  // Long enough for two delays in a row of up to 0.1 s each, the second barrel's and then the
  // third's.
  s.Simulate(0.4f);
  EXPECT_TRUE(second.IsExploded());
  EXPECT_TRUE(third.IsExploded()) << "set off by the second";
  EXPECT_FALSE(far.IsExploded());
  EXPECT_EQ(s.audio->gasExplosionPlays, 3);
  EXPECT_EQ(s.particles->effectPlays[ParticleManager::kGasExplosion], 3);
  for (Barrel* b : {&first, &second, &third}) {
    EXPECT_TRUE(b->body()->isKinematic()) << "an exploded barrel is hidden";
    EXPECT_FALSE(b->node().GetComponent<MeshRenderer>()->enabled());
  }
  // A replay puts every barrel back, whole.
  s.level->Reset();
  for (Barrel* b : {&first, &second, &third}) {
    EXPECT_FALSE(b->IsExploded());
    EXPECT_TRUE(b->node().GetComponent<MeshRenderer>()->enabled());
    EXPECT_FLOAT_EQ(b->health, 10.0f);
  }
}

/// Records how it is dropped.
class StuckBomb : public IBomb {
 public:
  void ShootBomb(glm::vec3) override {}
  void ExplodeBomb() override {}
  void ResetBomb() override {}
  // Counts calls instead of setting a flag, so a bomb dropped twice would be noticed.
  void DropBomb() override { ++drops; }
  int drops = 0;
};

TEST(BarrelTest, BombsStuckToABarrelDropWhenItExplodesAndNoneStickAfterwards) {
  HazardScene s;
  Barrel& barrel = s.AddBarrel(glm::vec3(0.0f, 1.2f, 0.0f));
  s.Live();
  StuckBomb a, b, late;
  EXPECT_TRUE(barrel.AddBomb(&a));
  EXPECT_TRUE(barrel.AddBomb(&b));
  barrel.Explode();
  EXPECT_EQ(a.drops, 1);
  EXPECT_EQ(b.drops, 1);
  // The refusal tells the bomb that it has nothing to stick to; the count of 0 shows the explosion
  // also emptied the list.
  EXPECT_FALSE(barrel.AddBomb(&late));
  EXPECT_EQ(barrel.BombCount(), 0);
}

TEST(LiquidTest, ShrinksInTheSquaredDistanceAndVanishes) {
  HazardScene s;
  Liquid& blob = s.AddLiquid(glm::vec3(0.0f, 20.0f, 0.0f));
  s.Live();
  struct Step {
    float squaredDistance;
    float expectedScale;
    bool finished;
  };
  // The scale follows 1 - (d - 300) / 2700 for a squared distance d, held at 1 up to 300: 1650
  // gives 0.5 and 2700 gives 0.1111. The blob is finished somewhere between 0.1111 and 0.0963,
  // before it would reach zero.
  const Step steps[] = {
      {100.0f, 1.0f, false},     {300.0f, 1.0f, false},
      {1650.0f, 0.5f, false},    {200.0f, 0.5f, false},  // back toward the start: it never regrows
      {2700.0f, 0.1111f, false}, {2740.0f, 0.0963f, true},
  };
  for (const Step& step : steps) {
    // Moved sideways at its starting height, so the squared distance from the start is exactly the
    // step's value.
    blob.node().SetPosition(glm::vec3(std::sqrt(step.squaredDistance), 20.0f, 0.0f));
    blob.UpdateDistance();
    EXPECT_NEAR(blob.Scale(), step.expectedScale, 1e-3f) << step.squaredDistance;
    EXPECT_EQ(blob.IsFinished(), step.finished) << step.squaredDistance;
    if (!step.finished) {
      EXPECT_NEAR(blob.node().localScale().x, step.expectedScale, 1e-3f);
    }
  }
  EXPECT_FALSE(blob.node().GetComponent<MeshRenderer>()->enabled());
  EXPECT_TRUE(blob.body()->isKinematic());
  EXPECT_FALSE(blob.enabled());

  s.level->Reset();
  EXPECT_FLOAT_EQ(blob.Scale(), 1.0f);
  EXPECT_EQ(blob.node().localPosition(), glm::vec3(0.0f, 20.0f, 0.0f));
  EXPECT_TRUE(blob.node().GetComponent<MeshRenderer>()->enabled());
  EXPECT_TRUE(blob.body()->isKinematic()) << "a prepared blob waits for the round";
}

TEST(LiquidTest, IsReleasedWhenTheRoundStartsAndShrinksAsItFalls) {
  HazardScene s;
  Liquid& blob = s.AddLiquid(glm::vec3(0.0f, 60.0f, 0.0f));
  s.Simulate(0.5f);
  EXPECT_EQ(blob.node().position().y, 60.0f) << "frozen until the round";
  s.Live();
  // A fall of 30 units squares to 900, for a scale of about 1 - 600 / 2700 = 0.78.
  s.Simulate(2.5f);  // about 30 units down: past the shrinking start, short of the end
  EXPECT_LT(blob.node().position().y, 40.0f);
  EXPECT_LT(blob.Scale(), 1.0f);
  EXPECT_FALSE(blob.IsFinished());
  s.Simulate(3.0f);
  EXPECT_TRUE(blob.IsFinished()) << "it vanishes before it has gone 53 units";
}

}  // namespace
}  // namespace td::test
