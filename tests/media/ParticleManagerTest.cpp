// Effects: copies reused strictly in turn, the fragment effect taking a cell's shape and look,
// and the ParticleItem operations (shape sizes, restart, stop with and without clearing), on a
// headless game scene with the null renderer.
#include <gtest/gtest.h>

#include <glm/geometric.hpp>

#include "media/EffectLibrary.h"
#include "media/ParticleItem.h"
#include "media/ParticleManager.h"
#include "platform/particles/ParticleRenderer.h"
#include "platform/particles/ParticleSystem.h"
#include "platform/render/Material.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/Primitives.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/null/NullRenderer.h"
#include "platform/scene/Node.h"
#include "platform/scene/Scene.h"

namespace td {
namespace {

// Make fills a ParticleManager from the EffectLibrary, and the copies of the effects are created
// as the build ends. PlayParticle, PlayBoom and PlayBreak then take the next copy in turn, move it
// and restart it; particles are born inside the call, so a test can inspect them before running a
// frame. Ageing, drawing and the limit on plays in a frame need Frames to move on. Other tests
// work on one ParticleItem directly, and the trail is built on a node of its own without a
// manager.
constexpr float kFrame = 1.0f / 60.0f;

class ParticleManagerTest : public testing::Test {
 protected:
  void SetUp() override {
    scene_ = std::make_unique<Scene>();
    scene_->AddSystem(std::make_unique<RenderSystem>(std::make_unique<NullRenderer>(), 90, 160));
  }

  ParticleManager& Make(int maxCount, int breakMaxCount) {
    Node& root = scene_->CreateNode("ParticleManager");
    scene_->BeginBuild();
    ParticleManager& manager = root.AddComponent<ParticleManager>();
    EffectLibrary::Fill(manager);
    // The counts are set after Fill and before FinishBuild, because that is when the copies are
    // made; a later change would come too late for them.
    manager.maxCount = maxCount;
    manager.breakMaxCount = breakMaxCount;
    scene_->FinishBuild(root);
    return manager;
  }

  void Frames(int count) {
    for (int i = 0; i < count; ++i) scene_->Frame(kFrame);
  }

