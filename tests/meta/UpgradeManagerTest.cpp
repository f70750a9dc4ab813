// The bomb upgrades on the whole game scene: prices and power bars by level, paying with
// wrenches (and not paying with too few), the top level refused and never saved, a locked kind
// with its stars, the free grant only for a kind that is named, the next bombs' power, and the
// way in and out through the menu.
#include <gtest/gtest.h>

#include <cmath>

#include "core/StaticValues.h"
#include "meta/MetaFixture.h"
#include "platform/ui/Slider.h"
#include "platform/ui/UIImage.h"
#include "round/bombs/Bomb.h"

namespace td {
namespace {

using test::MetaGame;
using State = UpgradeManager::ButtonState;

// Drives the upgrade screen as a player would, clicking row buttons and reading back texts and
// sliders, and compares the result with the game data and the save. Tests set levels, wrenches and
// unlocks directly in the data, then call ShowUpgrades or RefreshUpgrades so the rows catch up
// before they are read. Purchases are judged on three sides: the level, the wrenches left, and
// what was written to the save. A few tests also call the manager's methods directly, to show that
// its refusals do not depend on the button.
float Bar(int kind, const char* bar) {
  return MetaGame::Row(kind).Find(std::string("Info/") + bar)->GetComponent<Slider>()->value();
}

TEST(Upgrades, PricesLevelsAndBarsFollowTheLevel) {
  struct Case {
    int level;
    int price;  // of the next level
    const char* shown;
    float radius, damage;  // gen
  };
  // The prices fit 1 + 499 * level / 99 with the fraction dropped: level 50 gives 1 + 252.02, so
  // 253, and level 98 gives 494.96, so 494. Radius and damage climb evenly over the same 99 steps,
  // from 16 to 23 and from 10 to 16. The label shows the level plus one, until the top reads MAX.
  const Case cases[] = {
      {0, 1, "Lvl 1", 16.0f, 10.0f},
      {1, 6, "Lvl 2", 16.0f + 7.0f / 99.0f, 10.0f + 6.0f / 99.0f},
      {50, 253, "Lvl 51", 16.0f + 7.0f * 50.0f / 99.0f, 10.0f + 6.0f * 50.0f / 99.0f},
      {98, 494, "Lvl 99", 16.0f + 7.0f * 98.0f / 99.0f, 10.0f + 6.0f * 98.0f / 99.0f},
      {99, 500, "MAX", 23.0f, 16.0f},
  };
  MetaGame game;
  for (const Case& c : cases) {
    game.data->upgrade_bombs[0] = c.level;
    // 300 lies between the prices at levels 50 and 98, so both the green and the red text are
    // covered.
    game.data->wrenches[0] = 300;
    game.upgrades->ShowUpgrades();
    EXPECT_EQ(game.upgrades->GetPrice(0), c.price) << c.level;
    EXPECT_EQ(MetaGame::Text(MetaGame::Row(0), "Level"), c.shown) << c.level;
    EXPECT_NEAR(Bar(0, "Radius"), c.radius, 1e-4f) << c.level;
    EXPECT_NEAR(Bar(0, "Damage"), c.damage, 1e-4f) << c.level;
    char radius[16];
    std::snprintf(radius, sizeof radius, "%.2f", static_cast<double>(c.radius));
    EXPECT_EQ(MetaGame::Text(MetaGame::Row(0), "Info/Radius/Value"), radius);
    // The coins state does not mean the player can pay: at level 98 the price is 494 against 300
    // wrenches, and the state is still coins. Only the text colour tells the difference.
    EXPECT_EQ(game.upgrades->buttonState(0), c.level == 99 ? State::off : State::coins) << c.level;
    if (c.level < 99) {
      const std::string colour = 300 < c.price ? "<color=red>" : "<color=green>";
      EXPECT_EQ(MetaGame::Text(MetaGame::Row(0), "Info/Button/Text"),
                "+1 Lvl - " + colour + "300<color=yellow>/" + std::to_string(c.price) + "<sprite=0>")
          << c.level;
    }
  }
  // The bars share one scale: from -0.3 of the largest top value to it (30 and 80).
  const Slider* radius = MetaGame::Row(3).Find("Info/Radius")->GetComponent<Slider>();
  // The minimum is -0.3 * 30 = -9, so even the weakest bomb's bar is partly filled.
  EXPECT_FLOAT_EQ(radius->minValue(), -9.0f);
  EXPECT_FLOAT_EQ(radius->maxValue(), 30.0f);
  EXPECT_FLOAT_EQ(MetaGame::Row(1).Find("Info/Damage")->GetComponent<Slider>()->maxValue(), 80.0f);
}

TEST(Upgrades, TooFewWrenchesBuyNothingAndTheExactPriceBuysALevelSavedAtOnce) {
  MetaGame game;
  game.upgrades->ShowUpgrades();
  Node& row = MetaGame::Row(0);
  EXPECT_EQ(MetaGame::Text(row, "Info/Button/Text"), "+1 Lvl - <color=red>0<color=yellow>/1<sprite=0>");
  // Both the save counter and the saved array are noted before the click, so a write that happened
  // to store the same values would still be noticed through the counter.
  const int saves = MetaFlow::Instance->paymentSaves;
  const std::vector<int32_t> saved = game.SavedArray("upgrade_bombs", 5);
  game.Click(row, "Info/Button");
  EXPECT_EQ(game.data->upgrade_bombs[0], 0) << "short: nothing happens";
  EXPECT_EQ(MetaFlow::Instance->paymentSaves, saves);
  EXPECT_EQ(game.SavedArray("upgrade_bombs", 5), saved) << "nothing was written";

  // Exactly the price of the first level, which shows that the comparison lets an equal amount
  // through and leaves 0.
  game.data->wrenches[0] = 1;
  game.data->wrenchesChanged = true;
  game.Click(row, "Info/Button");
  EXPECT_EQ(game.data->upgrade_bombs[0], 1);
  EXPECT_EQ(game.data->wrenches[0], 0);
  EXPECT_EQ(MetaGame::Text(row, "Level"), "Lvl 2");
  EXPECT_EQ(MetaGame::Text(row, "Info/Button/Text"), "+1 Lvl - <color=red>0<color=yellow>/6<sprite=0>");
  // Paid and saved in one go: a game started now would find both.
  EXPECT_EQ(MetaFlow::Instance->paymentSaves, saves + 1);
  EXPECT_EQ(game.SavedArray("upgrade_bombs", 5)[0], 1);
  EXPECT_EQ(game.SavedArray("wrenches", 5)[0], 0);
}

TEST(Upgrades, TheTopLevelIsRefusedAndNeverSaved) {
  MetaGame game;
  game.data->upgrade_bombs[1] = 98;
  game.data->unlock_bombs[1] = 1;
  // Enough for the last step at 494 with 506 left over. That is more than the 500 listed at the
  // top level, so the later refusals come from the level and not from a lack of wrenches.
  game.data->wrenches[1] = 1000;
  game.upgrades->ShowUpgrades();
  game.Click(MetaGame::Row(1), "Info/Button");
  EXPECT_EQ(game.data->upgrade_bombs[1], 99);
  EXPECT_EQ(game.data->wrenches[1], 1000 - 494);
  EXPECT_EQ(game.upgrades->buttonState(1), State::off);
  EXPECT_EQ(MetaGame::Text(MetaGame::Row(1), "Level"), "MAX");
  const int saves = MetaFlow::Instance->paymentSaves;
  // Past the top, by the button's action or by any other way in: refused.
  game.upgrades->UpgradePrice(1);
  // This call does not go through UpgradePrice, so the limit has to hold here as well.
  game.upgrades->UpgradeBomb(1, 5);
  EXPECT_EQ(game.data->upgrade_bombs[1], 99);
  EXPECT_EQ(game.data->wrenches[1], 506);
  EXPECT_EQ(MetaFlow::Instance->paymentSaves, saves);
  EXPECT_EQ(game.SavedArray("upgrade_bombs", 5)[1], 99);
  EXPECT_EQ(game.SavedArray("wrenches", 5)[1], 506);
}

TEST(Upgrades, ALockedKindShowsItsStarsAndNoBarsUntilItsUnlock) {
  MetaGame game;
  // 50 wrenches would easily cover the first level's price of 1, so only the lock can be what
  // stops the purchase below.
  game.data->wrenches[2] = 50;
  game.upgrades->ShowUpgrades();
  Node& row = MetaGame::Row(2);
  EXPECT_EQ(MetaGame::Text(row, "Level"), "Locked");
  EXPECT_EQ(MetaGame::Text(row, "Locked"), "700<sprite=3>");
  EXPECT_EQ(MetaGame::Text(MetaGame::Row(4), "Locked"), "3 000<sprite=3>");
  EXPECT_FALSE(row.Find("Info")->activeInHierarchy()) << "no bars, no button";
  EXPECT_EQ(row.Find("Icon")->GetComponent<UIImage>()->sprite(), "lock");
  game.upgrades->UpgradePrice(2);
  EXPECT_EQ(game.data->upgrade_bombs[2], 0) << "a locked kind buys nothing";
  EXPECT_EQ(game.data->wrenches[2], 50);

  // The unlock redraws the row.
  game.data->unlock_bombs[2] = 1;
  // The unlock flag was set directly in the data, so the row has to be redrawn before its new look
  // can be read.
  game.upgrades->RefreshUpgrades(2);
  EXPECT_TRUE(row.Find("Info")->activeInHierarchy());
  EXPECT_EQ(MetaGame::Text(row, "Locked"), "");
  EXPECT_EQ(row.Find("Icon")->GetComponent<UIImage>()->sprite(), "bomb");
  EXPECT_EQ(game.upgrades->RowView(2).button, State::coins);
}

TEST(Upgrades, TheFreeUpgradeShowsOnlyForTheKindNamedAndIsTakenOnce) {
  MetaGame game;
  game.upgrades->ShowUpgrades();
  // -1 stands for no kind, because 0 is a real kind: a default of 0 would offer the first bomb a
  // free level.
  EXPECT_EQ(game.data->daily_ads_upgrade_id, -1);
  EXPECT_EQ(game.upgrades->buttonState(0), State::coins) << "from the very start no kind shows it";
  game.data->daily_ads_upgrade_id = 0;
  game.upgrades->RefreshUpgrades(0);
  EXPECT_EQ(game.upgrades->buttonState(0), State::ads);
  game.Click(MetaGame::Row(0), "Info/Button");
  EXPECT_EQ(game.data->upgrade_bombs[0], 1) << "granted with no wrenches";
  EXPECT_EQ(game.data->daily_ads_upgrade_id, -1);
  EXPECT_EQ(game.upgrades->buttonState(0), State::coins);
  EXPECT_EQ(game.SavedArray("upgrade_bombs", 5)[0], 1);
  EXPECT_EQ(game.SavedInt("daily_ads_upgrade_id"), -1);
  // The click put the id back to -1, so asking again for the same kind finds no offer and the
  // level stays at 1.
  game.upgrades->UpgradeAds(0);
  EXPECT_EQ(game.data->upgrade_bombs[0], 1) << "once";
}

TEST(Upgrades, BombsTakeTheNewPowerAtTheirNextReset) {
  MetaGame game;
  // 7 wrenches pay for exactly two levels, 1 for the first and 6 for the second.
  game.data->wrenches[0] = 7;
  game.upgrades->ShowUpgrades();
  game.Click(MetaGame::Row(0), "Info/Button");
  game.Click(MetaGame::Row(0), "Info/Button");
  ASSERT_EQ(game.data->upgrade_bombs[0], 2);
  // The pooled bomb is read only after this reset, which is when it picks up the radius and damage
  // of level 2.
  game.bombs->ResetBombs();
  auto* bomb = dynamic_cast<Bomb*>(game.bombs->PoolBomb(0, 0));
  ASSERT_NE(bomb, nullptr);
  EXPECT_FLOAT_EQ(bomb->radius, StaticValues::BombRadius(0, 2));
  EXPECT_FLOAT_EQ(bomb->damage, StaticValues::BombDamage(0, 2));
  // Guards against a BombRadius that ignores the level: the comparison above would still pass, but
  // the radius would stay at the base 16.
  EXPECT_GT(bomb->radius, 16.0f);
}

TEST(Upgrades, TheMenuOpensTheScreenAndItsCloseReturnsToTheMenu) {
  MetaGame game("", true);
  game.data->cur_lvl_number = 2;
  // The menu comes once the skin icons are photographed.
  ASSERT_TRUE(game.StepUntil([&] { return game.menu->menuHudShows > 0; }));
  // Gives the menu half a second to settle before the click; the same wait after each click lets
  // the screens finish fading before their alpha is compared.
  game.Simulate(0.5f);
  game.Click(*MetaGame::ScreenNode(UIManager::id::MenuMain), "Panel/Upgrades");
  game.Simulate(0.5f);
  EXPECT_GT(MetaGame::Alpha(UIManager::id::GameUpgrades), 0.99f);
  EXPECT_LT(MetaGame::Alpha(UIManager::id::MenuMain), 0.01f);
  EXPECT_GT(MetaGame::Alpha(UIManager::id::GameCurrency), 0.99f) << "the wallet stays";
  // The count is taken just before closing, so the check sees exactly one more play whatever
  // sounded earlier.
  const int closeSounds = game.audio->interfacePlays[UpgradeManager::kCloseSound];
  game.Click(*MetaGame::ScreenNode(UIManager::id::GameUpgrades), "Panel/Card/Close");
  game.Simulate(0.5f);
  EXPECT_EQ(game.audio->interfacePlays[UpgradeManager::kCloseSound], closeSounds + 1);
  EXPECT_LT(MetaGame::Alpha(UIManager::id::GameUpgrades), 0.01f);
  EXPECT_GT(MetaGame::Alpha(UIManager::id::MenuMain), 0.99f);
}

}  // namespace
}  // namespace td
