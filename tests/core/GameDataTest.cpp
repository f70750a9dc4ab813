// The game state over real save files: first-launch defaults, the one-time save reset, the
// singleton, what Save writes and when, and bad values in the file.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "core/GameData.h"
#include "core/GameSceneFixture.h"
#include "support/LogCapture.h"
#include "support/SqlFile.h"

namespace td {
namespace {

namespace fs = std::filesystem;

// WHERE is pasted into the SQL as it stands, so it must be a valid condition; the default "1" is
// true for each row and counts the whole table. An empty answer from QueryText becomes -1, so it
// can't pass for a count of 0.
int CountRows(const std::string& path, const char* where = "1") {
  const std::string text = QueryText(path, (std::string("SELECT count(*) FROM save_values WHERE ") + where).c_str());
  return text.empty() ? -1 : std::stoi(text);
}

// GoogleTest builds a new fixture object for each test, so no test sees the save or preference
// file of another. Inside one test, each CoreGame built in turn works over the same folder, which
// is how a relaunch is played.
class GameDataTest : public ::testing::Test {
 protected:
  StorageFolder folder;
};

TEST_F(GameDataTest, FirstLaunchHoldsTheDefaults) {
  CoreGame game;
  GameData& data = *game.data;
  ASSERT_EQ(GameData::data, &data);
  EXPECT_EQ(data.difficulty, 0);
  EXPECT_EQ(data.coins, 0);
  EXPECT_EQ(data.gems, 0);
  EXPECT_EQ(data.stars, 0);
  EXPECT_EQ(data.wrenches, std::vector<ProtectedInt>(5, 0));
  EXPECT_EQ(data.free_coins, 0);
  EXPECT_EQ(data.free_gems, 0);
  EXPECT_EQ(data.unlock_buttons, std::vector<int>(4, 0));
  EXPECT_EQ(data.unlock_continents, (std::vector<int>{1, 0, 0, 0, 0, 0, 0}));
  ASSERT_EQ(data.unlock_countries.size(), 30u);
  EXPECT_EQ(data.unlock_countries[0], 1);
  // 30 countries less the open first one leaves 29 zeros, so no other country starts unlocked.
  EXPECT_EQ(std::count(data.unlock_countries.begin(), data.unlock_countries.end(), 0), 29);
  EXPECT_EQ(data.unlock_bombs, (std::vector<int>{1, 0, 0, 0, 0}));
  ASSERT_EQ(data.unlock_skins.rows(), 6);
  ASSERT_EQ(data.unlock_skins.columns(), 64);
  for (int category = 0; category < 6; ++category) {
    // Skin 0 of each category is owned from the start, which fits cur_skin being 0 in all six
    // categories below.
    for (int skin = 0; skin < 64; ++skin) EXPECT_EQ(data.unlock_skins(category, skin), skin == 0 ? 1 : 0);
  }
  EXPECT_EQ(data.unlock_offices, std::vector<int>(16, 0));
  EXPECT_EQ(data.daily_tasks, std::vector<int>(30, 0));
  EXPECT_EQ(data.daily_ads_upgrade_id, -1) << "no kind shows the free upgrade until something names one";
  EXPECT_EQ(data.upgrade_bombs, std::vector<ProtectedInt>(5, 0));
  EXPECT_EQ(data.upgrade_offices, std::vector<ProtectedInt>(16, 0));
  ASSERT_EQ(data.office_incomes.size(), 16u);
  for (const ProtectedBool& income : data.office_incomes) EXPECT_FALSE(income);
  EXPECT_EQ(data.cur_skin, std::vector<int>(6, 0));
  EXPECT_EQ(data.cur_skin_tab, 0);
  EXPECT_EQ(data.skin_scroll, std::vector<float>(6, 1.0f));
  EXPECT_EQ(data.cur_lvl_number, 0);
  ASSERT_EQ(data.cur_lvl_ids.rows(), 30);
  ASSERT_EQ(data.cur_lvl_ids.columns(), 3);
  for (int country = 0; country < 30; ++country) {
    // Country 0 starts with levels 0, 1 and 2 in its three slots; -1 marks a slot with no level
    // yet, because 0 is a real level id.
    for (int slot = 0; slot < 3; ++slot) EXPECT_EQ(data.cur_lvl_ids(country, slot), country == 0 ? slot : -1);
  }
  EXPECT_EQ(data.cur_stack_id, std::vector<int>(30, 0));
  EXPECT_EQ(data.cur_country, 0);
  EXPECT_EQ(data.cur_office, 0);
  EXPECT_EQ(data.lvls_done.rows(), 30);
  EXPECT_EQ(data.lvls_done.columns(), 256);
  EXPECT_EQ(std::count(data.lvls_done.cells().begin(), data.lvls_done.cells().end(), 0), 30 * 256);
  EXPECT_FALSE(data.reward_ret_chest_opened);
  EXPECT_EQ(data.days, 0);
  EXPECT_EQ(data.last_day, 0);
  EXPECT_EQ(data.volume_sound, 1.0f);
  EXPECT_EQ(data.volume_music, 0.75f);
  EXPECT_EQ(data.control_sensetivity, 1.0f);
  EXPECT_EQ(data.chests_opened, std::vector<int>(5, 0));
  EXPECT_EQ(data.chest_skin_epic, 10);
  EXPECT_EQ(data.chest_skin_fantastic, 0);
  // This value is drawn at random on each launch, so only its range can be checked here.
  EXPECT_GE(data.reward_gift_show, 5);
  EXPECT_LT(data.reward_gift_show, 15);
  EXPECT_EQ(data.LevelType, GameData::LvlType::type_simple);

  // The reset marker is on disk already, before any save.
  EXPECT_EQ(PreferenceStore(folder.PreferencePath()).GetInt("DataReset"), 3);
}

TEST_F(GameDataTest, SaveFalseRightAfterCreationWritesNothingButFlushesPreferences) {
  {
    CoreGame game;
    game.data->coins = 40;
    game.data->Save(false);
  }
  // The second launch loads coins = 40 from the file. Its store counts its own writes from 0, so
  // valuesWritten below tells only about this launch.
  CoreGame game;
  game.data->preferences().SetInt("quality", 2);
  EXPECT_TRUE(game.data->Save(false));
  EXPECT_EQ(game.data->saveStore().valuesWritten(), 0);
  // The one row is the coins row of the first launch; the untouched defaults got no rows of their
  // own.
  EXPECT_EQ(CountRows(folder.SavePath()), 1);
  // A separate PreferenceStore reads the file while the game is still running, so the value has to
  // be on disk and not just in the game's memory.
  EXPECT_EQ(PreferenceStore(folder.PreferencePath()).GetInt("quality"), 2);
}

// Sets every saved value to something other than its default, raising the array flags.
void ChangeEverything(GameData& data) {
  // Values here must also lie inside the ranges that loading enforces, or the round trip would
  // return something else: 9 is the highest difficulty, and 99 below is the highest bomb upgrade.
  data.difficulty = 9;
  data.coins = 123456;
  data.gems = 789;
  data.stars = 4321;
  data.wrenches = {1, 2, 3, 4, 5};
  // Arrays and grids are changed in place, cell by cell, so nothing raises their flags for them.
  // Each needs its line here, or Save(false) would skip it.
  data.wrenchesChanged = true;
  data.free_coins = 3;
  data.free_gems = 1;
  data.unlock_buttons[2] = 1;
  data.unlock_buttonsChanged = true;
  data.unlock_continents[6] = 1;
  data.unlock_continentsChanged = true;
  data.unlock_countries[29] = 1;
  data.unlock_countriesChanged = true;
  data.unlock_bombs[4] = 1;
  data.unlock_bombsChanged = true;
  // The last row and column are used, so a grid stored too short or with its dimensions swapped
  // can't load back correctly.
  data.unlock_skins(5, 63) = 1;
  data.unlock_skinsChanged = true;
  data.unlock_offices[15] = 1;
  data.unlock_officesChanged = true;
  data.daily_tasks[7] = 3;
  data.daily_tasksChanged = true;
  data.daily_ads_upgrade_id = 3;
  data.upgrade_bombs[1] = 99;
  data.upgrade_bombsChanged = true;
  data.upgrade_offices[3] = 12;
  data.upgrade_officesChanged = true;
  data.office_incomes[9] = true;
  data.office_incomesChanged = true;
  data.cur_skin[5] = 17;
  data.cur_skinChanged = true;
  data.cur_skin_tab = 4;
  data.skin_scroll[2] = 0.125f;
  data.skin_scrollChanged = true;
  data.cur_lvl_number = 77;
  data.cur_lvl_ids(29, 2) = 34;
  data.cur_lvl_idsChanged = true;
  data.cur_stack_id[4] = 2;
  data.cur_stack_idChanged = true;
  data.cur_country = 12;
  data.cur_office = 15;
  data.lvls_done(29, 255) = 1;
  data.lvls_done(0, 0) = 1;
  data.lvls_doneChanged = true;
  data.reward_ret_chest_opened = true;
  data.days = 41;
  // Loading checks this number too: 20261399, for example, comes back as 0, so a replacement must
  // be one that the check accepts.
  data.last_day = 20261223;
  data.volume_sound = 0.3f;
  // Zero is a real setting here while the default is 0.75, so a loader that took 0 for "absent"
  // would be caught.
  data.volume_music = 0.0f;
  data.control_sensetivity = 1.75f;
  data.chests_opened[4] = 8;
  data.chests_openedChanged = true;
  data.chest_skin_epic = 25;
  data.chest_skin_fantastic = 6;
}

// Besides the changed cells this looks at some untouched neighbours, such as unlock_skins(5, 0)
// and lvls_done(0, 1), to catch a load that shifts cells or fills them wrongly.
void ExpectEverythingChanged(const GameData& data) {
  EXPECT_EQ(data.difficulty, 9);
  EXPECT_EQ(data.coins, 123456);
  EXPECT_EQ(data.gems, 789);
  EXPECT_EQ(data.stars, 4321);
  EXPECT_EQ(data.wrenches, (std::vector<ProtectedInt>{1, 2, 3, 4, 5}));
  EXPECT_EQ(data.free_coins, 3);
  EXPECT_EQ(data.free_gems, 1);
  EXPECT_EQ(data.unlock_buttons, (std::vector<int>{0, 0, 1, 0}));
  EXPECT_EQ(data.unlock_continents, (std::vector<int>{1, 0, 0, 0, 0, 0, 1}));
  EXPECT_EQ(data.unlock_countries[29], 1);
  EXPECT_EQ(data.unlock_bombs, (std::vector<int>{1, 0, 0, 0, 1}));
  EXPECT_EQ(data.unlock_skins(5, 63), 1);
  EXPECT_EQ(data.unlock_skins(5, 0), 1);
  EXPECT_EQ(data.unlock_offices[15], 1);
  EXPECT_EQ(data.daily_tasks[7], 3);
  EXPECT_EQ(data.daily_ads_upgrade_id, 3);
  EXPECT_EQ(data.upgrade_bombs[1], 99);
  EXPECT_EQ(data.upgrade_offices[3], 12);
  EXPECT_TRUE(data.office_incomes[9]);
  EXPECT_FALSE(data.office_incomes[8]);
  EXPECT_EQ(data.cur_skin[5], 17);
  EXPECT_EQ(data.cur_skin_tab, 4);
  EXPECT_EQ(data.skin_scroll, (std::vector<float>{1.0f, 1.0f, 0.125f, 1.0f, 1.0f, 1.0f}));
  EXPECT_EQ(data.cur_lvl_number, 77);
  EXPECT_EQ(data.cur_lvl_ids(29, 2), 34);
  EXPECT_EQ(data.cur_lvl_ids(0, 1), 1);
  EXPECT_EQ(data.cur_stack_id[4], 2);
  EXPECT_EQ(data.cur_country, 12);
  EXPECT_EQ(data.cur_office, 15);
  EXPECT_EQ(data.lvls_done(29, 255), 1);
  EXPECT_EQ(data.lvls_done(0, 0), 1);
  EXPECT_EQ(data.lvls_done(0, 1), 0);
  EXPECT_TRUE(data.reward_ret_chest_opened);
  EXPECT_EQ(data.days, 41);
  EXPECT_EQ(data.last_day, 20261223);
  // The comparison is exact on purpose: 0.3f has no exact binary form, so storing it as rounded
  // text could change its last bits.
  EXPECT_EQ(data.volume_sound, 0.3f);
  EXPECT_EQ(data.volume_music, 0.0f);
  EXPECT_EQ(data.control_sensetivity, 1.75f);
  EXPECT_EQ(data.chests_opened[4], 8);
  EXPECT_EQ(data.chest_skin_epic, 25);
  EXPECT_EQ(data.chest_skin_fantastic, 6);
}

TEST_F(GameDataTest, EveryFlaggedValueRoundTripsThroughTheFile) {
  {
    CoreGame game;
    ChangeEverything(*game.data);
    ASSERT_TRUE(game.data->Save(false));
    // 19 single values plus 17 arrays and grids make 36; an array counts once, whatever its
    // length. A new saved value has to be added to ChangeEverything and to this number.
    EXPECT_EQ(game.data->saveStore().valuesWritten(), 36);
    // The flags are down: a second save writes nothing.
    ASSERT_TRUE(game.data->Save(false));
    // The counter adds up over the life of the store, so an unchanged 36 means that the second
    // save wrote nothing.
    EXPECT_EQ(game.data->saveStore().valuesWritten(), 36);
  }
  CoreGame game;
  ExpectEverythingChanged(*game.data);
  // Loaded values count as unchanged.
  ASSERT_TRUE(game.data->Save(false));
  EXPECT_EQ(game.data->saveStore().valuesWritten(), 0);
  ASSERT_TRUE(game.data->Save(true));
  // Save(true) ignores the flags and writes all 36 values, though none has changed since loading.
  EXPECT_EQ(game.data->saveStore().valuesWritten(), 36);
  // Rows are replaced by key, not added: still 36 after the same values were written in two
  // launches.
  EXPECT_EQ(CountRows(folder.SavePath()), 36);
}

TEST_F(GameDataTest, AnArrayChangedWithoutItsFlagWaitsForAForcedSave) {
  {
    CoreGame game;
    game.data->cur_lvl_ids(3, 1) = 7;
    game.data->coins = 5;  // a scalar raises its own flag
    game.data->Save(false);
  }
  {
    CoreGame game;
    // -1 is the default for country 3. The grid was skipped by Save(false), although the same call
    // wrote coins.
    EXPECT_EQ(game.data->cur_lvl_ids(3, 1), -1);
    EXPECT_EQ(game.data->coins, 5);
    game.data->cur_lvl_ids(3, 1) = 7;
    game.data->Save(true);
  }
  CoreGame game;
  EXPECT_EQ(game.data->cur_lvl_ids(3, 1), 7);
}

// If the flag were worked out anew on each write as "differs from the current value", the second
// 50 would lower it, Save(false) would skip coins and the next launch would show 0.
TEST_F(GameDataTest, WritingTheSameValueAgainKeepsAnUnsavedChange) {
  {
    CoreGame game;
    game.data->coins = 50;
    game.data->coins = 50;  // a second write of the same balance must not drop the first
    game.data->gems = 3;
    game.data->gems = 0;  // back to what was loaded: still written, harmlessly
    game.data->Save(false);
  }
  CoreGame game;
  EXPECT_EQ(game.data->coins, 50);
  EXPECT_EQ(game.data->gems, 0);
}

TEST_F(GameDataTest, TheGiftCountdownIsNeverSaved) {
  {
    CoreGame game;
    game.data->reward_gift_show = 99;
    game.data->Save(true);
  }
  // The forced save has just written the saved values, so a count of 0 means that this key is not
  // among them, rather than merely unchanged.
  EXPECT_EQ(CountRows(folder.SavePath(), "key = 'reward_gift_show'"), 0);
  // Each launch draws it afresh from [5, 15): every value shows up over enough launches, 15 never.
  std::vector<int> seen(16, 0);
  // Fixed seeds make the outcome the same on each run. 120 launches over ten possible values give
  // about 12 hits apiece if the draw is even, enough for none to be missed.
  for (uint64_t seed = 1; seed <= 120; ++seed) {
    CoreGame game(seed);
    const int gift = game.data->reward_gift_show;
    ASSERT_GE(gift, 5);
    ASSERT_LT(gift, 15);
    ++seen[static_cast<size_t>(gift)];
  }
  for (int value = 5; value < 15; ++value) EXPECT_GT(seen[static_cast<size_t>(value)], 0) << value;
}

TEST_F(GameDataTest, ASecondGameDataRemovesItselfAndTouchesNothing) {
  CoreGame game;
  game.data->coins = 30;
  Node& extra = game.scene.CreateNode("Extra");
  GameData& second = extra.AddComponent<GameData>();
  EXPECT_EQ(GameData::data, game.data);
  EXPECT_EQ(game.data->coins, 30);
  // This has to be read before the next frame, which removes the node; after that the references
  // extra and second must not be used.
  EXPECT_EQ(second.coins, 0);  // defaults only: nothing was loaded into it
  game.scene.Frame(0.01f);
  EXPECT_EQ(game.scene.Find("Extra"), nullptr);
  EXPECT_EQ(GameData::data, game.data);
  EXPECT_TRUE(game.data->Save(false));
  // The single write is the coins value of the first instance. The extra one neither added writes
  // nor lowered the pending flag.
  EXPECT_EQ(game.data->saveStore().valuesWritten(), 1);
}

// The static pointers outlive any one scene. They must be null again once it is destroyed, since
// tests build one CoreGame after another in the same process and a stale pointer would lead to
// freed memory.
TEST_F(GameDataTest, TheInstanceGoesWithTheScene) {
  {
    CoreGame game;
    EXPECT_NE(GameData::data, nullptr);
  }
  EXPECT_EQ(GameData::data, nullptr);
  EXPECT_EQ(CurrencyManager::Instance, nullptr);
  EXPECT_EQ(GameHUD::Instance, nullptr);
  EXPECT_EQ(AudioManager::Instance, nullptr);
}

TEST_F(GameDataTest, TheSaveResetRunsOnceBelowMarkerThree) {
  // An absent marker is not the same as 0: without one the progress is kept, while a stored 0 or 2
  // clears it. Markers of 3 and up leave the save alone.
  const struct {
    const char* name;
    int marker;  ///< -1: absent
    bool progressKept;
  } cases[] = {{"absent", -1, true}, {"0", 0, false}, {"2", 2, false}, {"3", 3, true}, {"4", 4, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case needs a folder of its own, because the launch writes marker 3 and would keep the
    // next case from resetting.
    StorageFolder caseFolder;
    {
      SaveStore save(caseFolder.SavePath());
      save.SaveInt("coins", 900);
      PreferenceStore prefs(caseFolder.PreferencePath());
      // For -1 the key is left out altogether, while the other preferences are still written, so
      // the file itself exists in each case.
      if (c.marker >= 0) prefs.SetInt("DataReset", c.marker);
      prefs.SetInt("quality", 1);
      prefs.SetInt("vibration", 1);
      ASSERT_TRUE(prefs.Flush());
    }
    {
      CoreGame game;
      EXPECT_EQ(game.data->coins, c.progressKept ? 900 : 0);
      // The marker is raised to 3 but never lowered: -1, 0 and 2 end as 3, and 4 stays 4.
      EXPECT_EQ(game.data->preferences().GetInt("DataReset"), std::max(c.marker, 3));
      EXPECT_EQ(game.data->preferences().GetInt("quality"), 1);
      EXPECT_EQ(game.data->preferences().GetInt("vibration"), 1);
      game.data->coins = 901;
      game.data->Save(false);
    }
    CoreGame game;  // the next launch keeps what was earned since the reset
    EXPECT_EQ(game.data->coins, 901);
  }
}

TEST_F(GameDataTest, BadValuesInTheFileLoadTheirDefaultsAndNameTheKey) {
  {
    SaveStore save(folder.SavePath());
    PreferenceStore prefs(folder.PreferencePath());
    // With marker 3 no reset can happen, so coins at 0 below can only come from the rejected
    // value.
    prefs.SetInt("DataReset", 3);
    ASSERT_TRUE(prefs.Flush());
    // The contents differ from the defaults where the checks look: a partial load would give
    // unlock_countries[0] = 0 instead of 1, and cur_lvl_ids(0, 2) = 1 instead of 2.
    const std::array<int32_t, 5> five{0, 1, 1, 1, 1};
    save.SaveFloat("coins", 12.5f);                                      // wrong type
    save.SaveArray("unlock_countries", std::span<const int32_t>(five));  // wrong length
    save.SaveGrid("cur_lvl_ids", 1, 5, std::span<const int32_t>(five));  // wrong dimensions
    save.SaveInt("gems", 8);                                             // fine
  }
  // The capture must exist before the game, since the values are loaded, and the warnings logged,
  // while CoreGame is being built.
  LogCapture log;
  CoreGame game;
  EXPECT_EQ(game.data->coins, 0);
  EXPECT_EQ(game.data->unlock_countries.size(), 30u);
  EXPECT_EQ(game.data->unlock_countries[0], 1);
  EXPECT_EQ(game.data->cur_lvl_ids(0, 2), 2);
  // One bad value costs only itself; good values in the same file still load.
  EXPECT_EQ(game.data->gems, 8);
  for (const char* key : {"'coins'", "'unlock_countries'", "'cur_lvl_ids'"}) {
    EXPECT_EQ(log.Count(LogLevel::warning, key), 1) << key;
  }
}

TEST_F(GameDataTest, AnUnreadableSaveIsMovedAsideAndTheGameStartsFromDefaults) {
  {
    CoreGame game;
    game.data->coins = 77;
    game.data->Save(false);
  }
  {
    // Truncating replaces the whole database with bytes that lack the SQLite header. The block
    // closes the stream, so they are on disk before the game opens the file.
    std::ofstream out(folder.SavePath(), std::ios::binary | std::ios::trunc);
    out << std::string(4096, '\x7f');
  }
  LogCapture log;
  CoreGame game;
  EXPECT_EQ(game.data->coins, 0);
  // The closing quote right after the path keeps this from matching the longer name with
  // ".corrupt-", which the next line looks for.
  EXPECT_EQ(log.Count(LogLevel::warning, "'" + folder.SavePath() + "'"), 1);
  EXPECT_TRUE(log.Contains("'" + folder.SavePath() + ".corrupt-"));
  game.data->coins = 5;
  // A successful save shows that a new, working file has taken the place of the one moved aside.
  EXPECT_TRUE(game.data->Save(false));
}

TEST_F(GameDataTest, AFailedSaveKeepsItsValuesPendingForTheNextOne) {
  CoreGame game;
  game.data->coins = 10;
  game.data->Save(false);  // the file now exists
  // The trigger aborts each INSERT into the table, even for a key that already has a row. It
  // blocks saving only as long as the store writes through INSERT; a plain UPDATE would get past
  // it.
  RunSql(folder.SavePath(),
         "CREATE TRIGGER refuse BEFORE INSERT ON save_values BEGIN SELECT RAISE(ABORT, 'disk full'); END;");
  game.data->coins = 20;
  // A grid is left pending along with a single value, so both kinds of flag have to survive the
  // failed save.
  game.data->lvls_done(1, 1) = 1;
  game.data->lvls_doneChanged = true;
  {
    LogCapture log;
    EXPECT_FALSE(game.data->Save(false));
    EXPECT_GE(log.Count(LogLevel::warning, "'coins'"), 1);
  }
  RunSql(folder.SavePath(), "DROP TRIGGER refuse;");
  EXPECT_TRUE(game.data->Save(false));
  // One write from the first save, then coins and lvls_done from the last; the refused attempts
  // are not counted.
  EXPECT_EQ(game.data->saveStore().valuesWritten(), 1 + 2);
  SaveStore reader(folder.SavePath());
  EXPECT_EQ(reader.LoadInt("coins", 0), 20);
}

}  // namespace
}  // namespace td
