// The save store on real SQLite files: every type round-trips, mismatched values fall back
// with the key logged, unreadable files are moved aside, deletes take the journals along.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <vector>

#include "platform/storage/SaveStore.h"
#include "support/FileBytes.h"
#include "support/LogCapture.h"
#include "support/SqlFile.h"
#include "support/TempDir.h"

namespace td {
namespace {

namespace fs = std::filesystem;

// Checks the store by writing through one SaveStore, destroying it and reading the same path
// through a second, so that values must have passed through the file. The fixture supplies a
// temporary folder and a path but opens no store, because some tests first plant rows or broken
// files there with raw SQL and bytes. Where warnings from opening matter, LogCapture is made
// before the store. FilesIn lists a folder in sorted order to show what was moved aside or
// deleted.
std::vector<std::string> FilesIn(const std::string& dir) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir)) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

class SaveStoreTest : public ::testing::Test {
 protected:
  TempDir dir;
  // Members are initialised in declaration order, so dir has to stay above path, which asks it for
  // the name.
  std::string path = dir.File("save.db");
};

TEST_F(SaveStoreTest, EveryTypeRoundTripsThroughTheFile) {
  const std::array<int32_t, 4> ints{0, -1, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()};
  const std::array<float, 5> floats{1.0f, -0.0f, 0.75f, std::numeric_limits<float>::denorm_min(),
                                    std::numeric_limits<float>::max()};
  const std::array<bool, 3> bools{true, false, true};
  const std::array<int64_t, 2> int64s{std::numeric_limits<int64_t>::min(), 20261223};
  std::vector<int32_t> grid(6 * 64);
  // The cells run from -100 to 2581 in steps of 7, all different, so swapped or shifted cells
  // would show. For small i the subtraction wraps in size_t and the cast brings it back to a
  // negative number.
  for (size_t i = 0; i < grid.size(); ++i) grid[i] = static_cast<int32_t>(i * 7 - 100);
  const std::array<float, 6> floatGrid{0.5f, 1.5f, 2.5f, -3.5f, 4.25f, 1e-30f};
  const std::array<bool, 4> boolGrid{false, true, true, false};
  const std::array<int64_t, 2> int64Grid{1, -2};
  {
    SaveStore store(path);
    store.BeginBatch();
    store.SaveInt("int_min", std::numeric_limits<int32_t>::min());
    store.SaveInt("int_max", std::numeric_limits<int32_t>::max());
    store.SaveFloat("float", 0.1f);
    store.SaveFloat("float_negative_zero", -0.0f);
    store.SaveBool("bool_true", true);
    store.SaveBool("bool_false", false);
    store.SaveInt64("int64", std::numeric_limits<int64_t>::max());
    store.SaveArray("ints", std::span<const int32_t>(ints));
    store.SaveArray("floats", std::span<const float>(floats));
    store.SaveArray("bools", std::span<const bool>(bools));
    store.SaveArray("int64s", std::span<const int64_t>(int64s));
    // A zero-length array is still stored under its key: loading it later returns true, while an
    // absent key returns false.
    store.SaveArray("empty", std::span<const int32_t>());
    store.SaveGrid("grid", 6, 64, std::span<const int32_t>(grid));
    store.SaveGrid("float_grid", 2, 3, std::span<const float>(floatGrid));
    store.SaveGrid("bool_grid", 2, 2, std::span<const bool>(boolGrid));
    store.SaveGrid("int64_grid", 1, 2, std::span<const int64_t>(int64Grid));
    ASSERT_TRUE(store.CommitBatch());
    // Seven single values, five arrays and four grids make 16: an array or grid counts once
    // whatever its length, even the empty one.
    EXPECT_EQ(store.valuesWritten(), 16);
  }
  LogCapture log;
  SaveStore store(path);
  EXPECT_EQ(store.LoadInt("int_min", 5), std::numeric_limits<int32_t>::min());
  EXPECT_EQ(store.LoadInt("int_max", 5), std::numeric_limits<int32_t>::max());
  EXPECT_EQ(store.LoadFloat("float", 5.0f), 0.1f);
  const float negativeZero = store.LoadFloat("float_negative_zero", 5.0f);
  // -0.0f == 0.0f holds, so the comparison alone would accept a lost sign; signbit catches that.
  EXPECT_TRUE(negativeZero == 0.0f && std::signbit(negativeZero));
  EXPECT_TRUE(store.LoadBool("bool_true", false));
  EXPECT_FALSE(store.LoadBool("bool_false", true));
  EXPECT_EQ(store.LoadInt64("int64", 5), std::numeric_limits<int64_t>::max());

  std::array<int32_t, 4> intsBack{};
  ASSERT_TRUE(store.LoadArray("ints", std::span<int32_t>(intsBack)));
  EXPECT_EQ(intsBack, ints);
  std::array<float, 5> floatsBack{};
  ASSERT_TRUE(store.LoadArray("floats", std::span<float>(floatsBack)));
  for (size_t i = 0; i < floats.size(); ++i) {
    EXPECT_EQ(std::bit_cast<uint32_t>(floatsBack[i]), std::bit_cast<uint32_t>(floats[i])) << i;
  }
  std::array<bool, 3> boolsBack{};
  ASSERT_TRUE(store.LoadArray("bools", std::span<bool>(boolsBack)));
  EXPECT_EQ(boolsBack, bools);
  std::array<int64_t, 2> int64sBack{};
  ASSERT_TRUE(store.LoadArray("int64s", std::span<int64_t>(int64sBack)));
  EXPECT_EQ(int64sBack, int64s);
  EXPECT_TRUE(store.LoadArray("empty", std::span<int32_t>()));
  std::vector<int32_t> gridBack(6 * 64);
  ASSERT_TRUE(store.LoadGrid("grid", 6, 64, std::span<int32_t>(gridBack)));
  EXPECT_EQ(gridBack, grid);
  std::array<float, 6> floatGridBack{};
  ASSERT_TRUE(store.LoadGrid("float_grid", 2, 3, std::span<float>(floatGridBack)));
  EXPECT_EQ(floatGridBack, floatGrid);
  std::array<bool, 4> boolGridBack{};
  ASSERT_TRUE(store.LoadGrid("bool_grid", 2, 2, std::span<bool>(boolGridBack)));
  EXPECT_EQ(boolGridBack, boolGrid);
  std::array<int64_t, 2> int64GridBack{};
  ASSERT_TRUE(store.LoadGrid("int64_grid", 1, 2, std::span<int64_t>(int64GridBack)));
  EXPECT_EQ(int64GridBack, int64Grid);

  // Absent keys give the fallback quietly.
  EXPECT_EQ(store.LoadInt("absent", 42), 42);
  std::array<int32_t, 2> untouched{7, 8};
  EXPECT_FALSE(store.LoadArray("absent", std::span<int32_t>(untouched)));
  EXPECT_EQ(untouched, (std::array<int32_t, 2>{7, 8}));
  EXPECT_EQ(log.Count(LogLevel::warning), 0);
}

