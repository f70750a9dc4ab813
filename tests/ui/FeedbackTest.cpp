// The feedback messages on the whole game scene: the rules for praise and near misses, a
// message's 1.5 s and its own showing flag (the screen manager switches the widget's animator
// on with every show of the screen), every phrase, and real blasts on a real level: a finishing
// detonation is praised, a small one is not.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "platform/anim/Animator.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/ui/Label.h"
#include "round/Explosion.h"
#include "round/PerfectLogic.h"
#include "ui/LoopFixture.h"

namespace td {
namespace {

using test::LoopGame;

/// Game time passes in frames of at most a third of a second: this many make a message's time.
void PastAMessage(LoopGame& game) {
  for (int i = 0; i < 5; ++i) game.scene.Frame(0.33f);
}

TEST(FeedbackRules, PraiseAndNearMissThresholds) {
  struct Praise {
    float breaks, target;
    bool finished, praised;
  };
  const Praise praise[] = {{400.0f, 1000.0f, false, true},
                           {399.0f, 1000.0f, false, false},
                           {10.0f, 1000.0f, true, true},
                           {0.0f, 0.0f, false, false},
                           {2000.0f, 1000.0f, false, true}};
  for (const Praise& c : praise) {
    EXPECT_EQ(PerfectLogic::IsPraise(c.breaks, c.target, c.finished), c.praised) << c.breaks << " of " << c.target;
  }
  struct NearMiss {
    float progress;
    bool won, nearMiss;
  };
  const NearMiss misses[] = {{85.0f, false, true}, {84.9f, false, false}, {99.9f, false, true}, {100.0f, true, false}};
  for (const NearMiss& c : misses) EXPECT_EQ(PerfectLogic::IsNearMiss(c.progress, c.won), c.nearMiss) << c.progress;
}

TEST(FeedbackMessage, AMessageLastsOneAndAHalfSecondsWhateverTheScreenManagerDoesToItsAnimator) {
  LoopGame game;
  game.MakeLevel(1000.0f, {{BombManager::BombType::gen, 3, 3}});
  game.ingame->BeginIngame();  // shows the feedback screen
  game.Simulate(2.0f);
  PerfectLogic& perfect = *PerfectLogic::Instance;
  ASSERT_NE(perfect.anim_perfect, nullptr);
  ASSERT_NE(perfect.text_perfect, nullptr);
  EXPECT_TRUE(perfect.anim_perfect->enabled()) << "the screen's show switched it on";
  EXPECT_FALSE(perfect.isShowing()) << "which says nothing about a message";
  perfect.ShowPerfect();
  EXPECT_EQ(perfect.praiseShown, 1);
  EXPECT_NE(std::find(perfect.perfects.begin(), perfect.perfects.end(), perfect.text_perfect->text()),
            perfect.perfects.end());
  game.Simulate(1.0f);
  perfect.ShowPerfect();
  perfect.ShowNearMiss();
  EXPECT_EQ(perfect.praiseShown + perfect.nearMissShown, 1) << "1 s later: ignored";
  game.Simulate(0.6f);
  EXPECT_FALSE(perfect.isShowing());
  EXPECT_EQ(perfect.anim_perfect->currentState(0), "stay");
  perfect.ShowNearMiss();
  EXPECT_EQ(perfect.nearMissShown, 1) << "1.6 s later: a new one";
  EXPECT_EQ(perfect.anim_perfect->currentState(0), "show");

  // Every phrase of both sets comes up.
  std::set<int> praises, misses;
  for (int i = 0; i < 120; ++i) {
    PastAMessage(game);
    perfect.ShowPerfect();
    praises.insert(perfect.lastPhrase);
    PastAMessage(game);
    perfect.ShowNearMiss();
    misses.insert(perfect.lastPhrase);
  }
  EXPECT_EQ(praises.size(), static_cast<size_t>(PerfectLogic::kPerfects));
  EXPECT_EQ(misses.size(), static_cast<size_t>(PerfectLogic::kNearMisses));
  EXPECT_EQ(perfect.perfects[3], "Demolished!") << "the phrases are the localized terms";
  EXPECT_EQ(perfect.nearmiss[0], "So close!");
}

TEST(FeedbackMessage, ARoundThatEndsALittleShortGetsItsRemarkBeforeTheResults) {
  for (const float percent : {90.0f, 60.0f}) {
    LoopGame game;
    game.MakeLevel(1000.0f, {});
    game.PlayTo(percent);
    game.ingame->SetNoBobms();
    game.Simulate(IngameLogic::timer_end + 0.1f);
    ASSERT_TRUE(game.ingame->IsFinished());
    const bool near = percent >= PerfectLogic::kNearMissProgress;
    EXPECT_EQ(PerfectLogic::Instance->nearMissShown, near ? 1 : 0) << percent;
    EXPECT_EQ(game.results->showCount, near ? 0 : 1) << percent << ": a near miss's results wait";
    game.Simulate(IngameLogic::kNearMissDelay);
    EXPECT_EQ(game.results->showCount, 1) << percent;
  }
}

class BlastGame : public LoopGame {
 public:
  /// The first level ever at DIFFICULTY, started by itself, its structure live.
  explicit BlastGame(int difficulty) : LoopGame("", true) {
    data->difficulty = difficulty;
    EXPECT_TRUE(StepUntil([this] { return service->gameStarts == 1; }));
    Simulate(1.5f);
    level = levels->CurLvlInfo;
  }
  /// A blast at SHARE of the structure's height above its foot, of RADIUS and DAMAGE.
  void Blast(float share, float radius, float damage) {
    const float height = level->LevelHeight() - LevelInfo::kHeightMargin;
    const glm::vec3 centre = level->node().position() + glm::vec3(0.0f, height * share, 0.0f);
    Explosion explosion;
    explosion.Blast(*scene.GetSystem<PhysicsWorld>(), level->masks.layerMaskDamage, centre, radius, damage, 50.0f);
  }
};

TEST(FeedbackMessage, AFinishingDetonationIsPraisedASmallOneIsNot) {
  {
    BlastGame game(0);
    ASSERT_NE(game.level, nullptr);
    game.Blast(0.3f, 400.0f, 1.0e6f);
    game.Simulate(1.0f);
    EXPECT_TRUE(game.ingame->IsFinished()) << game.ingame->GetProgress();
    EXPECT_EQ(PerfectLogic::Instance->praiseShown, 1);
    const std::string& shown = PerfectLogic::Instance->text_perfect->text();
    EXPECT_NE(std::find(PerfectLogic::Instance->perfects.begin(), PerfectLogic::Instance->perfects.end(), shown),
              PerfectLogic::Instance->perfects.end())
        << shown;
  }
  {
    // The hardest target, and a blast at the top that takes the roof alone.
    BlastGame game(GameData::kMaxDifficulty);
    game.Blast(1.0f, 4.0f, 1.0e6f);
    game.Simulate(3.0f);
    EXPECT_GT(game.ingame->GetBreaksDone(), 0.0f) << "it broke something";
    EXPECT_LT(game.ingame->GetProgress(), PerfectLogic::kPraiseShare);
    EXPECT_FALSE(game.ingame->IsFinished());
    EXPECT_EQ(PerfectLogic::Instance->praiseShown, 0);
  }
}

}  // namespace
}  // namespace td
