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

void SqliteDatabase::Close() {
  for (sqlite3_stmt* statement : statements_) sqlite3_finalize(statement);
  statements_.clear();
  if (db_ != nullptr) {
    sqlite3_close(db_);
    db_ = nullptr;
  }
  inMemory_ = false;
}

bool SqliteDatabase::OpenFile(const std::string& path) {
  const int result = sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
  if (result != SQLITE_OK) {
    Log::Warning("storage: cannot open '%s': %s", path.c_str(),
                 db_ != nullptr ? sqlite3_errmsg(db_) : sqlite3_errstr(result));
    sqlite3_close(db_);
    db_ = nullptr;
    return false;
  }
  sqlite3_busy_timeout(db_, kBusyTimeoutMs);
  return true;
}

void SqliteDatabase::Open(const std::string& path, const Layout& layout) {
  Close();
  path_ = path;
  std::error_code ignored;
  const std::filesystem::path folder = std::filesystem::path(path).parent_path();
  if (!folder.empty()) std::filesystem::create_directories(folder, ignored);

  bool fresh = false;
  if (OpenFile(path)) {
    const std::string problem = Inspect(layout, fresh);
    if (!problem.empty()) {
      Close();
      const std::string aside = MoveAside(path);
      if (aside.empty()) {
        Log::Warning(
            "%s: '%s' is not a readable %s file (%s) and could not be moved aside; "
            "this run starts from defaults and keeps nothing",
            layout.what, path.c_str(), layout.what, problem.c_str());
      } else {
        Log::Warning("%s: '%s' is not a readable %s file (%s); moved it to '%s' and starting from defaults",
                     layout.what, path.c_str(), layout.what, problem.c_str(), aside.c_str());
        if (OpenFile(path)) fresh = true;
      }
    }
  }
  if (db_ != nullptr && Configure(layout, fresh)) return;

  // Nothing on disk is usable (unwritable folder, a file that cannot be renamed): the game
  // still runs, on a database that lives for this run only.
  Close();
  Log::Warning("%s: '%s' cannot be used; progress of this run is kept in memory only", layout.what, path.c_str());
  if (sqlite3_open(":memory:", &db_) == SQLITE_OK && Configure(layout, true)) {
    inMemory_ = true;
    return;
  }
  Close();
}

std::string SqliteDatabase::Inspect(const Layout& layout, bool& fresh) {
  fresh = false;
  // Every check reads the file, so garbage or truncation shows here rather than mid-game.
  sqlite3_stmt* statement = nullptr;
  auto pragmaInt = [&](const char* sql, int64_t& out) -> std::string {
    if (sqlite3_prepare_v2(db_, sql, -1, &statement, nullptr) != SQLITE_OK) return sqlite3_errmsg(db_);
    const int step = sqlite3_step(statement);
    std::string error = step == SQLITE_ROW ? "" : sqlite3_errmsg(db_);
    if (step == SQLITE_ROW) out = sqlite3_column_int64(statement, 0);
    sqlite3_finalize(statement);
    return error;
  };

  int64_t applicationId = 0;
  if (std::string error = pragmaInt("PRAGMA application_id", applicationId); !error.empty()) return error;
  int64_t tables = 0;
  if (std::string error = pragmaInt("SELECT count(*) FROM sqlite_schema", tables); !error.empty()) return error;
  if (tables == 0 && applicationId == 0) {
    fresh = true;
    return "";
  }
  if (applicationId != layout.applicationId) {
    return "application id " + std::to_string(applicationId) + ", not the game's";
  }
  int64_t version = 0;
  if (std::string error = pragmaInt("PRAGMA user_version", version); !error.empty()) return error;
  if (version != layout.version) {
    return "layout version " + std::to_string(version) + ", expected " + std::to_string(layout.version);
  }

  if (sqlite3_prepare_v2(db_, "PRAGMA quick_check", -1, &statement, nullptr) != SQLITE_OK) {
    return sqlite3_errmsg(db_);
  }
  std::string verdict;
  const int step = sqlite3_step(statement);
  if (step == SQLITE_ROW) {
    const unsigned char* text = sqlite3_column_text(statement, 0);
    verdict = text != nullptr ? reinterpret_cast<const char*>(text) : "";
  } else {
    verdict = sqlite3_errmsg(db_);
  }
  sqlite3_finalize(statement);
  if (verdict != "ok") return "integrity check: " + verdict;

  if (sqlite3_prepare_v2(db_, layout.probeSql, -1, &statement, nullptr) != SQLITE_OK) {
    std::string error = sqlite3_errmsg(db_);
    return "wrong tables: " + error;
  }
  sqlite3_finalize(statement);
  return "";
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
  fs::rename(path, target, error);
  if (error) {
    Log::Warning("storage: cannot rename '%s' to '%s': %s", path.c_str(), target.c_str(), error.message().c_str());
    return "";
  }
  // The write-ahead log belongs to the moved file: left here, a new file would replay it.
  if (fs::exists(path + "-wal", error)) {
    fs::rename(path + "-wal", target + "-wal", error);
    if (error) fs::remove(path + "-wal", error);
  }
  fs::remove(path + "-shm", error);
  fs::remove(path + "-journal", error);
  return target;
}

}  // namespace td
