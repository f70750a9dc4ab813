#include "platform/storage/SqliteDatabase.h"

#include <sqlite3.h>

#include <cstdio>
#include <ctime>
#include <filesystem>
#include <system_error>

#include "platform/system/Log.h"

namespace td {
namespace {

// Another process (a second game, a backup tool) may hold the file for a moment.
constexpr int kBusyTimeoutMs = 2000;
constexpr const char* kJournalSuffixes[] = {"-wal", "-shm", "-journal"};
// A forced save of a full game is about a dozen pages. The log is folded back into the file
// every 128 pages and then cut to 512 KiB, so it does not sit at SQLite's default of 4 MiB
// beside a 50 KiB save.
constexpr const char* kWalLimits = "PRAGMA wal_autocheckpoint=128; PRAGMA journal_size_limit=524288;";

const char* g_vfs = nullptr;  // SQLite's default VFS unless a test sets one

std::string Timestamp() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char text[32];
  std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &local);
  return text;
}

}  // namespace

SqliteDatabase::~SqliteDatabase() { Close(); }

void SqliteDatabase::SetVfs(const char* name) { g_vfs = name; }

void SqliteDatabase::Close() {
  for (sqlite3_stmt* statement : statements_) sqlite3_finalize(statement);
  statements_.clear();
  if (db_ != nullptr) {
    sqlite3_close(db_);
    db_ = nullptr;
  }
  state_ = FileState::closed;
  wholeCopy_ = false;
}

void SqliteDatabase::SetKeepLog(bool keep) {
  int value = keep ? 1 : 0;
  sqlite3_file_control(db_, "main", SQLITE_FCNTL_PERSIST_WAL, &value);
}

int SqliteDatabase::OpenFile(const std::string& path) {
  const int result = sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, g_vfs);
  if (result != SQLITE_OK) {
    sqlite3_close(db_);
    db_ = nullptr;
    return result;
  }
  sqlite3_busy_timeout(db_, kBusyTimeoutMs);
  return SQLITE_OK;
}

void SqliteDatabase::Open(const std::string& path, const Layout& layout) {
  Close();
  path_ = path;
  layout_ = layout;
  std::error_code ignored;
  const std::filesystem::path folder = std::filesystem::path(path).parent_path();
  if (!folder.empty()) std::filesystem::create_directories(folder, ignored);
  if (OpenOnDisk(layout)) return;
  if (state_ == FileState::unavailable) OpenInMemory(layout);
}

bool SqliteDatabase::Reopen() {
  if (state_ != FileState::unavailable) return isOpen();
  // The file is opened beside the in-memory database, which stays as it is when it fails.
  SqliteDatabase disk;
  disk.path_ = path_;
  disk.layout_ = layout_;
  if (!disk.OpenOnDisk(layout_)) return false;
  Close();
  std::swap(db_, disk.db_);
  state_ = disk.state_;
  return true;
}

bool SqliteDatabase::OpenOnDisk(const Layout& layout) {
  const int opened = OpenFile(path_);
  if (opened != SQLITE_OK) {
    Log::Warning("%s: cannot open '%s': %s", layout.what, path_.c_str(), sqlite3_errstr(opened));
    state_ = FileState::unavailable;
    return false;
  }
  // Closing the last connection deletes the write-ahead log, even one that does not belong to
  // a file SQLite could read: it must outlive a file that is moved aside or left alone.
  SetKeepLog(true);
  Inspection inspection = Inspect(layout);
  if (inspection.verdict == Verdict::usable || inspection.verdict == Verdict::fresh) SetKeepLog(false);
  if (inspection.verdict == Verdict::damaged) {
    Close();
    const std::string aside = MoveAside(path_);
    if (aside.empty()) {
      Log::Warning("%s: '%s' is not a readable %s file (%s) and could not be moved aside; it is left as it is",
                   layout.what, path_.c_str(), layout.what, inspection.why.c_str());
      state_ = FileState::unavailable;
      return false;
    }
    Log::Warning("%s: '%s' is not a readable %s file (%s); moved it to '%s' and starting from defaults", layout.what,
                 path_.c_str(), layout.what, inspection.why.c_str(), aside.c_str());
    const int reopened = OpenFile(path_);
    if (reopened != SQLITE_OK) {
      Log::Warning("%s: cannot make a new '%s': %s", layout.what, path_.c_str(), sqlite3_errstr(reopened));
      state_ = FileState::unavailable;
      return false;
    }
    inspection.verdict = Verdict::fresh;
    state_ = FileState::replaced;
  } else if (inspection.verdict == Verdict::unavailable) {
    Close();
    Log::Warning("%s: cannot read '%s' (%s); the file is left as it is", layout.what, path_.c_str(),
                 inspection.why.c_str());
    state_ = FileState::unavailable;
    return false;
  } else {
    state_ = inspection.verdict == Verdict::fresh ? FileState::created : FileState::existing;
  }
  if (Configure(layout, inspection.verdict == Verdict::fresh)) return true;
  // Switching to WAL or writing the tables failed: the disk, not the file, is at fault.
  Close();
  state_ = FileState::unavailable;
  return false;
}