  std::unique_ptr<Scene> scene_;
};

TEST_F(ParticleManagerTest, EveryCopyIsMadeAtCreation) {
  ParticleManager& manager = Make(3, 5);
  EXPECT_EQ(ParticleManager::Instance, &manager);
  ASSERT_EQ(manager.prts.size(), 3u);
  ASSERT_EQ(manager.prts_boom.size(), static_cast<size_t>(EffectLibrary::kBoomEffects));
  EXPECT_EQ(manager.prts[ParticleManager::kDust].size(), 3u);
  EXPECT_EQ(manager.prts[ParticleManager::kGasExplosion].size(), 3u);
  EXPECT_EQ(manager.prts[ParticleManager::kRubbleDust].size(), static_cast<size_t>(EffectLibrary::kRubbleDustCopies))
      << "an effect may ask for its own number of copies";
  for (const auto& copies : manager.prts_boom) EXPECT_EQ(copies.size(), 3u);
  EXPECT_EQ(manager.prts_break.size(), 5u);
  for (ParticleItem* item : manager.prts_break) {
    ASSERT_NE(item->prt, nullptr);
    ASSERT_NE(item->prt_rend, nullptr);
    EXPECT_FALSE(item->prt->IsAlive());
  }
  scene_.reset();
  EXPECT_EQ(ParticleManager::Instance, nullptr);
}

TEST_F(ParticleManagerTest, TheFourthDustEffectRestartsTheFirstCopyAtTheNewPlace) {
  ParticleManager& manager = Make(3, 2);
  const auto& dust = manager.prts[ParticleManager::kDustEffect];
  for (int i = 0; i < 3; ++i) {
    manager.PlayParticle(glm::vec3(100.0f * static_cast<float>(i), 0.0f, 0.0f), ParticleManager::kDustEffect);
    // Six frames pass after each play, so the three copies differ in age and no two plays fall in
    // the same frame.
    Frames(6);
  }
  for (ParticleItem* item : dust) EXPECT_TRUE(item->prt->isEmitting() || item->prt->particleCount() > 0);
  const float agedTime = dust[0]->prt->particles()[0].age;
  // The first copy has lived through three times six frames, 18 / 60 = 0.3 second, so a limit of
  // 0.2 tells it clearly from a fresh one.
  EXPECT_GT(agedTime, 0.2f);

  manager.PlayParticle(glm::vec3(0.0f, 0.0f, 500.0f), ParticleManager::kDustEffect);
  // The id names the copy to use next: the fourth play wrapped round to copy 0, which leaves 1.
  EXPECT_EQ(manager.ids[ParticleManager::kDustEffect], 1);
  const ParticleSystem& first = *dust[0]->prt;
  EXPECT_EQ(dust[0]->thisTransform->position(), glm::vec3(0.0f, 0.0f, 500.0f));
  EXPECT_FLOAT_EQ(first.time(), 0.0f) << "restarted";
  ASSERT_GT(first.particleCount(), 0);
  for (int i = 0; i < first.particleCount(); ++i) {
    EXPECT_FLOAT_EQ(first.particles()[i].age, 0.0f) << "the old puffs were cleared";
    // The first copy last played at the origin, 500 units away, so a puff left over from that play
    // would fail this distance check.
    EXPECT_LT(glm::length(first.particles()[i].position - glm::vec3(0.0f, 0.0f, 500.0f)), 20.0f);
  }
  EXPECT_GT(dust[1]->prt->particles()[0].age, 0.0f) << "the other copies play on";
  manager.PlayParticle(glm::vec3(0.0f), 7);  // an unknown id does nothing
  EXPECT_EQ(manager.ids[ParticleManager::kDustEffect], 1);
}

TEST_F(ParticleManagerTest, AFrameRestartsEachCopyOnceAndDropsTheRestOfItsPlays) {
  // A mass collapse asks for thousands of puffs in one frame: past one lap of the copies, a
  // play would only cut short one started in the same frame.
  ParticleManager& manager = Make(3, 2);
  int announced = 0;
  struct Counter {
    int* count;
    void On(const EffectCall&) { ++*count; }
  } counter{&announced};
  // The listener is connected by address and lives on this test's stack, while the manager lives
  // until the fixture goes. It has to be disconnected before the test returns.
  manager.effectPlayed.Connect<&Counter::On>(&counter);
  const auto& dust = manager.prts[ParticleManager::kDustEffect];
  for (int i = 0; i < 10; ++i) {
    manager.PlayParticle(glm::vec3(10.0f * static_cast<float>(i), 0.0f, 0.0f), ParticleManager::kDustEffect);
  }
  EXPECT_EQ(manager.effectPlays[ParticleManager::kDustEffect], 10) << "every request is counted";
  EXPECT_EQ(announced, 3) << "only the plays that show are told (and recorded for a replay)";
  // The copies still stand at 0, 10 and 20, the places of the first three calls, so the seven
  // dropped plays moved nothing.
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(dust[static_cast<size_t>(i)]->thisTransform->position(),
              glm::vec3(10.0f * static_cast<float>(i), 0.0f, 0.0f));
  }
  manager.PlayBreak(glm::vec3(1.0f), glm::quat(1.0f, 0.0f, 0.0f, 0.0f), nullptr, nullptr);
  manager.PlayBreak(glm::vec3(2.0f), glm::quat(1.0f, 0.0f, 0.0f, 0.0f), nullptr, nullptr);
  manager.PlayBreak(glm::vec3(3.0f), glm::quat(1.0f, 0.0f, 0.0f, 0.0f), nullptr, nullptr);
  EXPECT_EQ(manager.prts_break[0]->thisTransform->position(), glm::vec3(1.0f)) << "the fragments too";
  // The three dust plays announced earlier and two fragment plays make 5; the fragments have their
  // own lap, as long as their number of copies.
  EXPECT_EQ(announced, 5) << "two fragment copies, the third play dropped";