TEST_F(SaveStoreTest, TheFileIsInWalMode) {
  {
    SaveStore store(path);
    store.SaveInt("coins", 1);
  }
  // SQLite records WAL mode in the database file itself, so a separate connection still sees it
  // after the store has closed.
  EXPECT_EQ(QueryText(path, "PRAGMA journal_mode"), "wal");
}

TEST_F(SaveStoreTest, WrongTypeOrSizeLoadsTheFallbackAndNamesTheKey) {
  {
    SaveStore store(path);
    const std::array<int32_t, 5> five{1, 2, 3, 4, 5};
    const std::array<int32_t, 6> six{1, 2, 3, 4, 5, 6};
    store.SaveFloat("coins", 3.5f);
    store.SaveInt("volume_sound", 2);
    store.SaveArray("wrenches", std::span<const int32_t>(five));
    store.SaveArray("unlock_bombs", std::span<const int32_t>(five));
    // Saved as 2 by 3, later read as 3 by 2. Both hold six elements, so only a check of the shape
    // can refuse it.
    store.SaveGrid("cur_lvl_ids", 2, 3, std::span<const int32_t>(six));
    store.SaveInt64("last_day", int64_t{1} << 40);
    store.SaveInt("office_incomes", 1);
  }
  // Values another program wrote with the right type name but a bad payload.
  RunSql(path,
         "INSERT OR REPLACE INTO save_values VALUES('gems', 'int', 1, 1, 'lots');"
         "INSERT OR REPLACE INTO save_values VALUES('stars', 'int', 1, 1, 99999999999);"
         "INSERT OR REPLACE INTO save_values VALUES('daily_tasks', 'int[]', 3, 1, x'0100');"
         "INSERT OR REPLACE INTO save_values VALUES('reward_ret_chest_opened', 'bool', 1, 1, 7);"
         "INSERT OR REPLACE INTO save_values VALUES('cur_skin', 'bool[]', 2, 1, x'0102');");

  // Of the planted rows, stars is above the int32_t maximum of 2147483647, daily_tasks has two
  // bytes where three int32_t need twelve, and cur_skin holds a byte 2, which is no bool.
  LogCapture log;
  SaveStore store(path);
  struct Case {
    const char* key;
    std::function<bool()> loadsFallback;
  };
  // The refused loads share these zeroed buffers, so a zero afterwards shows that nothing was left
  // in them. In cur_skin the first byte is a valid 1, yet two[0] must stay false: a bad payload
  // gives no partial result.
  std::array<int32_t, 6> six{};
  std::array<int32_t, 3> three{};
  std::array<bool, 2> two{};
  const Case cases[] = {
      {"coins", [&] { return store.LoadInt("coins", -7) == -7; }},
      {"volume_sound", [&] { return store.LoadFloat("volume_sound", 0.25f) == 0.25f; }},
      {"wrenches", [&] { return !store.LoadArray("wrenches", std::span<int32_t>(six)) && six[0] == 0; }},
      {"unlock_bombs", [&] { return !store.LoadGrid("unlock_bombs", 5, 1, std::span<int32_t>(six).first(5)); }},
      {"cur_lvl_ids", [&] { return !store.LoadGrid("cur_lvl_ids", 3, 2, std::span<int32_t>(six)) && six[0] == 0; }},
      {"last_day", [&] { return store.LoadInt("last_day", 0) == 0; }},
      {"office_incomes", [&] { return !store.LoadArray("office_incomes", std::span<bool>(two)); }},
      {"gems", [&] { return store.LoadInt("gems", 11) == 11; }},
      {"stars", [&] { return store.LoadInt("stars", 12) == 12; }},
      {"daily_tasks", [&] { return !store.LoadArray("daily_tasks", std::span<int32_t>(three)) && three[0] == 0; }},
      {"reward_ret_chest_opened", [&] { return store.LoadBool("reward_ret_chest_opened", false) == false; }},
      {"cur_skin", [&] { return !store.LoadArray("cur_skin", std::span<bool>(two)) && !two[0] && !two[1]; }},
  };
  for (const Case& c : cases) {
    // The quotes keep the key from matching inside a longer word. A rise of exactly one rules out
    // both a silent fallback and a repeated warning.
    const int before = log.Count(LogLevel::warning, std::string("'") + c.key + "'");
    EXPECT_TRUE(c.loadsFallback()) << c.key;
    EXPECT_EQ(log.Count(LogLevel::warning, std::string("'") + c.key + "'"), before + 1) << c.key;
  }
}

