// The hands on the real rig: held models per stack, the throw and the idle after it, the
// detonator across bomb kinds, the end of the bombs, success, skins and the trailing motion.
#include <gtest/gtest.h>

#include <glm/geometric.hpp>

#include "control/CameraLookAt.h"
#include "control/ControlFixture.h"
#include "control/SkinnedMeshRenderer.h"
#include "control/StateAnimator.h"
#include "platform/physics/MeshCollider.h"
#include "platform/render/Material.h"
#include "platform/render/MeshRenderer.h"

namespace td {
namespace {

using test::ControlScene;
using BombType = BombManager::BombType;

// Hand 0 holds the detonator and hand 1 the bomb. Tests describe the stacks first and then select
// one, as the hands choose their model and animation from the stack that is current.
class Hands : public testing::Test {
 protected:
  void Stacks(std::vector<BombManager::BombInfo> stacks) {
    t.bombManager->currentBombs = std::move(stacks);
    t.hands->PrepareHands();
  }
  // The index is stored before the hands change type, so that they look at the count of the new
  // stack and not of the previous one. It must be a valid index into the current stacks.
  void Select(int stack) {
    t.data->CurrentBombStack = stack;
    t.hands->SetHandsType(t.bombManager->currentBombs[static_cast<size_t>(stack)].bombType);
  }
  std::string_view State(int hand) const { return t.hands->anim_hands[static_cast<size_t>(hand)]->currentState(); }
  // Counting across all kinds catches a model of another kind left visible, which a check of the
  // expected model alone would miss.
  int ShownModels() const {
    int shown = 0;
    for (int k = 0; k < HandsLogic::kKinds; ++k) shown += t.hands->BombShown(k) ? 1 : 0;
    return shown;
  }
  ControlScene t;
};

TEST_F(Hands, TheRigHasTwoHandsModelsThrowPointsAndADetonatorOnItsLayer) {
  ASSERT_EQ(t.hands->anim_hands.size(), 2u);
  EXPECT_EQ(t.hands->rends.size(), 2u);
  for (int k = 0; k < HandsLogic::kKinds; ++k) {
    EXPECT_NE(t.hands->rend_bombs[static_cast<size_t>(k)], nullptr);
    EXPECT_NE(t.hands->bombThrowTransforms[static_cast<size_t>(k)], nullptr);
  }
  ASSERT_NE(t.hands->col_detonator, nullptr);
  EXPECT_EQ(t.hands->col_detonator->node().layer(), test::kDetonatorLayer);
  EXPECT_TRUE(t.hands->rend_detonator->node().IsChildOf(t.hands->anim_hands[0]->node())) << "held in hand 0";
}

TEST_F(Hands, AnEmptyStackShowsNoModelAndLowersTheBombHand) {
  Stacks({{BombType::gen, 2, 2}, {BombType::black, 0, 0}});
  Select(1);
  EXPECT_EQ(ShownModels(), 0);
  EXPECT_EQ(State(1), "hidden");
  Select(0);
  EXPECT_TRUE(t.hands->BombShown(0));
  EXPECT_EQ(ShownModels(), 1);
  EXPECT_EQ(State(1), "gen_idle");
}

TEST_F(Hands, ThrowingTheLastBombHidesTheModelAndTheIdleLeavesTheHandLowered) {
  Stacks({{BombType::black, 1, 1}});
  Select(0);
  t.hands->HandsThrow();
  // The throw itself does not lower the count, so the test does it here, before the delayed idle
  // runs. The idle then finds an empty stack and lowers the hand instead of showing a new bomb.
  t.bombManager->currentBombs[0].bombCount = 0;
  EXPECT_EQ(State(1), "black_throw");
  EXPECT_FALSE(t.hands->BombShown(1));
  t.Simulate(0.6f);
  EXPECT_FALSE(t.hands->BombShown(1));
  EXPECT_EQ(State(1), "hidden");
}

// A new throw replaces the pending idle. With throws at 0 s and 0.3 s, the idle is due at 0.8 s:
// at 0.7 s the hand is still throwing and at 0.85 s it is idle. An idle kept from the first throw
// would already have run at 0.5 s.
TEST_F(Hands, TwoQuickThrowsRunOneIdleHalfASecondAfterTheSecond) {
  Stacks({{BombType::gen, 5, 5}});
  Select(0);
  t.hands->HandsThrow();
  t.Simulate(0.3f);
  t.hands->HandsThrow();
  t.Simulate(0.4f);  // 0.7 s after the first throw, 0.4 s after the second
  EXPECT_EQ(State(1), "gen_throw");
  EXPECT_FALSE(t.hands->BombShown(0));
  t.Simulate(0.15f);
  EXPECT_EQ(State(1), "gen_idle");
  EXPECT_TRUE(t.hands->BombShown(0));
  EXPECT_FALSE(t.hands->IsInvoking("HandsIdle"));
}

// Every case first brings the detonator up with a generic bomb, then switches to the second stack.
// The placed bomb is still waiting after the switch, so only the new kind decides whether the
// detonator stays.
TEST(HandsDetonator, PlacedBombsKeepItForABlackBombButNotForTwoHandedOnes) {
  struct Case {
    BombType next;
    bool detonator;
  };
  const Case cases[] = {
      {BombType::black, true}, {BombType::mul, false}, {BombType::ball, false}, {BombType::rocket, false}};
  for (const Case& c : cases) {
    ControlScene scene;
    scene.bombManager->currentBombs = {{BombType::gen, 2, 3}, {c.next, 2, 2}};
    scene.hands->PrepareHands();
    scene.data->CurrentBombStack = 0;
    scene.hands->SetHandsType(BombType::gen);
    scene.hands->HandsThrow();
    scene.bombManager->bombsPlaced.assign(1, nullptr);  // a generic bomb waiting (no real one needed)
    scene.hands->ShowDetonator();
    scene.Simulate(0.6f);
    ASSERT_TRUE(scene.hands->DetonatorShown()) << "up with the idle after a generic bomb is placed";
    EXPECT_EQ(scene.hands->anim_hands[0]->currentState(), "gen_idle");
    scene.data->CurrentBombStack = 1;
    scene.hands->SetHandsType(c.next);
    EXPECT_EQ(scene.hands->DetonatorShown(), c.detonator) << static_cast<int>(c.next);
    EXPECT_EQ(scene.hands->col_detonator->enabled(), c.detonator) << "the collider goes with the model";
    if (c.detonator) {
      // With a black bomb the model and its collider stay on while the animator of hand 0 goes to
      // its hidden state, so the animation state alone does not tell whether the detonator is up.
      EXPECT_EQ(scene.hands->anim_hands[0]->currentState(), "hidden");
    }
  }
}

TEST_F(Hands, NoBombsLeaveTheDetonatorAndFiringPressesIt) {
  Stacks({{BombType::gen, 1, 1}});
  Select(0);
  t.hands->HandsThrow();
  t.bombManager->currentBombs[0].bombCount = 0;
  t.bombManager->bombsPlaced.assign(1, nullptr);  // a generic bomb waiting (no real one needed)
  t.hands->ShowDetonator();
  // Called while the idle from the throw is still pending. It has to cancel that idle and lower
  // the bomb hand at once, but leave the detonator up for the bomb already placed.
  t.hands->SetNoBombs();
  EXPECT_TRUE(t.hands->noBombs);
  EXPECT_FALSE(t.hands->IsInvoking("HandsIdle"));
  EXPECT_EQ(State(1), "hidden");
  EXPECT_EQ(State(0), "gen_idle");
  EXPECT_TRUE(t.hands->DetonatorShown());
  t.hands->SetDetonator();
  EXPECT_EQ(State(0), "press");
  EXPECT_FALSE(t.hands->isDetonator);
  t.hands->SetDetonator();  // a second press without the detonator up does nothing
  EXPECT_EQ(State(0), "press");
}

// Success is final for the hands: later throws and idles must not replace the "like" pose. Only
// hiding the hands still takes effect.
TEST_F(Hands, AfterSuccessThrowsAndIdlesChangeNothing) {
  Stacks({{BombType::rocket, 3, 3}});
  Select(0);
  t.hands->FinishSuccess();
  EXPECT_EQ(State(0), "like");
  EXPECT_EQ(State(1), "like");
  EXPECT_EQ(ShownModels(), 0);
  t.hands->HandsThrow();
  t.hands->HandsIdle();
  // Longer than the half second before an idle, so one wrongly scheduled by the throw would have
  // run by now.
  t.Simulate(0.6f);
  EXPECT_EQ(State(0), "like");
  EXPECT_EQ(State(1), "like");
  EXPECT_EQ(ShownModels(), 0);
  t.hands->HideHands(true);
  EXPECT_EQ(State(0), "hidden");
  EXPECT_FALSE(t.hands->enableLerp);
}

TEST_F(Hands, GlovesAndHeldBombsWearTheWornSkins) {
  auto golden = std::make_shared<Material>(glm::vec4(1.0f, 0.8f, 0.2f, 1.0f), "golden glove");
  t.skins->skins[SkinsManager::kHandsSkin].mat.push_back(golden);
  // Skin 1 is the golden material only if the hands type had exactly one material before the push.
  // The skins are applied by PrepareHands, so both choices are made before it is called.
  t.data->cur_skin[SkinsManager::kHandsSkin] = 1;
  t.data->cur_skin[2] = 7;  // a skin id the type does not have: skin 0
  t.hands->PrepareHands();
  for (const SkinnedMeshRenderer* glove : t.hands->rends) EXPECT_EQ(glove->sharedMaterial(), golden.get());
  EXPECT_EQ(t.hands->rend_bombs[2]->sharedMaterial(), t.skins->skins[2].mat[0].get());
}

TEST_F(Hands, TheHandsLagTheCamerasMoveAndSettleBack) {
  t.Simulate(0.5f);  // the camera is on the rig
  t.hands->PrepareHands();
  t.Simulate(0.5f);
  // The rest position is taken once the hands have settled, because the lag is measured as an
  // offset from it in the hands' local space.
  const glm::vec3 rest = t.hands->node().localPosition();
  Node& camera = t.rig.gameCamera->node();
  // Turn the rig's follow damping off so the camera jumps with the rig.
  t.camera->GameSceneSmooth(0.0f);
  t.rig.rig->SetPosition(t.rig.rig->position() + glm::vec3(5.0f, 0.0f, 0.0f));
  // The look point moves by the same 5 units as the rig, so the camera's direction stays as it was
  // and the lag comes from the move alone.
  CameraLookAt::SetLookPos(CameraLookAt::Position() + glm::vec3(5.0f, 0.0f, 0.0f));  // no turn
  t.Step(2);
  const glm::vec3 lag = t.hands->node().localPosition() - rest;
  EXPECT_LT(lag.x, -0.05f) << "moving right, the hands are left behind";
  EXPECT_LE(glm::length(lag), HandsLogic::kMaxTrail + 1e-5f) << "but never out of view";
  EXPECT_GT(glm::length(camera.position()), 0.0f);
  // The trailing offset must fade by itself once the camera stands still; after six seconds less
  // than 0.01 of it may remain.
  t.Simulate(6.0f);
  EXPECT_LT(glm::distance(t.hands->node().localPosition(), rest), 0.01f);
}

}  // namespace
}  // namespace td