  Frames(1);
  manager.PlayParticle(glm::vec3(0.0f, 0.0f, 500.0f), ParticleManager::kDustEffect);
  EXPECT_EQ(announced, 6) << "a new frame, a new lap";
  // A full lap ended back at copy 0 and the dropped plays did not move the turn on, so the first
  // copy is next.
  EXPECT_EQ(dust[0]->thisTransform->position(), glm::vec3(0.0f, 0.0f, 500.0f));
  manager.effectPlayed.Disconnect(&counter);
}

TEST_F(ParticleManagerTest, FragmentsEmitFromTheCellAndTakeItsLook) {
  ParticleManager& manager = Make(1, 2);
  // A 2 x 2 x 1 cell, coloured by vertex, turned a quarter about y, at (10, 20, 30).
  std::shared_ptr<Mesh> cell = primitives::Box(glm::vec3(2.0f, 2.0f, 1.0f), glm::vec4(0.8f, 0.2f, 0.1f, 1.0f));
  Material look(glm::vec4(0.5f, 1.0f, 1.0f, 1.0f), "brick");
  const glm::vec3 at(10.0f, 20.0f, 30.0f);
  const glm::quat turn = glm::angleAxis(1.5707964f, glm::vec3(0.0f, 1.0f, 0.0f));
  manager.PlayBreak(at, turn, &look, cell.get());
  cell.reset();  // the cell may go at once: the fragments were born in the call

  ParticleItem& item = *manager.prts_break[0];
  const ParticleSystem& chips = *item.prt;
  ASSERT_GT(chips.particleCount(), 0);
  for (int i = 0; i < chips.particleCount(); ++i) {
    const Particle& p = chips.particles()[i];
    // Turned a quarter, the cell spans 1 unit in x and 2 in z around its centre.
    const glm::vec3 local = p.position - at;
    EXPECT_LE(std::abs(local.x), 0.5f + 1e-3f);
    EXPECT_LE(std::abs(local.y), 1.0f + 1e-3f);
    EXPECT_LE(std::abs(local.z), 1.0f + 1e-3f);
    // These limits are the start sizes that SetShape derives from a 2 x 2 x 1 box, as its own test
    // below pins down.
    EXPECT_GE(p.size, 0.375f - 1e-4f);
    EXPECT_LE(p.size, 1.5f + 1e-4f);
    // The red comes from the cell's vertices alone. Had the material's red of 0.5 been multiplied
    // in as well, 0.4 would be found here; that colour stays on the material.
    EXPECT_NEAR(p.color.r, 0.8f, 0.01f) << "the cell's own colour";
  }
  ASSERT_NE(item.prt_rend->material(), nullptr);
  EXPECT_EQ(item.prt_rend->material()->color, look.color);
  EXPECT_NE(item.prt_rend->material(), &look) << "the look is copied, the cell's material not held";
  // The renderer's counts and mesh are read after a frame, since drawing happens there and not in
  // PlayBreak.
  Frames(1);
  EXPECT_EQ(item.prt_rend->drawnParticles(), chips.particleCount());
  // A box has six faces with four corners of their own, hence 24 vertices for each particle.
  EXPECT_EQ(item.prt_rend->drawnMesh().vertexCount(), chips.particleCount() * 24) << "one chip box a particle";
  EXPECT_EQ(manager.id_break, 1);
  manager.PlayBreak(at, turn, nullptr, nullptr);  // a cell without mesh or material still counts
  // There are two fragment copies, so the turn goes from 1 back to 0, even for a play without mesh
  // and material.
  EXPECT_EQ(manager.id_break, 0);
}

TEST_F(ParticleManagerTest, SetShapeStartSizesFollowTheMeshBounds) {
  ParticleManager& manager = Make(1, 1);
  ParticleItem& item = *manager.prts_break[0];
  std::shared_ptr<Mesh> mesh = primitives::Box(glm::vec3(2.0f, 2.0f, 1.0f), glm::vec4(1.0f));
  item.SetShape(mesh.get());
  EXPECT_FLOAT_EQ(item.prt_main->startSize.min, 0.375f);
  EXPECT_FLOAT_EQ(item.prt_main->startSize.max, 1.5f);
  EXPECT_EQ(item.shape->type, ParticleSystem::ShapeType::mesh);
  item.Play(200);  // more than the copy holds: it fills up and stops there
  const ParticleSystem& system = *item.prt;
  EXPECT_EQ(system.particleCount(), system.maxParticles());
  // The starting values lie outside the possible range of 0.375 to 1.5, so the first particle
  // replaces both.
  float lo = 10.0f, hi = 0.0f;
  for (int i = 0; i < system.particleCount(); ++i) {
    lo = std::min(lo, system.particles()[i].size);
    hi = std::max(hi, system.particles()[i].size);
  }
  EXPECT_GE(lo, 0.375f);
  EXPECT_LE(hi, 1.5f);
  EXPECT_LT(lo, hi) << "random between the two";
  item.SetSkinnedMesh(mesh.get());
  EXPECT_EQ(item.shape->type, ParticleSystem::ShapeType::skinnedMesh);
}

TEST_F(ParticleManagerTest, StopWithoutClearLetsParticlesFadeWithClearRemovesThem) {
  ParticleManager& manager = Make(2, 1);
  // Both items are copies of the same explosion, so any difference after stopping comes from the
  // clear flag alone.
  ParticleItem& kept = *manager.prts_boom[0][0];
  ParticleItem& cleared = *manager.prts_boom[0][1];
  for (ParticleItem* item : {&kept, &cleared}) {
    item->Play();
    EXPECT_GT(item->prt->particleCount(), 0);
  }
  Frames(3);
  // The boom's smoke and sparks are child systems: Stop reaches them.
  std::vector<ParticleSystem*> keptSystems, clearedSystems;
  kept.thisTransform->GetComponentsInChildren<ParticleSystem>(keptSystems, true);
  cleared.thisTransform->GetComponentsInChildren<ParticleSystem>(clearedSystems, true);
  // At least three systems must be found, or the loops below would not show that Stop reaches the
  // children.
  ASSERT_GE(keptSystems.size(), 3u);
  kept.Stop(false);
  cleared.Stop(true);
  for (ParticleSystem* s : keptSystems) {
    EXPECT_FALSE(s->isEmitting());
    EXPECT_GT(s->particleCount(), 0) << "still fading out";
  }
  for (ParticleSystem* s : clearedSystems) {
    EXPECT_FALSE(s->isEmitting());
    EXPECT_EQ(s->particleCount(), 0);
  }
  // An item counts as alive while particles remain, even though it has stopped emitting.
  EXPECT_TRUE(kept.prt->IsAlive());
  EXPECT_FALSE(cleared.prt->IsAlive());
  Frames(1);
  EXPECT_EQ(cleared.prt_rend->drawnMesh().vertexCount(), 0) << "nothing left to draw";
  Frames(60 * 4);  // past the longest lifetime
  EXPECT_FALSE(kept.prt->IsAlive());
}

TEST_F(ParticleManagerTest, ItemPlacesScalesAndColours) {
  ParticleManager& manager = Make(1, 1);
  ParticleItem& item = *manager.prts[ParticleManager::kDustEffect][0];
  item.Position(glm::vec3(1.0f, 2.0f, 3.0f));
  item.Rotation(glm::angleAxis(0.5f, glm::vec3(0.0f, 0.0f, 1.0f)));
  item.Scale(2.0f);
  EXPECT_EQ(item.thisTransform->position(), glm::vec3(1.0f, 2.0f, 3.0f));
  EXPECT_EQ(item.thisTransform->localScale(), glm::vec3(2.0f));
  const Gradient red = Gradient::Linear(glm::vec4(1.0f, 0.0f, 0.0f, 1.0f), glm::vec4(1.0f, 0.0f, 0.0f, 0.0f));
  item.SetGradient(red);
  EXPECT_TRUE(item.gradient->enabled);
  item.Play();
  const ParticleSystem& system = *item.prt;
  ASSERT_GT(system.particleCount(), 0);
  // No frame has passed since Play, so the gradient is read at its start: pure red at full alpha,
  // before the fade towards 0.
  const glm::vec4 colour = system.ColorOf(system.particles()[0]);
  EXPECT_FLOAT_EQ(colour.g, 0.0f);
  EXPECT_FLOAT_EQ(colour.a, 1.0f);
  // A doubled copy makes puffs twice the template's size (5 to 10).
  for (int i = 0; i < system.particleCount(); ++i) EXPECT_GE(system.particles()[i].size, 10.0f - 1e-3f);
  auto chip = primitives::Box(glm::vec3(1.0f), glm::vec4(1.0f));
  item.SetMesh(chip);
  auto material = std::make_shared<Material>(glm::vec4(0.0f, 1.0f, 0.0f, 1.0f));
  item.SetMaterial(material);
  Frames(1);
  // The vertex count shows that SetMesh took hold: the puffs are now drawn as boxes of 24 vertices
  // each.
  EXPECT_EQ(item.prt_rend->drawnMesh().vertexCount(), system.particleCount() * 24);
  // SetMaterial uses the very object it is given, unlike PlayBreak, which makes a copy of the
  // cell's material.
  EXPECT_EQ(item.prt_rend->material(), material.get());
}

}  // namespace
}  // namespace td

