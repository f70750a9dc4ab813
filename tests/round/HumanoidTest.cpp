// Bystander figures: a new random figure at every preparation, the capsule while standing,
// health from contacts and damage, the displacement check, the collapse into a ragdoll with the
// body's momentum, the hide timer across rounds, and no bodies or joints left behind.
#include <gtest/gtest.h>

#include <array>
#include <glm/geometric.hpp>
#include <set>

#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/Collision.h"
#include "platform/physics/SphereCollider.h"
#include "platform/render/MeshRenderer.h"
#include "round/Explosion.h"
#include "round/FigureAnimator.h"
#include "round/HazardFixture.h"

namespace td::test {
namespace {

// Puts bystander figures into a small physics scene and follows them from preparation, through
// standing, to the collapse into a ragdoll. Most tests run the same order: AddFigure, then Live so
// that the round counts, a step or a short simulation, and then damage, a push, a blast or a
// direct GoRagdoll. Results are read back from the figure's own accessors and from the body and
// constraint counts of the world they share. Resetting the level prepares the same figures again,
// so state that outlives a round shows up there.
constexpr int kBones = 10;
// One fewer than the bones: 1 + 2 + 2 + 2 + 2 joints are just enough to link ten bodies into one
// tree.
constexpr int kJoints = 9;  // neck, two shoulders, two elbows, two hips, two knees

// Fills in only the relative velocity. The health cases below rely on a contact costing as much
// health as its speed, so 20 units per second takes 20.
Collision ContactAt(float speed) {
  Collision collision;
  collision.relativeVelocity = glm::vec3(speed, 0.0f, 0.0f);
  return collision;
}

TEST(HumanoidTest, APreparedFigureIsAFrozenRandomModelPlayingAnIdle) {
  HazardScene s;
  const int before = s.world->bodyCount();  // the bomb pools
  Humanoid& figure = s.AddFigure(glm::vec3(5.0f, 0.0f, 0.0f));
  // The bodies are the one that carries the standing capsule and one for each bone. Subtracting
  // the earlier count keeps the pools out of the sum.
  EXPECT_EQ(s.world->bodyCount() - before, 1 + kBones);
  // Compared as an absolute number, so nothing else in the scene may hold a constraint. The joints
  // exist from preparation on, not just from the collapse.
  EXPECT_EQ(s.world->constraintCount(), kJoints);
  ASSERT_NE(figure.Player(), nullptr);
  ASSERT_NE(figure.Ragdoll(), nullptr);
  EXPECT_EQ(figure.RagdollBodies().size(), static_cast<size_t>(kBones));
  EXPECT_EQ(figure.RagdollColliders().size(), static_cast<size_t>(kBones));
  for (Rigidbody* bone : figure.RagdollBodies()) {
    EXPECT_TRUE(bone->isKinematic());
    EXPECT_FLOAT_EQ(bone->mass(), Humanoid::kRagdollMass);
  }
  for (SphereCollider* sphere : figure.RagdollColliders()) {
    EXPECT_FALSE(sphere->enabled());
    // The pair must already be ignored while both colliders are off, so that no contact can arise
    // between them once either is switched on.
    EXPECT_TRUE(s.world->IsIgnoring(*figure.capsule(), *sphere)) << "the capsule never meets its own bones";
  }
  EXPECT_FALSE(figure.capsule()->enabled());
  EXPECT_TRUE(figure.body()->isKinematic());
  ASSERT_NE(figure.Animator(), nullptr);
  EXPECT_TRUE(figure.Animator()->IsAnimating());
  EXPECT_FALSE(figure.Animator()->CullsTransforms()) << "animating even off screen while prepared";
  EXPECT_EQ(figure.Animator()->CurrentState().substr(0, 4), "idle");
  EXPECT_FALSE(figure.IsActive());
  EXPECT_FALSE(figure.IsRagdoll());
}

TEST(HumanoidTest, EveryPreparationDrawsModelColourHatIdleAndHeading) {
  HazardScene s;
  Humanoid& figure = s.AddFigure(glm::vec3(0.0f));
  std::set<int> bodies, colours, hats;
  std::set<std::string> idles;
  std::set<int> headings;
  int bare = 0;
  // Enough draws that a value missing from one of the sets means it is not being drawn, rather
  // than bad luck.
  constexpr int kPreparations = 300;
  for (int i = 0; i < kPreparations; ++i) {
    figure.PrepareObject();
    bodies.insert(figure.BodyID());
    colours.insert(figure.ColorID());
    hats.insert(figure.HatID());
    idles.insert(std::string(figure.Animator()->CurrentState()));
    const glm::vec3 facing = figure.node().forward();
    // atan2 times two lies between -6.28 and 6.28 and the cast cuts towards zero, which gives the
    // 13 bins -6 to 6. The zero bin is twice as wide as a full one. Twelve are required below, so
    // one may stay empty.
    headings.insert(static_cast<int>(std::atan2(facing.x, facing.z) * 2.0f));  // half-radian bins
    // Hat 0 is the bare head: it counts as a drawn hat in the set, yet it comes without a
    // renderer.
    bare += figure.HatID() == 0 ? 1 : 0;
    if (figure.HatID() == 0) {
      EXPECT_EQ(figure.HatRenderer(), nullptr);
    } else {
      ASSERT_NE(figure.HatRenderer(), nullptr);
    }
    // The colour is on the segments, the skin on the head.
    int coloured = 0;
    for (MeshRenderer* r : figure.BodyRenderers()) {
      // Compares material pointers, so a segment must use the shared material from the skins; a
      // copy in the same colour would not count.
      coloured += r->sharedMaterial() == s.skins->mat_bodies[static_cast<size_t>(figure.ColorID())].get() ? 1 : 0;
    }
    EXPECT_EQ(coloured, kBones - 1);
    // Steps the scene only at every fiftieth preparation, so the others follow each other with no
    // frame between them.
    if (i % 50 == 0) s.Step();
  }
  EXPECT_EQ(bodies.size(), s.skins->obj_humanoids.size());
  EXPECT_EQ(colours.size(), s.skins->mat_bodies.size());
  // About 93 of the 300 draws wear a hat, and those few have to cover every entry but the bare
  // one.
  EXPECT_EQ(hats.size(), s.skins->obj_hats.size());
  EXPECT_EQ(idles.size(), static_cast<size_t>(HumanoidSkins::kIdleCount));
  EXPECT_GE(headings.size(), 12u);
  // A random hat in 31 of 100 cases.
  EXPECT_NEAR(static_cast<double>(kPreparations - bare) / kPreparations, 0.31, 0.07);
}

TEST(HumanoidTest, HealthAtExactlyZeroStandsAndTakesNoMoreWhileBelowZeroCollapses) {
  struct Case {
    float first;
    float second;
    bool collapsed;
  };
  // Health starts at 50. 50 leaves exactly 0, where the figure stands and ignores the further 100;
  // 51 leaves -1 and collapses at once; 20 then 31 goes through 30 to -1.
  const Case cases[] = {{50.0f, 100.0f, false}, {51.0f, 0.0f, true}, {20.0f, 31.0f, true}};
  for (const Case& c : cases) {
    HazardScene s;
    Humanoid& figure = s.AddFigure(glm::vec3(0.0f));
    s.Live();
    s.Step();
    figure.OnCollisionEnter(ContactAt(c.first));
    // A second value of 0 means the contact alone decides, so Damage is not called at all.
    if (c.second > 0.0f) figure.Damage(c.second);
    EXPECT_EQ(figure.IsRagdoll(), c.collapsed) << c.first << " then " << c.second;
    if (!c.collapsed) {
      EXPECT_FLOAT_EQ(figure.health, 0.0f) << "no further damage at zero";
    }
  }
}

TEST(HumanoidTest, PushedOffItsSpotItCollapsesAtTheNextCheck) {
  struct Case {
    float push;
    bool collapses;
  };
  for (const Case c : {Case{3.0f, true}, Case{2.0f, false}}) {
    HazardScene s;
    Humanoid& figure = s.AddFigure(glm::vec3(10.0f, 0.0f, 0.0f));
    s.Live();
    s.Simulate(0.5f);
    ASSERT_FALSE(figure.IsRagdoll());
    // Moves the node directly, without velocity or contact, so that only the displacement check
    // can notice. The limit lies somewhere between the two pushes of 2 and 3 units.
    figure.node().SetPosition(figure.node().position() + glm::vec3(0.0f, 0.0f, c.push));
    int frames = 0;
    // The cap ends the loop for the push that must not collapse the figure.
    while (!figure.IsRagdoll() && frames < 30) {
      s.Step();
      ++frames;
    }
    EXPECT_EQ(figure.IsRagdoll(), c.collapses) << "push " << c.push;
    if (c.collapses) {
      // With steps of 1/60 s, 0.1 s is six frames; the seventh leaves room for where in its
      // interval the check stood when the push came.
      EXPECT_LE(frames, 7) << "the check runs every 0.1 s";
      EXPECT_FLOAT_EQ(figure.health, 50.0f) << "no damage needed";
    }
  }
}

TEST(HumanoidTest, ACollapsingFigureCarriesItsMomentumIntoTheRagdoll) {
  HazardScene s;
  Humanoid& figure = s.AddFigure(glm::vec3(0.0f));
  s.Live();
  s.Simulate(0.3f);
  const glm::vec3 v(12.0f, 0.0f, 0.0f);
  // Set right before the collapse, so the bones must take over this velocity and not one damped or
  // changed by a step.
  figure.body()->SetVelocity(v);
  figure.GoRagdoll();
  // No step has run since GoRagdoll: the whole switch from capsule to bones has to be complete
  // when the call returns.
  EXPECT_TRUE(figure.body()->isKinematic());
  EXPECT_FALSE(figure.capsule()->enabled());
  EXPECT_FALSE(figure.Animator()->IsAnimating());
  // The count is the same as after preparation, so the collapse frees the bones without adding or
  // dropping joints.
  EXPECT_EQ(s.world->constraintCount(), kJoints);
  for (Rigidbody* bone : figure.RagdollBodies()) {
    EXPECT_FALSE(bone->isKinematic());
    EXPECT_NEAR(bone->velocity().x, v.x, 0.3f) << "the bones move on with the body (and their idle motion)";
  }
  for (SphereCollider* sphere : figure.RagdollColliders()) EXPECT_TRUE(sphere->enabled());
  glm::vec3 before(0.0f);
  // The bones have equal mass, so the plain mean of their centres is the centre of mass of the
  // whole ragdoll.
  for (Rigidbody* bone : figure.RagdollBodies()) before += bone->worldCenterOfMass();
  s.Simulate(0.25f);
  glm::vec3 after(0.0f);
  for (Rigidbody* bone : figure.RagdollBodies()) after += bone->worldCenterOfMass();
  const glm::vec3 moved = (after - before) / static_cast<float>(kBones);
  // Free flight at 12 units per second would cover 3 units in 0.25 s. Half of that is asked for,
  // which leaves room for contact with the ground.
  EXPECT_GT(moved.x, 1.5f) << "the ragdoll flies on";
  // The bones stay together: the head is still within a body length of the torso.
  EXPECT_LT(
      glm::distance(figure.RagdollBodies()[0]->worldCenterOfMass(), figure.RagdollBodies()[1]->worldCenterOfMass()),
      1.0f);
}

TEST(HumanoidTest, AFallenFigureComesToRestAndLeavesTheStepQuiet) {
  // Seeds change the idle the bones fall from; a limp body jittering on its joint limits would
  // keep its island awake, and with it the step, for good.
  for (const uint64_t seed : {1u, 2u, 3u, 4u}) {
    HazardScene s(seed);
    Humanoid& figure = s.AddFigure(glm::vec3(0.0f));
    s.Live();
    s.Simulate(0.3f);
    // The upward part lifts the figure off the ground first, so it really falls and tumbles
    // instead of only sliding.
    figure.body()->SetVelocity(glm::vec3(4.0f, 2.0f, 0.0f));
    figure.GoRagdoll();
    s.Simulate(8.0f);
    int asleep = 0;
    for (const Rigidbody* bone : figure.RagdollBodies()) asleep += bone->IsSleeping() ? 1 : 0;
    EXPECT_EQ(asleep, kBones) << "seed " << seed;
    // Wider than the count of sleeping bones: any other body in the world that stayed awake fails
    // here too.
    EXPECT_EQ(s.world->awakeBodyCount(), 0) << "seed " << seed;
  }
}

TEST(HumanoidTest, ABlastKnocksAFigureDown) {
  HazardScene s;
  // 3 units from a blast of 30 at its centre: about 25 damage, more than this figure has.
  Humanoid& figure = s.AddFigure(glm::vec3(3.0f, 0.0f, 0.0f), 20.0f);
  // Mirrors the other figure at the same distance, but with the default health of 50, so about 25
  // damage hurts it without knocking it down.
  Humanoid& tough = s.AddFigure(glm::vec3(-3.0f, 0.0f, 0.0f));
  Barrel& barrel = s.AddBarrel(glm::vec3(0.0f, 1.2f, 0.0f));
  s.Live();
  s.Step();
  barrel.Explode();
  // Checked before any step, so the blast has to deal its damage inside Explode.
  EXPECT_TRUE(figure.IsRagdoll());
  EXPECT_FALSE(tough.IsRagdoll());
  EXPECT_LT(tough.health, 50.0f);
  s.Simulate(0.2f);
}

TEST(HumanoidTest, TheHideTimerAccumulatesAcrossRounds) {
  HazardScene s;
  Humanoid& figure = s.AddFigure(glm::vec3(0.0f));
  s.Live();
  s.Step();
  figure.GoRagdoll();
  s.Simulate(30.0f);
  EXPECT_TRUE(figure.IsActive());
  EXPECT_NEAR(figure.HideTimer(), 30.0f, 0.05f);
  // Stands the figure up again but must leave the hide timer alone: the 30 s already spent count
  // towards the 52.5 s limit.
  s.level->Reset();
  s.level->BeginGo();
  s.Step();
  figure.GoRagdoll();
  // 30 + 22 = 52 s is still short of the limit; the one second simulated next brings it to 53.
  s.Simulate(22.0f);
  EXPECT_TRUE(figure.IsActive()) << "52 s in all";
  s.Simulate(1.0f);
  EXPECT_FALSE(figure.IsActive()) << "past 52.5 s of ragdoll time";
  for (MeshRenderer* r : figure.BodyRenderers()) EXPECT_FALSE(r->enabled());

  // A third round: hidden on the first frame after it collapses.
  s.level->Reset();
  s.level->BeginGo();
  s.Step();
  // A figure hidden in the last round comes back with the new one, although its timer is already
  // past the limit.
  ASSERT_TRUE(figure.IsActive());
  figure.GoRagdoll();
  s.Step();
  EXPECT_FALSE(figure.IsActive());
}

TEST(HumanoidTest, PreparationsLeaveNoBodiesJointsOrNodesBehind) {
  HazardScene s;
  const int pooled = s.world->bodyCount();  // the bomb pools
  constexpr int kFigures = 4;
  for (int i = 0; i < kFigures; ++i) s.AddFigure(glm::vec3(6.0f * static_cast<float>(i), 0.0f, 8.0f));
  s.Live();
  s.Step();
  const int bodies = s.world->bodyCount();
  const int constraints = s.world->constraintCount();
  const int nodes = s.scene.liveNodes();
  // Hats differ in parts (the bare head has no renderer): count the components without them.
  auto hatRenderers = [&] {
    int count = 0;
    // The cast needs every object of this level to be a figure. Adding a barrel or another object
    // to this scene would make it invalid.
    for (IObject* object : s.level->objects) count += static_cast<Humanoid*>(object)->HatRenderer() != nullptr ? 1 : 0;
    return count;
  };
  const int components = s.scene.liveComponents() - hatRenderers();
  // Four figures give 44 bodies and 36 joints. Checking this first makes sure that the baseline
  // for the loop is itself right.
  ASSERT_EQ(bodies - pooled, kFigures * (1 + kBones));
  ASSERT_EQ(constraints, kFigures * kJoints);
  for (int round = 0; round < 200; ++round) {
    // Holds for rounds 0, 20 and so on up to 180, so ten of the 200 preparations start from loose
    // ragdolls and the rest from standing figures.
    if (round % 20 == 0) {
      // Now and then a round in which every figure collapses before the next preparation.
      for (IObject* object : s.level->objects) static_cast<Humanoid*>(object)->GoRagdoll();
      s.Simulate(0.1f);
    }
    s.level->Reset();
    // The counts are taken after a full step, so nodes and bodies whose removal waits for the
    // frame are gone by then.
    s.Step();
    ASSERT_EQ(s.world->bodyCount(), bodies) << "preparation " << round;
    ASSERT_EQ(s.world->constraintCount(), constraints) << "preparation " << round;
    ASSERT_EQ(s.scene.liveNodes(), nodes) << "preparation " << round;
    ASSERT_EQ(s.scene.liveComponents() - hatRenderers(), components) << "preparation " << round;
  }
}

}  // namespace
}  // namespace td::test
