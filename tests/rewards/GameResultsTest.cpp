// The results flow: grading and difficulty, the round's rewards, the timed sequence with its
// count-ups and the doubled bomb bonus, a won level marked and its slot refilled, the reward
// chain and the way back to the menu.
#include <gtest/gtest.h>

#include <string>

#include "core/StaticValues.h"
#include "media/HapticsManager.h"
#include "platform/anim/Animator.h"
#include "platform/system/Localization.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/Slider.h"
#include "ui/LoopFixture.h"

namespace td {
namespace {

using test::LoopGame;
using Grade = GameResults::Grade;
using BombType = BombManager::BombType;

// Plays rounds through LoopGame and checks what GameResults leaves in the game data, the save
// store and the card's widgets. The usual path is MakeLevel, then the saved values the case
// depends on, PlayTo a percentage, FinishRound, Until the sequence is ready and SkipOffer to
// leave. That order matters: values written after the round ends would miss the grading, and
// SkipOffer does nothing before isReadyToNext. Each case builds a new game, so one case's coins
// and counters cannot reach the next.
constexpr float kTotal = 1000.0f;
// Upper limit for waiting on the sequence. Until is expected to return a negative number when its
// condition is not met in time, which is why its result goes through ASSERT_GE with 0.
constexpr float kSequenceTimeout = 20.0f;

TEST(GameResultsGrading, TheCardPulsesSuccessOrFailureAtItsOpeningAndAtTheResult) {
  struct PulseCase {
    float percent;
    int success, failure;  ///< pulses by the time the coins count up
  };
  // A win is a success twice; an almost is a success at the opening and a failure at the
  // result; a fail is a failure twice.
  const PulseCase cases[] = {{100.0f, 2, 0}, {90.0f, 1, 1}, {40.0f, 0, 2}};
  for (const PulseCase& c : cases) {
    LoopGame game;
    game.MakeLevel(kTotal, {});
    game.data->cur_lvl_number = 4;
    const HapticsManager& haptics = *HapticsManager::Instance;
    // The haptics object is reached through a global Instance, so the pulses are judged as
    // differences from these starting counts and not as totals.
    const int success = haptics.successPulses, failure = haptics.failurePulses;
    game.PlayTo(c.percent);
    game.FinishRound();
    // Only the opening pulse may have fired here: 1 success for 100 and 90 percent, 0 for 40. The
    // second pulse comes later in the sequence.
    EXPECT_EQ(haptics.successPulses - success, c.success > 0 ? 1 : 0) << c.percent << ": the opening";
    // Coins becoming visible marks the point just after the result pulse. The ready check also
    // ends the wait if the shown coins stay at 0.
    ASSERT_GE(
        game.Until([&] { return game.results->shownCoins() > 0 || game.results->isReadyToNext(); }, kSequenceTimeout),
        0.0f);
    EXPECT_EQ(haptics.successPulses - success, c.success) << c.percent;
    EXPECT_EQ(haptics.failurePulses - failure, c.failure) << c.percent;
  }
}

struct GradeCase {
  float percent;
  int difficulty;
  Grade grade;
  int difficultyAfter;
  const char* term;  ///< the result label's term ("res_done" + a digit for a win)
};

// A win adds 1 to the difficulty up to 9, an almost leaves it alone, and a failure takes off 3 but
// stops at 0: 7 becomes 4, while 2 becomes 0. The pair 85.0 and 84.9 pins the lower edge of almost
// as inclusive.
TEST(GameResultsGrading, ProgressGradesAndMovesTheDifficulty) {
  const GradeCase cases[] = {
      {100.0f, 9, Grade::won, 9, "res_done"},     {100.0f, 3, Grade::won, 4, "res_done"},
      {85.0f, 5, Grade::almost, 5, "res_almost"}, {84.9f, 2, Grade::failed, 0, "res_fail"},
      {84.9f, 7, Grade::failed, 4, "res_fail"},   {0.0f, 0, Grade::failed, 0, "res_fail"},
  };
  for (const GradeCase& c : cases) {
    LoopGame game;
    game.MakeLevel(kTotal, {});
    game.data->difficulty = c.difficulty;
    game.data->cur_lvl_number = 4;
    game.PlayTo(c.percent);
    // Read before FinishRound so that the expected reward rests on the breaks the round itself
    // reached.
    const float breaks = game.ingame->GetBreaksDone();
    game.FinishRound();
    const std::string label = game.results->text_result->text();
    EXPECT_EQ(game.results->lastGrade, c.grade) << c.percent;
    EXPECT_EQ(game.data->difficulty.Get(), c.difficultyAfter) << c.percent << " at " << c.difficulty;
    EXPECT_EQ(game.data->cur_lvl_number.Get(), 5) << "every level played counts";
    // The grade's numeric value is the index into WinReward, so reordering Grade without the table
    // would change the payouts. The cast drops the fraction.
    const int coins = static_cast<int>(breaks * StaticValues::WinReward[static_cast<size_t>(c.grade)]);
    EXPECT_EQ(static_cast<int>(game.data->GameCoins), coins) << c.percent;
    // Gems and stars are taken from the already truncated coins, not from the breaks, so rounding
    // happens twice.
    EXPECT_EQ(static_cast<int>(game.data->GameGems), static_cast<int>(0.065f * static_cast<float>(coins)));
    EXPECT_EQ(static_cast<int>(game.data->GameStars), static_cast<int>(0.25f * static_cast<float>(coins)));
    Localization& table = *game.scene.GetSystem<Localization>();
    if (c.grade == Grade::won) {
      bool known = false;
      // A win may show any one of kResultTerms texts, so the label only has to match one of them.
      // The other grades have a single fixed term.
      for (int i = 0; i < GameResults::kResultTerms; ++i)
        known = known || label == table.Get("res_done" + std::to_string(i));
      EXPECT_TRUE(known) << label;
    } else {
      EXPECT_EQ(label, table.Get(c.term));
    }
  }
}

// 600 breaks won give 30 coins. Gems are 0.065 * 30 = 1.95, cut to 1, and stars are 0.25 * 30 =
// 7.5, cut to 7. Rounding to nearest would give 2 and 8 and fail here.
TEST(GameResultsGrading, TheWorkedExample) {
  EXPECT_EQ(GameResults::CoinsFor(Grade::won, 600.0f), 30);
  EXPECT_EQ(GameResults::GemsFor(30), 1);
  EXPECT_EQ(GameResults::StarsFor(30), 7);
  EXPECT_EQ(GameResults::CoinsFor(Grade::almost, 600.0f), 12);
  EXPECT_EQ(GameResults::CoinsFor(Grade::failed, 600.0f), 4);
}

struct BonusCase {
  int bombsLeft;
  int bonusCoins;   ///< paid by the countdown on top of the round's coins
  int coinSounds;   ///< coin sounds from the coins stage on
  bool panelShown;  ///< the bombs-left panel appeared
};

// The table amounts to ten coins per leftover bomb, so 3 bombs pay 30. The sound does not follow
// the bomb count evenly: one bomb and three bombs both give 3 sounds, and the fourth adds one
// more.
TEST(GameResultsSequence, TheBombBonusIsPaidTwiceAndTicksItsSoundOnMultiplesOfThree) {
  const BonusCase cases[] = {{0, 0, 1, false}, {3, 30, 3, true}, {1, 10, 3, true}, {4, 40, 4, true}};
  for (const BonusCase& c : cases) {
    LoopGame game;
    // The stock equals the bombs that must be left over, so PlayTo has to reach 50 percent without
    // spending one.
    game.MakeLevel(kTotal, {{BombType::gen, c.bombsLeft, 0}});
    game.data->cur_lvl_number = 1;
    game.PlayTo(50.0f);
    const int coinsBefore = game.data->coins;
    const int soundsBefore = game.audio->requests(AudioManager::Sound::coinsAdd);
    game.FinishRound();
    // Taken straight after the round ends, while the countdown has yet to add its bonus, so the
    // two parts can be checked separately.
    const int roundCoins = game.data->GameCoins;
    ASSERT_GE(game.Until([&] { return game.results->isReadyToNext(); }, kSequenceTimeout), 0.0f) << c.bombsLeft;
    EXPECT_EQ(game.data->coins - coinsBefore, roundCoins + c.bonusCoins) << c.bombsLeft;
    EXPECT_EQ(game.results->shownCoins(), roundCoins + c.bonusCoins);
    EXPECT_EQ(game.results->lastCoinsPaid, roundCoins + c.bonusCoins);
    EXPECT_EQ(game.audio->requests(AudioManager::Sound::coinsAdd) - soundsBefore, c.coinSounds) << c.bombsLeft;
    // A panel that was shown has finished its cycle in "hide" by now; one that was never triggered
    // still sits in "off".
    EXPECT_EQ(game.results->anims[4]->currentState(0), c.panelShown ? "hide" : "off");
    EXPECT_TRUE(game.results->but_next->interactable());
  }
}

TEST(GameResultsSequence, ContinueActsOnlyOnceTheSequenceIsReady) {
  LoopGame game;
  game.MakeLevel(kTotal, {});
  game.data->cur_lvl_number = 1;
  game.PlayTo(90.0f);
  game.FinishRound();
  game.Simulate(0.5f);
  EXPECT_FALSE(game.results->but_next->interactable());
  // Half a second in, the sequence is still running, so this press must be ignored. The same call
  // further down, once ready, starts the loading.
  game.results->SkipOffer();
  EXPECT_GT(LoopGame::Alpha(UIManager::id::GameResults), 0.5f) << "an early press keeps the screen";
  ASSERT_GE(game.Until([&] { return game.results->isReadyToNext(); }, kSequenceTimeout), 0.0f);
  EXPECT_EQ(game.results->text_offer_skip->text(), "Continue");
  EXPECT_FALSE(game.results->but_offer->interactable()) << "the offer stays inactive throughout";
  game.results->SkipOffer();
  EXPECT_TRUE(game.results->isLoadingLevel());
}

struct LabelCase {
  float percent;
  const char* label;
};

TEST(GameResultsSequence, TheBarsLabelStaysEmptyUpToFifteenPercent) {
  const LabelCase cases[] = {{15.0f, ""}, {10.0f, ""}, {15.5f, "15.5%"}, {100.0f, "100.0%"}};
  for (const LabelCase& c : cases) {
    LoopGame game;
    game.MakeLevel(kTotal, {});
    game.data->cur_lvl_number = 1;
    game.PlayTo(c.percent);
    game.FinishRound();
    // The lambda below looks at every polled frame and clears this flag on a violation. Checking
    // only the final text would miss a label that appeared too early during the count-up to 100.
    bool emptyThroughout = true;
    const float took = game.Until(
        [&] {
          const float shown = game.results->shownProgress();
          if (shown <= 15.0f && !game.results->text_progress->text().empty()) emptyThroughout = false;
          // The exact comparison requires the count-up to land on the real progress, not merely
          // near it.
          return shown == game.ingame->GetProgress() && game.results->anims[1]->currentState(0) == "show";
        },
        kSequenceTimeout);
    ASSERT_GE(took, 0.0f) << c.percent;
    EXPECT_TRUE(emptyThroughout) << c.percent;
    EXPECT_EQ(game.results->text_progress->text(), c.label) << c.percent;
    EXPECT_FLOAT_EQ(game.results->slider_progress->value(), game.ingame->GetProgress());
  }
}

TEST(GameResultsLevels, AWonLevelIsMarkedAndItsSlotAdvancesALostOneStays) {
  for (const bool won : {true, false}) {
    LoopGame game;
    game.MakeLevel(kTotal, {});
    game.data->cur_lvl_number = 1;
    game.data->cur_country = 2;
    game.data->cur_stack_id[2] = 2;
    // Country 2, slot 2 holds level 17, so a win must mark lvls_done(2, 17), not an entry named by
    // the slot number.
    game.data->cur_lvl_ids(2, 2) = 17;
    game.data->reward_gift_show = 5;
    game.PlayTo(won ? 100.0f : 60.0f);
    game.ingame->LevelFinish();  // paid and saved the moment the round ends, before the card
    EXPECT_EQ(game.data->lvls_done(2, 17), won ? 1 : 0);
    EXPECT_EQ(game.data->cur_stack_id[2], won ? 0 : 2) << "three slots: 2 wraps to 0";
    EXPECT_EQ(game.data->daily_tasks[2], won ? 1 : 0);
    EXPECT_EQ(game.data->reward_gift_show.Get(), won ? 4 : 5);
    EXPECT_EQ(game.results->waitForNewLvlID(), won) << "only a win asks for a new level id";
    // A second store opened on the same file proves the values were written out and not just held
    // in memory. The -1 defaults make a missing key fail.
    SaveStore onDisk(game.storage.File(GameData::kSaveFileName));
    EXPECT_EQ(onDisk.LoadInt("cur_lvl_number", -1), 2);
    EXPECT_EQ(onDisk.LoadInt("coins", -1), game.data->coins.Get());
    EXPECT_GT(game.data->coins, 0);
    std::vector<int32_t> done(GameData::maxCountries * GameData::levelCountPerCountry, 0);
    onDisk.LoadGrid("lvls_done", GameData::maxCountries, GameData::levelCountPerCountry, done);  // absent: none won
    // The grid is loaded flat, one country after another, so the index is country *
    // levelCountPerCountry + level.
    EXPECT_EQ(done[2 * GameData::levelCountPerCountry + 17], won ? 1 : 0);
    game.FinishRound();
    // LevelFinish was already called directly above, and finishing the round afterwards must still
    // show the card only once.
    EXPECT_EQ(game.results->showCount, 1);
  }
}

struct MenuTimingCase {
  float idAfterContinue;  ///< seconds from continue to the new id; < 0: the id came before
  float menuAfter;        ///< seconds from continue to the menu
};

TEST(GameResultsLevels, TheMenuComesAtTheLaterOfTheNewIdAndOneSecond) {
  const MenuTimingCase cases[] = {{-1.0f, 1.0f}, {0.5f, 1.0f}, {2.0f, 2.0f}};
  for (const MenuTimingCase& c : cases) {
    LoopGame game;
    game.MakeLevel(kTotal, {});
    game.data->cur_lvl_number = 1;
    game.PlayTo(100.0f);
    // From here the new id arrives only when the test calls NewLvlIdReceived, which lets each case
    // choose its moment.
    game.WithoutLevelLoading();
    game.FinishRound();
    ASSERT_TRUE(game.results->waitForNewLvlID());
    if (c.idAfterContinue < 0.0f) game.results->NewLvlIdReceived();
    ASSERT_GE(game.Until([&] { return game.results->isReadyToNext(); }, kSequenceTimeout), 0.0f);
    const int finishes = game.service->gameFinishes;
    game.results->SkipOffer();
    float elapsed = 0.0f;
    bool idSent = c.idAfterContinue < 0.0f;
    while (game.service->gameFinishes == finishes && elapsed < 5.0f) {
      // The id is sent before the frame is stepped, and the menu may open inside that call.
      // Leaving the loop at once keeps an extra frame out of the elapsed time.
      if (!idSent && elapsed >= c.idAfterContinue) {
        game.results->NewLvlIdReceived();
        idSent = true;
        if (game.service->gameFinishes != finishes) break;
      }
      game.Step();
      elapsed += LoopGame::kFrame;
    }
    EXPECT_NEAR(elapsed, c.menuAfter, 2.5f * LoopGame::kFrame) << c.idAfterContinue;
    // The later of the two conditions has already opened the menu; two more seconds show that
    // nothing opens it again.
    game.Simulate(2.0f);
    EXPECT_EQ(game.service->gameFinishes, finishes + 1) << "entered once";
  }
}

TEST(GameResultsLevels, AMissingLevelIdEntersTheMenuAfterTheTimeout) {
  LoopGame game;
  game.MakeLevel(kTotal, {});
  game.data->cur_lvl_number = 1;
  game.PlayTo(100.0f);
  game.WithoutLevelLoading();
  game.FinishRound();
  ASSERT_GE(game.Until([&] { return game.results->isReadyToNext(); }, kSequenceTimeout), 0.0f);
  game.results->SkipOffer();
  // The normal menu delay has passed with a second to spare, so only the missing id can be holding
  // the menu back.
  game.Simulate(GameResults::kMenuDelay + 1.0f);
  EXPECT_EQ(game.service->gameFinishes, 0) << "waiting for the id";
  game.Simulate(GameResults::kNewLevelIdTimeout);
  EXPECT_EQ(game.service->gameFinishes, 1);
}

struct ChestCase {
  int tasksBefore;
  int giftBefore;
  bool won;
  int country, gift;  ///< chests offered
};

TEST(GameResultsRewards, TheCountryChestGoesBeforeTheGiftAndNeverBoth) {
  const ChestCase cases[] = {
      {0, 1, true, 0, 1},   // the gift counter reaches 0
      {0, 2, true, 0, 0},   // 1 left
      {2, 1, true, 1, 0},   // the third win today: the country chest, not the gift as well
      {3, 5, false, 1, 0},  // at 3 the country chest follows a lost level too
      {0, 0, false, 0, 1},  // a counter already at 0
  };
  for (const ChestCase& c : cases) {
    LoopGame game;
    game.MakeLevel(kTotal, {});
    game.data->cur_lvl_number = 1;
    // The case sets no country, and the counter used is entry 0. A win adds 1 before the chest is
    // chosen, so 2 becomes 3 and earns the country chest even though the gift counter reaches 0 in
    // the same round.
    game.data->daily_tasks[0] = c.tasksBefore;
    game.data->reward_gift_show = c.giftBefore;
    game.PlayTo(c.won ? 100.0f : 50.0f);
    game.FinishRound();
    // Delivering the id early leaves the menu delay as the only wait, which the 1.5 seconds at the
    // end cover.
    game.results->NewLvlIdReceived();
    ASSERT_GE(game.Until([&] { return game.results->isReadyToNext(); }, kSequenceTimeout), 0.0f);
    game.results->SkipOffer();
    // Checked with no frame in between, so the chest has to be chosen inside SkipOffer itself.
    EXPECT_EQ(game.rewards->countryChestsShown, c.country) << c.tasksBefore << "/" << c.giftBefore;
    EXPECT_EQ(game.rewards->giftChestsShown, c.gift) << c.tasksBefore << "/" << c.giftBefore;
    EXPECT_LE(game.data->daily_tasks[0], 3);
    game.Simulate(1.5f);
    EXPECT_EQ(game.service->gameFinishes, 1);
  }
}

}  // namespace
}  // namespace td
