// The player's progress against the files around it: a preference file that is lost or
// damaged never costs the save; a save file the disk cannot take now (full, I/O errors) stays
// where it is while the game plays on and is written once it can be without losing anything;
// saved values outside their ranges come back inside them, with a warning naming the key.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>

#include "core/GameData.h"
#include "core/GameSceneFixture.h"
#include "support/FileBytes.h"
#include "support/FullDiskVfs.h"
#include "support/LogCapture.h"
#include "support/SqlFile.h"

namespace td {
namespace {

namespace fs = std::filesystem;

bool AnyCorruptFile(const std::string& dir) {
  for (const auto& entry : fs::directory_iterator(dir)) {
    if (entry.path().filename().string().find("corrupt") != std::string::npos) return true;
  }
  return false;
}

// A save of a player some way in: coins, a level won, the marker of a current installation.
void MakeProgress(const StorageFolder& folder, int coins = 900) {
  SaveStore save(folder.SavePath());
  save.SaveInt("coins", coins);
  save.SaveInt("cur_lvl_number", 12);
  PreferenceStore prefs(folder.PreferencePath());
  prefs.SetInt("DataReset", 3);
  prefs.SetInt("quality", 2);
  ASSERT_TRUE(prefs.Flush());
}

TEST(ProgressFilesTest, APreferenceFileLostOrDamagedNeverCostsTheSave) {
  const struct {
    const char* name;
    std::function<void(const std::string&)> spoil;
    bool markerWritten;  ///< the new marker reaches a preference file on disk
  } cases[] = {
      {"deleted", [](const std::string& p) { fs::remove(p); }, true},
      {"empty", [](const std::string& p) { WriteBytes(p, ""); }, true},
      {"garbage", [](const std::string& p) { WriteBytes(p, std::string(3000, '\x17')); }, true},
      {"another layout",
       [](const std::string& p) {
         fs::remove(p);
         RunSql(p, "CREATE TABLE settings(name TEXT, value INTEGER); INSERT INTO settings VALUES('DataReset', 3);");
       },
       true},
      {"a directory",
       [](const std::string& p) {
         fs::remove(p);
         fs::create_directory(p);
       },
       false},
      {"unreadable", [](const std::string& p) { chmod(p.c_str(), 0); }, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    if (std::string(c.name) == "unreadable" && geteuid() == 0) continue;  // root reads any file
    StorageFolder folder;
    MakeProgress(folder);
    const std::string save = ReadBytes(folder.SavePath());
    c.spoil(folder.PreferencePath());
    {
      CoreGame game;
      EXPECT_EQ(game.data->coins, 900);
      EXPECT_EQ(game.data->cur_lvl_number, 12);
      game.data->coins = 950;
      game.data->Save(false);
    }
    CoreGame again;  // and on every launch after
    EXPECT_EQ(again.data->coins, 950);
    if (c.markerWritten) {
      EXPECT_EQ(PreferenceStore(folder.PreferencePath()).GetInt("DataReset"), 3);
    }
    chmod(folder.PreferencePath().c_str(), 0600);
  }
}

TEST(ProgressFilesTest, AFullDiskAtLaunchKeepsTheSaveInPlaceAndPlaysOn) {
  StorageFolder folder;
  MakeProgress(folder);
  const std::string save = ReadBytes(folder.SavePath());
  {
    test::FullDiskVfs disk;
    LogCapture log;
    CoreGame game;
    // Played from a read-only look at the file: the player's own progress.
    EXPECT_EQ(game.data->coins, 900);
    EXPECT_EQ(game.data->cur_lvl_number, 12);
    EXPECT_FALSE(game.data->savesToDisk());
    EXPECT_TRUE(log.Contains("not saved until"));
    game.data->coins = 975;
    EXPECT_FALSE(game.data->Save(false));  // never reported as saved
    EXPECT_EQ(ReadBytes(folder.SavePath()), save);
    EXPECT_FALSE(AnyCorruptFile(folder.dir.path()));

    disk.Free();  // space again: the next save point writes the whole run
    EXPECT_TRUE(game.data->Save(false));
    EXPECT_TRUE(game.data->savesToDisk());
  }
  CoreGame next;
  EXPECT_EQ(next.data->coins, 975);
  EXPECT_EQ(next.data->cur_lvl_number, 12);
  EXPECT_EQ(next.data->preferences().GetInt("quality"), 2);
}

TEST(ProgressFilesTest, ASaveTheRunCouldNotReadWholeIsNeverWrittenOver) {
  // A save whose last commits are still in its write-ahead log (the game died before folding
  // it in), on a disk that is full at the next launch.
  StorageFolder folder;
  MakeProgress(folder);
  TempDir copy;
  {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(folder.SavePath().c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db, "PRAGMA wal_autocheckpoint=0; UPDATE save_values SET value=1234 WHERE key='coins'",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    fs::copy_file(folder.SavePath(), copy.File("save.db"));
    fs::copy_file(folder.SavePath() + "-wal", copy.File("save.db-wal"));
    fs::copy_file(folder.PreferencePath(), copy.File("prefs.db"));
    sqlite3_close(db);
  }
  GameData::SetStorageDirectory(copy.path());
  const std::string wal = ReadBytes(copy.File("save.db-wal"));
  ASSERT_FALSE(wal.empty());
  {
    test::FullDiskVfs disk;
    CoreGame game;
    EXPECT_EQ(game.data->coins, 900);  // the file without its last commit
    disk.Free();
    game.data->coins = 901;
    EXPECT_FALSE(game.data->Save(true));
    EXPECT_EQ(ReadBytes(copy.File("save.db-wal")), wal);
  }
  CoreGame next;  // a normal launch reads it all
  EXPECT_EQ(next.data->coins, 1234);
  GameData::SetStorageDirectory(folder.dir.path());
}

TEST(ProgressFilesTest, ADamagedSaveIsMovedAsideWithItsLogAndAMarkerOfTwoStillResetsOnce) {
  StorageFolder folder;
  MakeProgress(folder);
  WriteBytes(folder.SavePath(), std::string(4096, 'x'));
  WriteBytes(folder.SavePath() + "-wal", "the log of the damaged file");
  {
    CoreGame game;
    EXPECT_EQ(game.data->coins, 0);
  }
  int asides = 0, logs = 0;
  for (const auto& entry : fs::directory_iterator(folder.dir.path())) {
    const std::string name = entry.path().filename().string();
    if (name.find(".corrupt-") == std::string::npos) continue;
    if (!name.ends_with("-wal")) {
      ++asides;
      continue;
    }
    ++logs;
    EXPECT_EQ(ReadBytes(entry.path().string()), "the log of the damaged file");
  }
  EXPECT_EQ(asides, 1);
  EXPECT_EQ(logs, 1);

  StorageFolder old;
  MakeProgress(old);
  {
    PreferenceStore prefs(old.PreferencePath());
    prefs.SetInt("DataReset", 2);
    ASSERT_TRUE(prefs.Flush());
  }
  {
    CoreGame game;
    EXPECT_EQ(game.data->coins, 0);
    game.data->coins = 5;
    game.data->Save(false);
  }
  CoreGame game;
  EXPECT_EQ(game.data->coins, 5);
}

TEST(ProgressFilesTest, SavedValuesOutsideTheirRangesComeBackInsideWithAWarningAKey) {
  StorageFolder folder;
  MakeProgress(folder);
  {
    SaveStore save(folder.SavePath());
    save.SaveInt("coins", -40);
    save.SaveInt("difficulty", 999);
    save.SaveInt("cur_lvl_number", std::numeric_limits<int>::max());
    save.SaveInt("cur_country", 31);
    save.SaveFloat("volume_sound", std::nanf(""));
    save.SaveFloat("volume_music", std::numeric_limits<float>::infinity());
    save.SaveFloat("control_sensetivity", 40.0f);
    save.SaveInt64("last_day", 20261399);
    const int32_t upgrades[5] = {-1, 100, 5, 99, 0};
    save.SaveArray("upgrade_bombs", std::span<const int32_t>(upgrades));
    std::vector<int32_t> ids(30 * 3, -1);
    ids[0] = 5000;
    ids[1] = -7;
    save.SaveGrid("cur_lvl_ids", 30, 3, std::span<const int32_t>(ids));
  }
  LogCapture log;
  {
    CoreGame game;
    GameData& data = *game.data;
    EXPECT_EQ(data.coins, 0);
    EXPECT_EQ(data.difficulty, 9);
    EXPECT_EQ(data.cur_lvl_number, GameData::kCountLimit);
    EXPECT_EQ(data.cur_country, 29);
    EXPECT_EQ(data.volume_sound, 1.0f);
    EXPECT_EQ(data.volume_music, 0.75f);
    EXPECT_EQ(data.control_sensetivity, 4.0f);
    EXPECT_EQ(data.last_day, 0);
    EXPECT_EQ(data.upgrade_bombs, (std::vector<ProtectedInt>{0, 99, 5, 99, 0}));
    EXPECT_EQ(data.cur_lvl_ids(0, 0), GameData::levelCountPerCountry - 1);
    EXPECT_EQ(data.cur_lvl_ids(0, 1), -1);
    for (const char* key :
         {"'coins'", "'difficulty'", "'cur_lvl_number'", "'cur_country'", "'volume_sound'", "'volume_music'",
          "'control_sensetivity'", "'last_day'", "'upgrade_bombs'", "'cur_lvl_ids'"}) {
      EXPECT_EQ(log.Count(LogLevel::warning, key), 1) << key;
    }
    EXPECT_EQ(log.Count(LogLevel::warning, "'gems'"), 0);
    data.Save(false);  // what was brought into range is written back
  }
  const int warnings = log.Count(LogLevel::warning, "out of range");
  CoreGame again;
  EXPECT_EQ(again.data->difficulty, 9);
  EXPECT_EQ(log.Count(LogLevel::warning, "out of range"), warnings);
}

}  // namespace
}  // namespace td

namespace td {
namespace {

TEST(SavedValueArithmetic, StopsAtTheLimitsInsteadOfOverflowing) {
  constexpr int kMax = std::numeric_limits<int>::max();
  constexpr int kMin = std::numeric_limits<int>::min();
  const struct {
    int start, delta, sum, difference;
  } cases[] = {{kMax, 1, kMax, kMax - 1}, {kMin, -1, kMin, kMin + 1}, {kMin, 1, kMin + 1, kMin}, {5, 3, 8, 2}};
  for (const auto& c : cases) {
    SavedValue<int> sum(c.start), difference(c.start);
    sum += c.delta;
    difference -= c.delta;
    EXPECT_EQ(sum.Get(), c.sum) << c.start << " + " << c.delta;
    EXPECT_EQ(difference.Get(), c.difference) << c.start << " - " << c.delta;
  }
  SavedValue<int> count(kMax);
  ++count;
  EXPECT_EQ(count.Get(), kMax);
}

}  // namespace
}  // namespace td
