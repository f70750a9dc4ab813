// The feature unlocks on the whole game scene with the test content (a board of three
// continents, the third without a country; an office of three rooms at 0, 10 and 20 stars):
// which announcement comes first, how taking one goes on with the rest, and what is written.
#include <gtest/gtest.h>

#include <vector>

#include "flow/UnlockLogic.h"
#include "levels/MapManager.h"
#include "platform/storage/SaveStore.h"
#include "ui/LoopFixture.h"

namespace td {
namespace {

using test::LoopGame;
using id = UIManager::id;
using Kind = UnlockLogic::Kind;

/// Every announcement made, in order.
struct Announced {
  void On(Kind kind, int what) { seen.push_back({kind, what}); }
  std::vector<std::pair<Kind, int>> seen;
};

/// What the player does with the announcement up, and what comes up next (none: nothing).
enum class Take { later, go, ok };
struct Step {
  Take take;
  int next;  // the screen id that comes up next, or -1
  int nextId = 0;
};

struct Case {
  const char* what;
  std::vector<int> buttons, continents, countries, bombs;
  int stars, coins, wrenches, rooms;  // rooms: the office's rooms already open, from room 0
  int first;                          // the first announcement's screen, or -1
  int firstId;
  std::vector<Step> steps;
};

constexpr int kSkins = static_cast<int>(id::GameSkinsUnlocked);
constexpr int kUpgrades = static_cast<int>(id::GameUpgradesUnlocked);
constexpr int kBombs = static_cast<int>(id::GameBombsUnlocked);
constexpr int kMap = static_cast<int>(id::GameMapUnlocked);
constexpr int kOffice = static_cast<int>(id::GameOfficeUnlocked);
constexpr int kCheapSkin = -2;  // coins: the cheapest skin's price

TEST(FeatureUnlocks, EachCheckAnnouncesTheFirstDueUnlockAndTakingItGoesOnWithTheRest) {
  const Case cases[] = {
      {"stars past 700 with black locked: black, then mul, in one chain",
       {1, 1, 1, 1},
       {1, 1, 0},
       {1},
       {1, 0, 0, 0, 0},
       750,
       0,
       0,
       3,
       kBombs,
       1,
       {{Take::ok, kBombs, 2}, {Take::ok, -1}}},
      {"skins later goes on with the upgrades",
       {0, 0, 1, 1},
       {1},
       {1},
       {1, 0, 0, 0, 0},
       0,
       kCheapSkin,
       1,
       3,
       kSkins,
       0,
       {{Take::later, kUpgrades, 1}, {Take::later, -1}}},
      {"skins go opens the skins and ends the chain",
       {0, 0, 1, 1},
       {1},
       {1},
       {1, 0, 0, 0, 0},
       0,
       kCheapSkin,
       1,
       3,
       kSkins,
       0,
       {{Take::go, -1}}},
      {"upgrades later announces the new bomb once",
       {1, 0, 1, 1},
       {1, 1},
       {1},
       {1, 0, 0, 0, 0},
       150,
       0,
       1,
       3,
       kUpgrades,
       1,
       {{Take::later, kBombs, 1}, {Take::ok, -1}}},
      {"the map at the first country's price, then the continent its stars reach",
       {1, 1, 0, 1},
       {1},
       {1},
       {1, 0, 0, 0, 0},
       90,
       100,
       0,
       3,
       kMap,
       0,
       {{Take::later, kMap, 1}, {Take::later, -1}}},
      {"a coin short of the first country: nothing", {1, 1, 0, 1}, {1}, {1}, {1, 0, 0, 0, 0}, 0, 99, 0, 3, -1, 0, {}},
      {"every country on the open continents bought: no map",
       {1, 1, 0, 1},
       {1},
       {1, 1},
       {1, 0, 0, 0, 0},
       0,
       10000,
       0,
       3,
       -1,
       0,
       {}},
      {"all the content's continents and rooms open: nothing beyond them",
       {1, 1, 1, 1},
       {1, 1, 1},
       {1},
       {1, 1, 1, 0, 0},
       1000,
       0,
       0,
       3,
       -1,
       0,
       {}},
      {"the offices first, with room 0; room 1 waits for its stars",
       {1, 1, 1, 1},
       {1},
       {1},
       {1, 0, 0, 0, 0},
       5,
       0,
       0,
       0,
       kOffice,
       0,
       {{Take::later, -1}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Announced announced;
    LoopGame game;
    UnlockLogic& unlocks = *UnlockLogic::Instance;
    unlocks.announced.Connect<&Announced::On>(&announced);
    ASSERT_TRUE(game.StepUntil([] { return MapManager::Instance->isBuilt(); }));
    GameData& data = *game.data;
    data.cur_lvl_number = 3;
    for (size_t i = 0; i < c.buttons.size(); ++i) data.unlock_buttons[i] = c.buttons[i];
    for (size_t i = 0; i < c.continents.size(); ++i) data.unlock_continents[i] = c.continents[i];
    for (size_t i = 0; i < c.countries.size(); ++i) data.unlock_countries[i] = c.countries[i];
    for (size_t i = 0; i < c.bombs.size(); ++i) data.unlock_bombs[i] = c.bombs[i];
    for (int k = 0; k < c.rooms; ++k) data.unlock_offices[static_cast<size_t>(k)] = 1;
    data.stars = c.stars;
    data.coins = c.coins == kCheapSkin ? game.skins->GetLowestUnlockPrice() : c.coins;
    data.wrenches[0] = c.wrenches;
    game.menu->ShowMenuHud();  // the menu's check: all five kinds
    auto up = [&] { return unlocks.announcing() ? static_cast<int>(unlocks.announcement()) : -1; };
    EXPECT_EQ(up(), c.first);
    if (c.first >= 0) {
      EXPECT_EQ(unlocks.unlockID, c.firstId);
    }
    for (const Step& step : c.steps) {
      game.Simulate(0.3f);
      // The announcement's own buttons, as the screens have them.
      if (step.take == Take::go) {
        game.menu->unlockChosen.Raise(true);
      } else {
        game.menu->unlockChosen.Raise(step.take == Take::ok);
      }
      EXPECT_EQ(up(), step.next);
      if (step.next >= 0) {
        EXPECT_EQ(unlocks.unlockID, step.nextId);
      }
    }
    // Each unlock was announced once.
    for (size_t i = 0; i < announced.seen.size(); ++i) {
      for (size_t j = i + 1; j < announced.seen.size(); ++j) EXPECT_NE(announced.seen[i], announced.seen[j]) << i;
    }
    unlocks.announced.Disconnect(&announced);
  }
}

TEST(FeatureUnlocks, ATakenUnlockIsSavedAtOnceAndASecondTapTakesNothingMore) {
  {
    LoopGame game;
    UnlockLogic& unlocks = *UnlockLogic::Instance;
    ASSERT_TRUE(game.StepUntil([] { return MapManager::Instance->isBuilt(); }));
    GameData& data = *game.data;
    data.cur_lvl_number = 3;
    for (int& open : data.unlock_buttons) open = 1;
    for (int k = 0; k < 3; ++k) data.unlock_offices[static_cast<size_t>(k)] = 1;
    data.unlock_continents[1] = 1;
    data.stars = 130;
    game.menu->ShowMenuHud();
    ASSERT_EQ(unlocks.announcement(), id::GameBombsUnlocked);
    unlocks.ApplyNewBombUnlock();
    unlocks.ApplyNewBombUnlock();  // the same tap again, nothing up now
    EXPECT_FALSE(unlocks.announcing());
    EXPECT_EQ(data.unlock_bombs[2], 0) << "mul's 700 stars are far";
    SaveStore saved(game.storage.path() + "/save.db");
    int32_t bombs[5] = {};
    saved.LoadArray("unlock_bombs", bombs);
    EXPECT_EQ(bombs[1], 1);
    EXPECT_EQ(bombs[2], 0);
  }
  // The bar shows the open features; a fresh game's is hidden until one opens.
  LoopGame fresh;
  fresh.data->cur_lvl_number = 3;
  fresh.menu->ShowMenuHud();
  for (const Node* button : UnlockLogic::Instance->obj_buttons) {
    ASSERT_NE(button, nullptr);
    EXPECT_FALSE(button->activeSelf());
  }
}

}  // namespace
}  // namespace td
