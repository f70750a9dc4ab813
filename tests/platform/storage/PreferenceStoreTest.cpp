// The preference store: values persist only through Flush, absent keys read 0, and a bad
// file is moved aside like a bad save.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/storage/PreferenceStore.h"
#include "platform/storage/SaveStore.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"

namespace td {
namespace {

// The inner block destroys the first store before the file is opened again, so the second store
// can only see what reached the disk. The missing vibration key also shows that destruction does
// not flush.
TEST(PreferenceStoreTest, ValuesPersistThroughFlushOnly) {
  TempDir dir;
  const std::string path = dir.File("prefs.db");
  {
    PreferenceStore prefs(path);
    // GetInt returns 0 for an absent key, so HasKey is what tells absent from a stored 0.
    EXPECT_FALSE(prefs.HasKey("quality"));
    EXPECT_EQ(prefs.GetInt("quality"), 0);
    prefs.SetInt("DataReset", 3);
    prefs.SetInt("quality", -2);
    EXPECT_TRUE(prefs.HasKey("quality"));
    EXPECT_EQ(prefs.pending(), 2);
    ASSERT_TRUE(prefs.Flush());
    EXPECT_EQ(prefs.pending(), 0);
    prefs.SetInt("vibration", 1);  // never flushed
    prefs.SetInt("quality", -2);   // unchanged: nothing to write
    // Only vibration counts, because setting quality to the value it already has adds no pending
    // write.
    EXPECT_EQ(prefs.pending(), 1);
  }
  PreferenceStore prefs(path);
  EXPECT_EQ(prefs.GetInt("DataReset"), 3);
  EXPECT_EQ(prefs.GetInt("quality"), -2);
  EXPECT_FALSE(prefs.HasKey("vibration"));
}

TEST(PreferenceStoreTest, SurvivesDeletingTheSave) {
  TempDir dir;
  {
    PreferenceStore prefs(dir.File("prefs.db"));
    prefs.SetInt("quality", 2);
    ASSERT_TRUE(prefs.Flush());
    SaveStore save(dir.File("save.db"));
    save.SaveInt("coins", 1);
    // Both stores are open in the same directory here; deleting the save must leave the preference
    // file alone.
    save.DeleteFile();
  }
  PreferenceStore prefs(dir.File("prefs.db"));
  EXPECT_EQ(prefs.GetInt("quality"), 2);
}

TEST(PreferenceStoreTest, AGarbageFileIsMovedAside) {
  TempDir dir;
  const std::string path = dir.File("prefs.db");
  {
    // The stream closes at the end of this block, so the bytes are on disk before the store opens
    // the path.
    std::ofstream out(path, std::ios::binary);
    out << std::string(3000, '\x01');
  }
  // Must exist before the store does, to catch the warning about the moved file.
  LogCapture log;
  PreferenceStore prefs(path);
  EXPECT_EQ(prefs.GetInt("DataReset"), 0);
  EXPECT_EQ(log.Count(LogLevel::warning, "'" + path + "'"), 1);
  EXPECT_TRUE(log.Contains("'" + path + ".corrupt-"));
  prefs.SetInt("DataReset", 3);
  // After the move the same path is usable again for a fresh file.
  EXPECT_TRUE(prefs.Flush());
}

}  // namespace
}  // namespace td