void SqliteDatabase::OpenInMemory(const Layout& layout) {
  const std::string path = path_;
  Close();
  path_ = path;
  layout_ = layout;
  if (sqlite3_open(":memory:", &db_) != SQLITE_OK || !Configure(layout, true)) {
    Close();
    return;
  }
  state_ = FileState::unavailable;
  // A read-only look at the file without locks or journals, which works where a normal open
  // cannot make its -shm (a full disk): the run then plays from the player's own progress.
  // It cannot see commits still in an unfolded -wal, so such a copy is marked partial.
  sqlite3* snapshot = nullptr;
  std::string uri = "file:" + path + "?mode=ro&immutable=1";
  bool copied = false;
  std::error_code error;
  if (std::filesystem::is_regular_file(path, error) &&
      sqlite3_open_v2(uri.c_str(), &snapshot, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, g_vfs) == SQLITE_OK) {
    sqlite3* disk = db_;
    std::swap(db_, snapshot);
    const Inspection inspection = Inspect(layout);
    std::swap(db_, snapshot);
    if (inspection.verdict == Verdict::usable) {
      sqlite3_backup* backup = sqlite3_backup_init(disk, "main", snapshot, "main");
      copied = backup != nullptr && sqlite3_backup_step(backup, -1) == SQLITE_DONE;
      if (backup != nullptr) sqlite3_backup_finish(backup);
    }
  }
  sqlite3_close(snapshot);
  const bool walPending = std::filesystem::exists(path + "-wal", error) &&
                          std::filesystem::is_regular_file(path + "-wal", error) &&
                          std::filesystem::file_size(path + "-wal", error) > 0;
  wholeCopy_ = copied && !walPending;
  if (copied) {
    Log::Warning("%s: playing from a read-only copy of '%s'%s; progress is not saved until the file can be written",
                 layout.what, path.c_str(), walPending ? " (without its last, unfolded commits)" : "");
  } else {
    Log::Warning("%s: '%s' cannot be used; progress is kept in memory only and not saved until the problem is fixed",
                 layout.what, path.c_str());
  }
}

SqliteDatabase::Inspection SqliteDatabase::Inspect(const Layout& layout) {
  // Every check reads the file, so garbage or truncation shows here rather than mid-game. What
  // SQLite reports as damage is the file's fault; any other error (I/O, a full disk, a lock,
  // permissions) is the machine's, and the file must not be touched for it.
  auto failure = [&](int code) {
    Inspection result;
    const int primary = code & 0xff;
    result.verdict = primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT ? Verdict::damaged : Verdict::unavailable;
    result.why = sqlite3_errmsg(db_);
    return result;
  };
  auto damaged = [](std::string why) { return Inspection{Verdict::damaged, std::move(why)}; };
  sqlite3_stmt* statement = nullptr;
  int code = SQLITE_OK;
  auto pragmaInt = [&](const char* sql, int64_t& out) -> bool {
    code = sqlite3_prepare_v2(db_, sql, -1, &statement, nullptr);
    if (code != SQLITE_OK) return false;
    code = sqlite3_step(statement);
    if (code == SQLITE_ROW) out = sqlite3_column_int64(statement, 0);
    sqlite3_finalize(statement);
    return code == SQLITE_ROW;
  };

  int64_t applicationId = 0;
  if (!pragmaInt("PRAGMA application_id", applicationId)) return failure(code);
  int64_t tables = 0;
  if (!pragmaInt("SELECT count(*) FROM sqlite_schema", tables)) return failure(code);
  if (tables == 0 && applicationId == 0) return Inspection{Verdict::fresh, ""};
  if (applicationId != layout.applicationId) {
    return damaged("application id " + std::to_string(applicationId) + ", not the game's");
  }
  int64_t version = 0;
  if (!pragmaInt("PRAGMA user_version", version)) return failure(code);
  if (version != layout.version) {
    return damaged("layout version " + std::to_string(version) + ", expected " + std::to_string(layout.version));
  }

  code = sqlite3_prepare_v2(db_, "PRAGMA quick_check", -1, &statement, nullptr);
  if (code != SQLITE_OK) return failure(code);
  std::string verdict;
  code = sqlite3_step(statement);
  if (code == SQLITE_ROW) {
    const unsigned char* text = sqlite3_column_text(statement, 0);
    verdict = text != nullptr ? reinterpret_cast<const char*>(text) : "";
  }
  sqlite3_finalize(statement);
  if (code != SQLITE_ROW) return failure(code);
  if (verdict != "ok") return damaged("integrity check: " + verdict);

  code = sqlite3_prepare_v2(db_, layout.probeSql, -1, &statement, nullptr);
  if (code != SQLITE_OK) {
    if ((code & 0xff) != SQLITE_ERROR) return failure(code);
    return damaged(std::string("wrong tables: ") + sqlite3_errmsg(db_));
  }
  sqlite3_finalize(statement);
  return Inspection{};
}

