// PreferenceStore: the small store of integer preferences ("DataReset", "quality",
// "vibration") in its own SQLite file next to the save, so a save reset leaves it alone.
// Values are read once at open and written back by Flush, all in one transaction.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/storage/SqliteDatabase.h"

namespace td {

class PreferenceStore {
 public:
  /// Opens (or creates) the file at PATH and reads every preference.
  explicit PreferenceStore(std::string path);
  PreferenceStore(const PreferenceStore&) = delete;
  PreferenceStore& operator=(const PreferenceStore&) = delete;

  bool HasKey(std::string_view key) const;
  /// 0 when absent.
  int GetInt(std::string_view key) const;
  /// Kept in memory until Flush.
  void SetInt(std::string_view key, int value);
  /// Writes the preferences set since the last flush to the file; false (logged) when the
  /// write failed or the file is unavailable, in which case they stay pending for the next
  /// flush, which first tries to open the file again.
  bool Flush();

  /// What opening the file found; only FileState::existing means the values were read from it.
  SqliteDatabase::FileState fileState() const { return db_.state(); }

  const std::string& path() const { return path_; }
  /// Preferences set and not yet flushed.
  int pending() const;

 private:
  struct Entry {
    std::string key;
    int value;
    bool dirty;
  };
  const Entry* Find(std::string_view key) const;
  void ReadEntries();

  std::string path_;
  SqliteDatabase db_;
  sqlite3_stmt* upsert_ = nullptr;
  std::vector<Entry> entries_;  ///< a handful: a linear search is the fastest lookup
};

}  // namespace td