TEST_F(SaveStoreTest, AnUnreadableFileIsMovedAsideAndTheStoreStartsEmpty) {
  std::string validSave;
  {
    SaveStore store(path);
    std::vector<int32_t> big(30 * 256, 1);
    store.SaveGrid("lvls_done", 30, 256, std::span<const int32_t>(big));
    store.SaveInt("coins", 5);
  }
  // Read after the store has closed: SQLite moves the WAL's contents into the main file when the
  // last connection goes, so this one file is the whole save.
  validSave = ReadBytes(path);
  // Above 8192 bytes, the truncated case keeps at least 4096: the SQLite header at the front
  // survives and the loss lies further in.
  ASSERT_GT(validSave.size(), 8192u);

  struct Case {
    const char* name;
    std::function<void(const std::string&)> make;
  };
  const Case cases[] = {
      {"garbage", [](const std::string& p) { WriteBytes(p, std::string(5000, '\x5a')); }},
      {"a few bytes", [](const std::string& p) { WriteBytes(p, "not a save"); }},
      {"truncated", [&](const std::string& p) { WriteBytes(p, validSave.substr(0, validSave.size() / 2)); }},
      {"another program's database",
       [](const std::string& p) { RunSql(p, "CREATE TABLE notes(text TEXT); INSERT INTO notes VALUES('hi');"); }},
      {"the game's id but other tables",
       [](const std::string& p) {
         RunSql(p, "PRAGMA application_id=1413763926; PRAGMA user_version=1; CREATE TABLE t(x);");
       }},
      {"a newer layout",
       [&](const std::string& p) {
         // The tables and values are those of a good save and only the version differs, so reading
         // on regardless would give coins 5 instead of the fallback.
         WriteBytes(p, validSave);
         RunSql(p, "PRAGMA user_version=9");
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir caseDir;
    const std::string casePath = caseDir.File("save.db");
    c.make(casePath);
    const std::string bad = ReadBytes(casePath);

    LogCapture log;
    SaveStore store(casePath);
    EXPECT_EQ(store.LoadInt("coins", -1), -1);
    EXPECT_FALSE(store.inMemory());

    // The bad file is kept byte for byte under a timestamped name, and the warning names both.
    std::string aside;
    for (const std::string& name : FilesIn(caseDir.path())) {
      // rfind with position 0 tests for a prefix. A moved -wal file would share it, so that name
      // is passed over in favour of the database itself.
      if (name.rfind("save.db.corrupt-", 0) == 0 && name.find("-wal") == std::string::npos) aside = name;
    }
    ASSERT_FALSE(aside.empty());
    EXPECT_EQ(aside.size(), std::string("save.db.corrupt-YYYYMMDD-HHMMSS").size());
    EXPECT_EQ(ReadBytes(caseDir.File(aside)), bad);
    // The closing quote matters: the moved file's path also starts with casePath but goes on with
    // .corrupt-, so it does not match.
    EXPECT_EQ(log.Count(LogLevel::warning, "'" + casePath + "'"), 1);
    EXPECT_TRUE(log.Contains("'" + caseDir.File(aside) + "'"));

    // The new file works.
    store.SaveInt("coins", 9);
    EXPECT_EQ(store.LoadInt("coins", -1), 9);
  }
}

TEST_F(SaveStoreTest, ASecondBadFileInTheSameSecondGetsItsOwnName) {
  for (int i = 0; i < 2; ++i) {
    // The first round leaves a new database at path. Overwriting it with another letter gives the
    // second store a bad file to move aside as well.
    WriteBytes(path, std::string(2048, static_cast<char>('a' + i)));
    SaveStore store(path);
    EXPECT_EQ(store.LoadInt("coins", -1), -1);
  }
  int asides = 0;
  for (const std::string& name : FilesIn(dir.path())) asides += name.rfind("save.db.corrupt-", 0) == 0 ? 1 : 0;
  // A reused name would leave one file here, the second bad save having replaced the first.
  EXPECT_EQ(asides, 2);
}

TEST_F(SaveStoreTest, AnUnfinishedBatchLeavesThePreviousSave) {
  {
    SaveStore store(path);
    store.SaveInt("coins", 1);
    store.SaveInt("gems", 1);
  }
  {
    SaveStore store(path);
    store.BeginBatch();
    store.SaveInt("coins", 2);
    store.SaveInt("gems", 2);
    // The store goes before the batch commits, as when the game dies mid-save.
  }
  SaveStore store(path);
  // Both keys are checked because a batch stands or falls as a whole: a 2 beside a 1 would be a
  // half-written save.
  EXPECT_EQ(store.LoadInt("coins", 0), 1);
  EXPECT_EQ(store.LoadInt("gems", 0), 1);
  EXPECT_EQ(store.valuesWritten(), 0);
}

TEST_F(SaveStoreTest, AnEmptyBatchWritesNothing) {
  SaveStore store(path);
  store.SaveInt("coins", 1);
  const auto modified = fs::last_write_time(path);
  // In WAL mode a commit goes to the -wal file first and can leave the main file's time unchanged,
  // so both are watched. A missing -wal counts as size 0.
  const auto walSize = fs::exists(path + "-wal") ? fs::file_size(path + "-wal") : 0;
  store.BeginBatch();
  EXPECT_TRUE(store.CommitBatch());
  EXPECT_EQ(store.valuesWritten(), 1);
  EXPECT_EQ(fs::last_write_time(path), modified);
  EXPECT_EQ(fs::exists(path + "-wal") ? fs::file_size(path + "-wal") : 0, walSize);
}

TEST_F(SaveStoreTest, DeleteFileRemovesTheDatabaseAndItsJournals) {
  SaveStore store(path);
  store.SaveInt("coins", 5);
  ASSERT_TRUE(fs::exists(path));
  ASSERT_TRUE(fs::exists(path + "-wal"));  // open in WAL mode
  store.DeleteFile();
  // Looked at before the store is used again, since later saves may create files anew. An empty
  // folder also rules out a leftover -shm file.
  EXPECT_TRUE(FilesIn(dir.path()).empty());
  EXPECT_EQ(store.LoadInt("coins", -1), -1);
  store.SaveInt("gems", 3);
  EXPECT_EQ(store.LoadInt("gems", -1), 3);
}

TEST_F(SaveStoreTest, AnUnusableFolderKeepsTheRunInMemory) {
  // A regular file in the folder's place blocks the path for every user, whereas removing write
  // permission would not stop root.
  WriteBytes(dir.File("blocker"), "a file where the folder should be");
  LogCapture log;
  SaveStore store(dir.File("blocker/save.db"));
  store.SaveInt("coins", 4);
  EXPECT_EQ(store.LoadInt("coins", 0), 4);
  EXPECT_TRUE(store.inMemory());
  EXPECT_TRUE(log.Contains(dir.File("blocker/save.db")));
}

}  // namespace
}  // namespace td
