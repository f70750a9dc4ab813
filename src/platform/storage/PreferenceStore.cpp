/*
 * Keeps integer preferences in a vector that is filled once from SQLite and then serves the
 * lookups. SetInt changes memory only and marks the entry dirty, and Flush writes the dirty
 * entries in one transaction. When the database lives in memory, Flush must first get the file
 * open on disk.
 */
#include "platform/storage/PreferenceStore.h"

#include <sqlite3.h>

#include <limits>

#include "platform/system/Log.h"

namespace td {
namespace {

constexpr int32_t kApplicationId = 0x54445046;  // "TDPF"
constexpr int32_t kLayoutVersion = 1;

constexpr SqliteDatabase::Layout kLayout{
    "preference",
    kApplicationId,
    kLayoutVersion,
    "CREATE TABLE preferences(key TEXT PRIMARY KEY NOT NULL, value INTEGER NOT NULL)",
    "SELECT key, value FROM preferences LIMIT 0",
};

}  // namespace

PreferenceStore::PreferenceStore(std::string path) : path_(std::move(path)) {
  db_.Open(path_, kLayout);
  if (!db_.isOpen()) return;
  upsert_ = db_.Prepare("INSERT OR REPLACE INTO preferences(key, value) VALUES(?1, ?2)");
  ReadEntries();
}

void PreferenceStore::ReadEntries() {
  sqlite3_stmt* select = nullptr;
  if (sqlite3_prepare_v2(db_.handle(), "SELECT key, value FROM preferences", -1, &select, nullptr) != SQLITE_OK) {
    db_.Warn("reading the preferences");
    return;
  }
  int step;
  while ((step = sqlite3_step(select)) == SQLITE_ROW) {
    const unsigned char* key = sqlite3_column_text(select, 0);
    if (key == nullptr) continue;
    const char* name = reinterpret_cast<const char*>(key);
    const int64_t value = sqlite3_column_int64(select, 1);
    // SQLite columns can hold other types than declared, and 3000000000 fits int64_t but not int.
    // The row stays in the file until a SetInt on its key is flushed.
    if (sqlite3_column_type(select, 1) != SQLITE_INTEGER || value < std::numeric_limits<int>::min() ||
        value > std::numeric_limits<int>::max()) {
      Log::Warning("preferences: '%s' in '%s' is not an integer; treated as absent", name, path_.c_str());
      continue;
    }
    entries_.push_back(Entry{name, static_cast<int>(value), false});
  }
  if (step != SQLITE_DONE) db_.Warn("reading the preferences");
  sqlite3_finalize(select);
}

const PreferenceStore::Entry* PreferenceStore::Find(std::string_view key) const {
  for (const Entry& entry : entries_) {
    if (entry.key == key) return &entry;
  }
  return nullptr;
}

bool PreferenceStore::HasKey(std::string_view key) const { return Find(key) != nullptr; }

int PreferenceStore::GetInt(std::string_view key) const {
  const Entry* entry = Find(key);
  return entry != nullptr ? entry->value : 0;
}

void PreferenceStore::SetInt(std::string_view key, int value) {
  for (Entry& entry : entries_) {
    if (entry.key != key) continue;
    // Setting 5 over 5 stays clean, but 5 to 6 and back to 5 stays dirty, because an earlier
    // change is not forgotten before a flush.
    entry.dirty = entry.dirty || entry.value != value;
    entry.value = value;
    return;
  }
  entries_.push_back(Entry{std::string(key), value, true});
}

int PreferenceStore::pending() const {
  int count = 0;
  for (const Entry& entry : entries_) count += entry.dirty ? 1 : 0;
  return count;
}

bool PreferenceStore::Flush() {
  if (pending() == 0) return true;
  if (db_.inMemory()) {
    // The file could not be used at start; what was set since waits for it to come back.
    // Settings it holds that this run never changed stay as they are there.
    if (!db_.Reopen()) return false;
    // Reopen finalized the statements of the in-memory connection, so the old pointer is dead and
    // needs replacing.
    upsert_ = db_.Prepare("INSERT OR REPLACE INTO preferences(key, value) VALUES(?1, ?2)");
    Log::Warning("preferences: '%s' can be written again", path_.c_str());
  }
  if (upsert_ == nullptr || !db_.Exec("BEGIN IMMEDIATE")) return false;
  bool written = true;
  for (const Entry& entry : entries_) {
    if (!entry.dirty) continue;
    sqlite3_bind_text(upsert_, 1, entry.key.c_str(), -1, SQLITE_STATIC);
    sqlite3_bind_int(upsert_, 2, entry.value);
    const int step = sqlite3_step(upsert_);
    sqlite3_reset(upsert_);
    if (step != SQLITE_DONE) {
      db_.Warn("writing a preference");
      written = false;
      break;
    }
  }
  // The flags are cleared only after the commit, so a failure at any entry leaves the whole set
  // pending.
  if (written && db_.Exec("COMMIT")) {
    for (Entry& entry : entries_) entry.dirty = false;
    return true;
  }
  // SQLite ends the transaction itself on some errors; autocommit is 0 only while one is still
  // open to roll back.
  if (sqlite3_get_autocommit(db_.handle()) == 0) db_.Exec("ROLLBACK");
  return false;
}

}  // namespace td
