// The world map on the whole game scene with the test board (continent 0: countries 0 and 1
// for 0 and 100 coins; continent 1 at 50 stars: country 2 for 200; continent 2 at 80 stars,
// with no country): browsing and its wrap, the buy panel, a purchase end to end on the real
// level loader, and leaving into the chosen country.
#include <gtest/gtest.h>

#include "levels/MapCountrySpot.h"
#include "levels/MapManager.h"
#include "platform/storage/SaveStore.h"
#include "platform/ui/Label.h"
#include "ui/LoopFixture.h"

namespace td {
namespace {

using test::LoopGame;
using id = UIManager::id;
using Stat = MapManager::CountryStat;

/// A game past its first level with the board standing and the map open.
struct MapGame {
  explicit MapGame(int coins = 0, std::vector<int> continents = {1}) {
    game.data->cur_lvl_number = 3;
    game.data->coins = coins;
    for (size_t j = 0; j < continents.size(); ++j) game.data->unlock_continents[j] = continents[j];
    map = MapManager::Instance;
    EXPECT_TRUE(game.StepUntil([&] { return map->isBuilt(); }));
  }
  void Open() {
    map->ShowMap();
    game.Simulate(0.4f);
  }
  int Selected() const { return map->SelectedSpot(); }

  LoopGame game;
  MapManager* map = nullptr;
};

TEST(WorldMap, TheBoardHoldsOnlyCountriesWithLevelsAndAClosedContinentEndsTheBrowsableRange) {
  MapGame g;
  ASSERT_EQ(g.map->SpotCount(), 3);
  ASSERT_EQ(g.map->ContinentCount(), 3);
  EXPECT_EQ(g.map->ContinentSpotCount(2), 0) << "land with no country yet";
  g.Open();
  EXPECT_TRUE(g.map->IsOpened());
  EXPECT_EQ(g.map->country_max, 2);
  EXPECT_EQ(g.map->View(0).stat, Stat::active);
  EXPECT_EQ(g.map->View(1).stat, Stat::locked);
  EXPECT_EQ(g.map->View(2).stat, Stat::unavailable) << "its continent is closed";
  EXPECT_TRUE(g.map->View(2).label.empty());
  // A closed continent's spot cannot be picked.
  g.map->spots[2]->OnTap();
  EXPECT_EQ(g.Selected(), 0);
  g.map->spots[1]->OnTap();
  EXPECT_EQ(g.Selected(), 1);
}

TEST(WorldMap, BrowsingWrapsBothWaysAlsoWhenTheRangeShrankUnderTheSelection) {
  struct Case {
    const char* what;
    std::vector<int> continents;
    int selected;     // TempCountry before the press (the board has spots 0 to 2)
    int relockAfter;  // -1, or the continent closed once the selection is made
    int next, previous;
  };
  const Case cases[] = {
      {"forward from the last available", {1}, 1, -1, 0, 0}, {"backward from the first", {1}, 0, -1, 1, 1},
      {"the middle of three", {1, 1}, 1, -1, 2, 0},          {"the range shrank under the last", {1, 1}, 2, 1, 0, 1},
      {"a saved selection off the board", {1}, 5, -1, 0, 1},
  };
  for (const Case& c : cases) {
    for (const bool forward : {true, false}) {
      MapGame g(0, c.continents);
      g.game.data->stars = 60;
      g.Open();
      g.game.data->TempCountry = c.selected;
      if (c.relockAfter >= 0) g.game.data->unlock_continents[static_cast<size_t>(c.relockAfter)] = 0;
      g.map->PrepareMap();
      if (forward) {
        g.map->NextCountrySpot();
      } else {
        g.map->PrevCountrySpot();
      }
      EXPECT_EQ(g.Selected(), forward ? c.next : c.previous) << c.what << (forward ? " (next)" : " (previous)");
      EXPECT_LT(g.Selected(), g.map->country_max) << c.what;
    }
  }
}

TEST(WorldMap, ALockedSpotShowsItsPriceAndLeavingLoadsTheCountryCurrentBefore) {
  MapGame g(120, {1, 1});
  g.game.data->stars = 60;
  g.game.data->unlock_countries[1] = 1;
  g.game.data->daily_tasks[1] = 3;
  g.Open();
  // The pins' materials: the coins cover country 1's price only once they reach it.
  g.map->SelectCountrySpot(2);
  EXPECT_EQ(g.map->View(2).material, 0) << "200 coins needed, 120 held";
  EXPECT_EQ(g.map->actionState(), MapManager::kStateShow);
  EXPECT_NE(g.map->text_action->text().find("200"), std::string::npos) << g.map->text_action->text();
  EXPECT_EQ(g.game.data->cur_country, 0) << "a locked country is never made current";
  g.game.data->coins = 200;
  g.map->PrepareMap();
  EXPECT_EQ(g.map->View(2).material, 1);
  // A bought country with its day's three levels won: 3 of 3, and the time line.
  g.map->SelectCountrySpot(1);
  EXPECT_EQ(g.map->actionState(), MapManager::kStateHide);
  EXPECT_EQ(g.game.data->cur_country, 1) << "browsing to a bought country makes it the one played";
  EXPECT_NE(g.map->View(1).label.find("3/3"), std::string::npos) << g.map->View(1).label;
  EXPECT_EQ(g.map->View(1).material, 3);
  EXPECT_EQ(g.map->View(0).material, 2);
  EXPECT_EQ(g.map->text_country_reward->text().find("%"), std::string::npos);
  // Back to the locked one, then out: the country current before it loads.
  g.map->SelectCountrySpot(2);
  g.map->HideMap();
  g.game.Step();
  EXPECT_GT(LoopGame::Alpha(id::Loading), 0.0f);
  ASSERT_TRUE(g.game.StepUntil([&] { return g.game.levels->resourceRequestLvl.path.rfind("Levels/cntr01/", 0) == 0; }))
      << g.game.levels->resourceRequestLvl.path;
  EXPECT_FALSE(g.map->IsOpened());
  ASSERT_TRUE(g.game.StepUntil([&] { return !g.game.menu->blockStart && LoopGame::Alpha(id::MenuMain) > 0.99f; }));
  EXPECT_EQ(g.game.levels->loaded_country, 1);
}

TEST(WorldMap, APurchasePaysOnceFillsTheThreeSlotsInTurnUnderTheOverlayAndIsSaved) {
  MapGame g(150);
  for (int& unlocked : g.game.data->unlock_bombs) unlocked = 1;
  g.Open();
  g.map->SelectCountrySpot(1);
  g.map->UnlockMap();
  g.map->UnlockMap();  // a second tap while the first fills its slots
  EXPECT_EQ(g.game.data->coins, 50) << "paid once";
  EXPECT_TRUE(g.map->isPurchasing());
  EXPECT_EQ(g.game.data->cur_country, 1);
  g.map->HideMap();
  EXPECT_TRUE(g.map->IsOpened()) << "the map is not left under the overlay";
  // The slots fill one after another, each after the one before has its level.
  std::vector<int> order;
  bool overlaid = false;
  ASSERT_TRUE(g.game.StepUntil([&] {
    if (order.empty() || order.back() != g.map->updateLvlStackID) order.push_back(g.map->updateLvlStackID);
    overlaid = overlaid || (g.map->isPurchasing() && LoopGame::Alpha(id::Overlay) > 0.0f);
    return !g.map->isPurchasing();
  }));
  EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 3}));
  EXPECT_TRUE(overlaid) << "the slots fill under the overlay";
  g.game.Simulate(0.5f);
  EXPECT_LT(LoopGame::Alpha(id::Overlay), 0.01f) << "hidden after the third";
  for (int slot = 0; slot < 3; ++slot) EXPECT_EQ(g.game.data->cur_lvl_ids(1, slot), slot) << "every kind open";
  EXPECT_EQ(g.map->View(1).stat, Stat::active);
  // Bought: the buy button does nothing more.
  g.map->UnlockMap();
  EXPECT_EQ(g.game.data->coins, 50);
  SaveStore saved(g.game.storage.path() + "/save.db");
  int32_t countries[30] = {}, ids[30 * 3] = {};
  saved.LoadArray("unlock_countries", countries);
  saved.LoadGrid("cur_lvl_ids", 30, 3, ids);
  EXPECT_EQ(countries[1], 1);
  EXPECT_EQ(saved.LoadInt("coins", -1), 50);
  EXPECT_EQ(ids[3 + 2], 2) << "the slots chosen are saved too";
}

TEST(WorldMap, TheLowestPriceIsAmongWhatIsLeftToBuyAndNoneWhenNothingIs) {
  struct Case {
    const char* what;
    std::vector<int> continents, countries;
    int lowest;
  };
  const Case cases[] = {
      {"a fresh game", {1}, {1}, 100},
      {"country 1 bought, continent 1 closed", {1}, {1, 1}, -1},
      {"country 1 bought, continent 1 open", {1, 1}, {1, 1}, 200},
      {"everything bought", {1, 1}, {1, 1, 1}, -1},
  };
  for (const Case& c : cases) {
    MapGame g(0, c.continents);
    for (size_t i = 0; i < c.countries.size(); ++i) g.game.data->unlock_countries[i] = c.countries[i];
    g.map->PrepareMap();
    EXPECT_EQ(g.map->GetLowestUnlockPrice(), c.lowest) << c.what;
  }
}

}  // namespace
}  // namespace td