namespace td {
namespace {

TEST_F(ParticleManagerTest, ATrailStreamsBehindAMovingBombUntilStopped) {
  Node& bomb = scene_->CreateNode("Bomb");
  Node& effect = scene_->CreateNode("effect", &bomb);
  scene_->BeginBuild();
  EffectLibrary::Trail()(effect);
  scene_->FinishBuild(effect);
  ParticleItem& trail = *effect.GetComponent<ParticleItem>();
  // No manager looks after this item, so the test calls Prepare itself before the first Play.
  trail.Prepare();
  trail.Play();
  for (int i = 0; i < 60; ++i) {
    bomb.SetPosition(glm::vec3(static_cast<float>(i) * 2.0f, 0.0f, 0.0f));  // 120 units a second
    Frames(1);
  }
  const ParticleSystem& sparks = *trail.prt;
  EXPECT_TRUE(sparks.isEmitting()) << "a trail loops while the bomb flies";
  ASSERT_GT(sparks.particleCount(), 5);
  float behind = 1e9f;
  // The bomb ends at 59 * 2 = 118. Particles carried along with it would all sit near there, so
  // one found below 100 must have stayed where it was emitted.
  for (int i = 0; i < sparks.particleCount(); ++i) behind = std::min(behind, sparks.particles()[i].position.x);
  EXPECT_LT(behind, 100.0f) << "particles stay where they were born";
  trail.Stop(false);
  EXPECT_EQ(trail.stopCount, 1);
  EXPECT_GT(sparks.particleCount(), 0);
  // A second and a half without emission is enough for the last sparks to die, after which the
  // trail no longer counts as alive.
  Frames(90);
  EXPECT_FALSE(trail.prt->IsAlive());
}

// The system named NAME below an explosion copy.
ParticleSystem* Part(ParticleItem& copy, const char* name) {
  // A missing name gives null instead of failing here, so callers have to check the result before
  // using it.
  Node* node = copy.node().Find(name);
  return node != nullptr ? node->GetComponent<ParticleSystem>() : nullptr;
}

TEST_F(ParticleManagerTest, EveryExplosionSwellsIntoAnAdditiveFireballThatIsGoneBeforeItsSmoke) {
  ParticleManager& manager = Make(1, 1);
  std::vector<int> balls;
  for (int id = 0; id < EffectLibrary::kBoomEffects; ++id) {
    SCOPED_TRACE(id);
    ParticleItem& copy = *manager.prts_boom[static_cast<size_t>(id)][0];
    ParticleSystem* fireball = Part(copy, "Fireball");
    ParticleSystem* column = Part(copy, "Column");
    ASSERT_NE(fireball, nullptr);
    ASSERT_NE(column, nullptr);
    auto* renderer = fireball->node().GetComponent<ParticleRenderer>();
    ASSERT_NE(renderer, nullptr);
    EXPECT_TRUE(renderer->material()->additive) << "smoke drawn after it must not grey it over";
    manager.PlayBoom(glm::vec3(0.0f, 5.0f, 0.0f), id);
    balls.push_back(fireball->particleCount());
    ASSERT_GT(fireball->particleCount(), 0) << "born with the blast";
    // The particle is copied, because the frames that follow age and change the system's own
    // array.
    const Particle first = fireball->particles()[0];
    const float born = fireball->SizeOf(first);
    Frames(15);  // a quarter second
    const Particle& grown = fireball->particles()[0];
    // The swell runs from 0 at birth to 1 at the final size, with endSize as a factor on the birth
    // size. Born at 2 with endSize 3, a ball ends at 6; at size 5 it is (5 - 2) / (6 - 2) = 0.75
    // of the way.
    const float swell = (fireball->SizeOf(grown) - born) / (born * fireball->main.endSize - born);
    EXPECT_GT(swell, 0.6f) << "most of the swell comes in the first quarter second";
    // With the 15 frames above this makes 60, one full second since the blast.
    Frames(45);
    EXPECT_EQ(fireball->particleCount(), 0) << "gone within a second";
    EXPECT_GT(column->particleCount(), 0) << "the smoke stays";
  }
  // Size is judged by the number of balls born with the blast, collected in the order of the
  // effect ids.
  EXPECT_GT(balls[1], balls[2]) << "the big bomb's fireball is bigger than a cluster part's";
}

TEST_F(ParticleManagerTest, TheFireballKeepsItsOwnSeedWhateverTheGameDrew) {
  // The same blast under two game seeds: the fireball's balls are born in the same places.
  std::vector<glm::vec3> born[2];
  for (int run = 0; run < 2; ++run) {
    scene_.reset();  // one live scene at a time
    SetUp();
    // Two different seeds are put into the scene's random source before the effects are made, so a
    // fireball drawing from it would place its balls differently in the two runs.
    scene_->random().InitState(run == 0 ? 7u : 91u);
    ParticleManager& manager = Make(1, 1);
    manager.PlayBoom(glm::vec3(0.0f), 0);
    ParticleSystem* fireball = Part(*manager.prts_boom[0][0], "Fireball");
    ASSERT_NE(fireball, nullptr);
    // The positions are copied out because the next run destroys the scene and its particles.
    for (int i = 0; i < fireball->particleCount(); ++i) born[run].push_back(fireball->particles()[i].position);
  }
  // Two empty lists would also compare equal, so this makes sure that the comparison has something
  // to compare.
  ASSERT_FALSE(born[0].empty());
  EXPECT_EQ(born[0], born[1]);
}

}  // namespace
}  // namespace td
