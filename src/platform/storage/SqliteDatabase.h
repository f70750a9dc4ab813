// SqliteDatabase: one SQLite file of the game's stores, opened in WAL mode with
// synchronous=FULL after a check that it is a readable database of the expected layout.
// A file that fails the check is moved aside (kept, never deleted) and a fresh one made.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace td {

class SqliteDatabase {
 public:
  /// What a store expects of its file.
  struct Layout {
    const char* what;       ///< "save", "preference": named in warnings
    int32_t applicationId;  ///< PRAGMA application_id marking the game's files
    int32_t version;        ///< PRAGMA user_version of this layout
    const char* createSql;  ///< makes the tables in a new file
    const char* probeSql;   ///< prepares only against the expected tables and columns
  };

  SqliteDatabase() = default;
  SqliteDatabase(const SqliteDatabase&) = delete;
  SqliteDatabase& operator=(const SqliteDatabase&) = delete;
  ~SqliteDatabase();

  /// Opens PATH, creating it (and its folder) when absent. A file that is not a readable
  /// database of LAYOUT is moved aside with a warning naming both paths. When no file can be
  /// used at all the database lives in memory for this run (with a warning): the game goes on.
  void Open(const std::string& path, const Layout& layout);
  /// Finalizes the prepared statements and closes the file (no-op when closed).
  void Close();

  bool isOpen() const { return db_ != nullptr; }
  bool inMemory() const { return inMemory_; }
  const std::string& path() const { return path_; }
  sqlite3* handle() const { return db_; }

  /// Runs SQL that returns no rows. A failure is logged with the path; returns false.
  bool Exec(const char* sql);
  /// A statement owned by this database until Close; nullptr (logged) when SQL does not prepare.
  sqlite3_stmt* Prepare(const char* sql);
  /// Logs the last error of the connection with the path and WHAT was being done.
  void Warn(const char* what) const;

  /// Removes PATH and its journal files (-wal, -shm, -journal). Absent files are fine.
  static bool RemoveFiles(const std::string& path);
  /// Renames PATH (with its -wal file) to PATH.corrupt-YYYYMMDD-HHMMSS (a counter is added
  /// when that name is taken); returns the new path, or an empty string when renaming failed.
  static std::string MoveAside(const std::string& path);

 private:
  /// Empty when the open file is usable; else why not. Sets FRESH when it holds no tables yet.
  std::string Inspect(const Layout& layout, bool& fresh);
  bool OpenFile(const std::string& path);
  bool Configure(const Layout& layout, bool fresh);

  sqlite3* db_ = nullptr;
  std::string path_;
  bool inMemory_ = false;
  std::vector<sqlite3_stmt*> statements_;
};

}  // namespace td
