// SqliteDatabase: one SQLite file of the game's stores, opened in WAL mode with
// synchronous=FULL after a check that it is a readable database of the expected layout.
// Only a file SQLite reads and finds damaged is moved aside (kept, never deleted) and a fresh
// one made; a file that cannot be opened now (full disk, permissions, busy, I/O) stays where it
// is while the run goes on in memory, seeded from a read-only copy of it when one can be read.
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

  /// What Open found.
  enum class FileState {
    closed,       ///< not opened yet, or closed
    existing,     ///< a file of the layout was read
    created,      ///< there was no file (or an empty one): a new one was made
    replaced,     ///< the file was damaged: it was moved aside and a new one made
    unavailable,  ///< the file cannot be used now and was left alone: the database is in memory
  };

  SqliteDatabase() = default;
  SqliteDatabase(const SqliteDatabase&) = delete;
  SqliteDatabase& operator=(const SqliteDatabase&) = delete;
  ~SqliteDatabase();

  /// Opens PATH, creating it (and its folder) when absent. A file that SQLite reads and finds
  /// damaged (not a database, a failed integrity check, another application id, layout
  /// version or set of tables) is moved aside with a warning naming both paths. A file that
  /// cannot be opened or read now is left untouched and the database lives in memory for this
  /// run (with a warning), holding what a read-only look at the file could read, if anything.
  void Open(const std::string& path, const Layout& layout);
  /// Tries to open the file again after Open left it unavailable; true when it is now open on
  /// disk (state() says whether it was read or made anew), which drops the in-memory database
  /// and the statements prepared on it. On failure the in-memory database stays as it was.
  bool Reopen();
  /// Finalizes the prepared statements and closes the file (no-op when closed).
  void Close();

  bool isOpen() const { return db_ != nullptr; }
  bool inMemory() const { return state_ == FileState::unavailable; }
  FileState state() const { return state_; }
  /// Unavailable only: the in-memory copy holds all of the file (there was no unfolded
  /// write-ahead log beside it), so writing it back later loses nothing the file had.
  bool holdsWholeFile() const { return wholeCopy_; }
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
  /// Renames PATH with its -wal file to PATH.corrupt-YYYYMMDD-HHMMSS (a counter is added when
  /// that name is taken); returns the new path, or an empty string when renaming failed, in
  /// which case both files are where they were. A -wal is never deleted: it holds the file's
  /// last commits.
  static std::string MoveAside(const std::string& path);

  /// The SQLite VFS the stores open their files through; null is SQLite's default. Tests put a
  /// VFS here that fails like a full disk.
  static void SetVfs(const char* name);

 private:
  enum class Verdict { usable, fresh, damaged, unavailable };
  struct Inspection {
    Verdict verdict = Verdict::usable;
    std::string why;  ///< for damaged and unavailable
  };

  Inspection Inspect(const Layout& layout);
  /// Opens PATH on disk; the SQLite result code.
  int OpenFile(const std::string& path);
  /// KEEP: closing leaves the -wal file where it is (SQLite deletes it otherwise).
  void SetKeepLog(bool keep);
  bool Configure(const Layout& layout, bool fresh);
  /// The file could not be used: a database in memory for this run, holding what a read-only
  /// look at the file could read.
  void OpenInMemory(const Layout& layout);
  /// Opens on disk and checks; false (with the state set) when the file is not usable.
  bool OpenOnDisk(const Layout& layout);

  sqlite3* db_ = nullptr;
  std::string path_;
  Layout layout_{};
  FileState state_ = FileState::closed;
  bool wholeCopy_ = false;
  std::vector<sqlite3_stmt*> statements_;
};

}  // namespace td
