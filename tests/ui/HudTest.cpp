// The HUD between levels: level and country, the daily task row, the bomb-stack panel, the
// currency bar's rule before the first level, and the reward icons.
#include <gtest/gtest.h>

#include "control/HandsLogic.h"
#include "platform/anim/Animator.h"
#include "platform/system/Localization.h"
#include "platform/ui/Label.h"
#include "platform/ui/UIImage.h"
#include "screens/RewardAnimationHUD.h"
#include "screens/RewardAnimationIcon.h"
#include "ui/LoopFixture.h"

namespace td {
namespace {

using test::LoopGame;

// One row: the count put into daily_tasks, the sprites expected on icon slots 0 to 3, and whether
// slots 4 and 5 are active.
struct TaskCase {
  int tasks;
  const char* icons[4];
  bool extras;
};

TEST(GameHUDView, TaskIconsForZeroToFourWinsToday) {
  const TaskCase cases[] = {
      {0, {"lock", "lock", "lock", "star"}, false},   {1, {"badge", "lock", "lock", "star"}, false},
      {2, {"badge", "badge", "lock", "star"}, false}, {3, {"badge", "badge", "badge", "star"}, false},
      {4, {"badge", "badge", "badge", "star"}, true},
  };
  // One game serves every row, so each UpdateLevelTask also has to replace what the row before
  // left on the icons.
  LoopGame game;
  game.data->cur_country = 5;
  for (const TaskCase& c : cases) {
    // The count is stored per country, so index 5 has to match cur_country above for the HUD to
    // pick it up.
    game.data->daily_tasks[5] = c.tasks;
    game.hud->UpdateLevelTask();
    for (int i = 0; i < 4; ++i) {
      EXPECT_EQ(game.hud->img_country_gift_icons[static_cast<size_t>(i)]->sprite(), c.icons[i]) << c.tasks << " " << i;
    }
    for (int i = 4; i < 6; ++i) {
      EXPECT_EQ(game.hud->img_country_gift_icons[static_cast<size_t>(i)]->node().activeSelf(), c.extras) << c.tasks;
    }
  }
}

TEST(GameHUDView, LevelNumberCountryAndStartLabel) {
  LoopGame game;
  game.data->cur_country = 3;
  // The stored number counts from zero and the HUD shows one more: 41 becomes level 42.
  game.data->cur_lvl_number = 41;
  game.data->LevelType = GameData::LvlType::type_bonus;
  game.hud->UpdateLevel();
  EXPECT_EQ(game.hud->current_lvl, 42);
  EXPECT_EQ(game.hud->text_order->text(), "Lvl 42");
  EXPECT_EQ(game.hud->text_country->text(), "Highspire");
  EXPECT_EQ(game.hud->text_start->text(), "<size=64>Play\n<size=45> Bonus level");
  // In German the number follows the German word, with no English left in the label.
  ASSERT_TRUE(Localization::Current()->Use("de"));
  // The switch of language is followed by a fresh UpdateLevel, which builds the label again from
  // the same stored 41.
  game.hud->UpdateLevel();
  EXPECT_EQ(game.hud->text_order->text(), "Stufe 42");
}

TEST(GameHUDView, BombPanelPlaysItsCountAndFillsOnlyThoseSlots) {
  LoopGame game;
  // A text that this level's two stacks cannot produce, so finding it later proves the third slot
  // was not written.
  game.hud->text_bombs[2]->SetText("9");
  game.MakeLevel(10.0f, {{BombManager::BombType::gen, 4, 0}, {BombManager::BombType::rocket, 2, 0}});
  game.hud->UpdateBombs();
  // The state is named after the number of stacks, 2, not after the 4 + 2 = 6 bombs in them.
  EXPECT_EQ(game.hud->anim_bombs->currentState(0), "2");
  EXPECT_EQ(game.hud->text_bombs[0]->text(), "4");
  EXPECT_EQ(game.hud->text_bombs[1]->text(), "2");
  EXPECT_EQ(game.hud->text_bombs[2]->text(), "9") << "a slot beyond the stacks keeps what it showed";
  EXPECT_EQ(game.hud->img_bombs_icons[1]->color, GameHUD::BombColor(4));
}

TEST(GameHUDView, TheCurrencyBarWaitsForTheFirstLevel) {
  for (const int played : {0, 1}) {
    LoopGame game;
    game.data->cur_lvl_number = played;
    game.hud->ShowCurrency();
    // Alpha is read only after half a second, which leaves the fade time to finish.
    game.Simulate(0.5f);
    EXPECT_EQ(LoopGame::Alpha(UIManager::id::GameCurrency) > 0.99f, played != 0);
    // With no level played the bar was never fully shown, and hiding it must still end at zero.
    game.hud->HideCurrency();
    game.Simulate(0.5f);
    EXPECT_LT(LoopGame::Alpha(UIManager::id::GameCurrency), 0.01f);
  }
}

TEST(GameHUDView, CountersShowFormattedBalancesWithTheirBump) {
  LoopGame game;
  game.data->coins = 12345;
  game.hud->UpdateCoins();
  EXPECT_EQ(game.hud->text_coins->text(), "<sprite=0> 12 345");
  EXPECT_EQ(game.hud->anim_coins->currentState(0), "show3");
  game.hud->ShowStars(false);
  EXPECT_EQ(game.hud->anim_stars->currentState(0), "off");
}

TEST(RewardIcons, ABurstUsesAtMostThePoolAndEveryIconGoesAgain) {
  LoopGame game;
  RewardAnimationHUD* icons = RewardAnimationHUD::Instance;
  ASSERT_NE(icons, nullptr);
  // The request for 100 coins is meant to exceed the pool and is cut to kPoolSize, while 2 gems
  // fit and show exactly 2.
  icons->ShowRewardCoins(100, {300.0f, 500.0f, 0.0f});
  icons->ShowRewardGems(2, {300.0f, 500.0f, 0.0f});
  int coinsShown = 0, gemsShown = 0;
  for (auto* icon : icons->reward_coins) coinsShown += icon->node().activeSelf() ? 1 : 0;
  for (auto* icon : icons->reward_gems) gemsShown += icon->node().activeSelf() ? 1 : 0;
  EXPECT_EQ(coinsShown, RewardAnimationHUD::kPoolSize);
  EXPECT_EQ(gemsShown, 2);
  const glm::vec3 start = icons->reward_coins[0]->localPosition();
  // Icons start scattered around the requested point, here at most 40 units from x = 300.
  EXPECT_LE(std::abs(start.x - 300.0f), 40.0f);
  game.Simulate(0.6f);
  EXPECT_TRUE(icons->reward_coins[0]->isFading);
  EXPECT_EQ(icons->reward_coins[0]->anim->currentState(0), "hide");
  game.Simulate(0.5f);
  // About 1.1 s after the burst the hide animation is over and each coin node is inactive again.
  for (auto* icon : icons->reward_coins) EXPECT_FALSE(icon->node().activeSelf());
}

TEST(RewardIcons, SmoothDampSettlesWithoutOvershoot) {
  // Kept outside the loop because SmoothDamp carries its speed from one call to the next through
  // it.
  glm::vec3 velocity(0.0f);
  glm::vec3 at(0.0f);
  const glm::vec3 target(100.0f, -50.0f, 0.0f);
  float previous = 0.0f;
  // 180 steps of 1/60 s make 3 s, six times the 0.5 s smoothing time.
  for (int i = 0; i < 180; ++i) {
    at = RewardAnimationIcon::SmoothDamp(at, target, velocity, 0.5f, 1.0f / 60.0f);
    EXPECT_GE(at.x, previous - 1e-4f);
    EXPECT_LE(at.x, 100.0f + 1e-3f);
    previous = at.x;
  }
  EXPECT_NEAR(at.x, 100.0f, 0.5f);
  // Half the tolerance of x, as y has half the way to go: both are 0.5% of the distance.
  EXPECT_NEAR(at.y, -50.0f, 0.25f);
}

TEST(RoundLeftovers, TheHandsAndTheDetonatorShowOnlyWhileTheRoundIsLive) {
  struct Case {
    const char* name;
    float percent;  ///< of the target broken before the round ends
  };
  const Case cases[] = {{"lost", 30.0f}, {"won", 100.0f}};
  for (const Case& c : cases) {
    LoopGame game;
    HandsLogic& hands = *HandsLogic::Instance;
    game.MakeLevel(10.0f, {{BombManager::BombType::gen, 3, 0}});
    // Starts the round with nothing broken, so the whole share in percent is left for the
    // BreakDone call below.
    game.PlayTo(0.0f);
    game.Simulate(2.0f);
    EXPECT_TRUE(hands.HandsShown()) << c.name << ": the live round shows them";
    // A generic bomb is placed and the detonator is up, as a round that ends now has it.
    hands.ShowDetonator();
    hands.HandsIdle();
    ASSERT_TRUE(hands.DetonatorShown()) << c.name;
    // BreakDone takes an amount, not a percentage, so the share is scaled from the round's total.
    game.ingame->BreakDone(game.ingame->BreaksTotal() * c.percent / 100.0f);
    game.ingame->RefreshProgress();
    game.FinishRound();
    // The wait starts once the results are open; the extra 0.2 s is a margin past the put-away
    // time.
    game.Simulate(HandsLogic::kPutAwayTime + 0.2f);
    EXPECT_FALSE(hands.DetonatorShown()) << c.name << ": the detonator stands over the results";
    EXPECT_FALSE(hands.HandsShown()) << c.name << ": the hands stand over the results";
    // Rewards flying to the bar when the card is left go with it: none shows on the next screen.
    RewardAnimationHUD::Instance->ShowRewardGems(3, {300.0f, 500.0f, 0.0f});
    // The gems were launched just before and only one frame follows, so they cannot have finished
    // by themselves: leaving the card must have removed them.
    game.results->menuDue.Raise();
    game.Step();
    for (const auto* icon : RewardAnimationHUD::Instance->reward_gems)
      EXPECT_FALSE(icon->node().activeSelf()) << c.name;
    // A further second catches hands that would come back late, once the menu has taken over.
    game.Simulate(1.0f);
    EXPECT_FALSE(hands.HandsShown()) << c.name << ": nor over the menu";
  }
}

}  // namespace
}  // namespace td