bool SqliteDatabase::Configure(const Layout& layout, bool fresh) {
  // WAL with synchronous=FULL: a commit is on disk when it returns, and a crash mid-save
  // leaves the previous commit whole. Saves come at level ends and on quit, so the fsync
  // per save costs little. (In memory the journal mode stays "memory", which is fine.)
  if (!Exec("PRAGMA journal_mode=WAL") || !Exec("PRAGMA synchronous=FULL") || !Exec(kWalLimits)) return false;
  if (!fresh) return true;
  char pragmas[128];
  std::snprintf(pragmas, sizeof pragmas, "PRAGMA application_id=%d; PRAGMA user_version=%d;", layout.applicationId,
                layout.version);
  if (!Exec("BEGIN IMMEDIATE")) return false;
  if (Exec(layout.createSql) && Exec(pragmas) && Exec("COMMIT")) return true;
  Exec("ROLLBACK");
  return false;
}

bool SqliteDatabase::Exec(const char* sql) {
  if (db_ == nullptr) return false;
  char* error = nullptr;
  if (sqlite3_exec(db_, sql, nullptr, nullptr, &error) == SQLITE_OK) return true;
  Log::Warning("storage: '%s': %s failed: %s", path_.c_str(), sql, error != nullptr ? error : "unknown error");
  sqlite3_free(error);
  return false;
}

sqlite3_stmt* SqliteDatabase::Prepare(const char* sql) {
  if (db_ == nullptr) return nullptr;
  sqlite3_stmt* statement = nullptr;
  if (sqlite3_prepare_v3(db_, sql, -1, SQLITE_PREPARE_PERSISTENT, &statement, nullptr) != SQLITE_OK) {
    Warn("preparing a statement");
    return nullptr;
  }
  statements_.push_back(statement);
  return statement;
}

void SqliteDatabase::Warn(const char* what) const {
  Log::Warning("storage: '%s': %s failed: %s", path_.c_str(), what, db_ != nullptr ? sqlite3_errmsg(db_) : "not open");
}

bool SqliteDatabase::RemoveFiles(const std::string& path) {
  std::error_code error;
  bool removed = true;
  std::filesystem::remove(path, error);
  if (error) {
    Log::Warning("storage: cannot delete '%s': %s", path.c_str(), error.message().c_str());
    removed = false;
  }
  for (const char* suffix : kJournalSuffixes) {
    const std::string journal = path + suffix;
    std::filesystem::remove(journal, error);
    if (error) {
      Log::Warning("storage: cannot delete '%s': %s", journal.c_str(), error.message().c_str());
      removed = false;
    }
  }
  return removed;
}

std::string SqliteDatabase::MoveAside(const std::string& path) {
  namespace fs = std::filesystem;
  const std::string base = path + ".corrupt-" + Timestamp();
  std::string target = base;
  std::error_code error;
  for (int counter = 2; fs::exists(target, error) || fs::exists(target + "-wal", error); ++counter) {
    target = base + "-" + std::to_string(counter);
  }
  // The journals belong to the file and go first: left behind, a new file would replay them;
  // deleted, the moved file would lose its last commits. So when any rename fails, every file
  // goes back to where it was.
  const char* journals[] = {"-wal", "-journal"};
  bool moved[2] = {false, false};
  auto undo = [&] {
    std::error_code back;
    for (int i = 0; i < 2; ++i) {
      if (moved[i]) fs::rename(target + journals[i], path + journals[i], back);
    }
  };
  for (int i = 0; i < 2; ++i) {
    if (!fs::exists(path + journals[i], error)) continue;
    fs::rename(path + journals[i], target + journals[i], error);
    if (error) {
      Log::Warning("storage: cannot rename '%s%s' to '%s%s': %s", path.c_str(), journals[i], target.c_str(),
                   journals[i], error.message().c_str());
      undo();
      return "";
    }
    moved[i] = true;
  }
  fs::rename(path, target, error);
  if (error) {
    Log::Warning("storage: cannot rename '%s' to '%s': %s", path.c_str(), target.c_str(), error.message().c_str());
    undo();
    return "";
  }
  // The shared-memory index is only ever rebuilt from the log.
  fs::remove(path + "-shm", error);
  return target;
}

}  // namespace td
