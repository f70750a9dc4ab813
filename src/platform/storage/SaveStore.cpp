/*
 * Stores typed scalars, arrays and grids as rows of one SQLite table, each with its type name and
 * dimensions. Loads go through Find, which opens the file if needed and checks the type name; the
 * caller then checks the value and falls back on a mismatch. Saves meet in Write, which reuses one
 * prepared statement and joins the open batch if there is one. The select statement is shared, so
 * each lookup must be reset before the next.
 */
#include "platform/storage/SaveStore.h"

#include <sqlite3.h>

#include <bit>
#include <cstring>
#include <limits>

#include "platform/system/Assert.h"
#include "platform/system/Log.h"

namespace td {
namespace {

// Arrays are stored as blobs of their elements in memory order; the game's targets (x86-64,
// arm64 phones) are all little-endian, so the file reads the same on each of them.
static_assert(std::endian::native == std::endian::little, "save blobs are little-endian");
// Blob sizes are checked as element count times element size, so these sizes are part of the file
// format.
static_assert(sizeof(bool) == 1 && sizeof(float) == 4, "save blobs assume 1-byte bools and 4-byte floats");

constexpr int32_t kApplicationId = 0x54445356;  // "TDSV"
// Opening judges a file with another version damaged, moves it aside and starts an empty one, so
// changing this number sets existing saves aside.
constexpr int32_t kLayoutVersion = 1;

// The value column has no declared type, so SQLite keeps the storage class Write bound, which the
// loads then check.
constexpr SqliteDatabase::Layout kLayout{
    "save",
    kApplicationId,
    kLayoutVersion,
    "CREATE TABLE save_values(key TEXT PRIMARY KEY NOT NULL, type TEXT NOT NULL,"
    " rows INTEGER NOT NULL, cols INTEGER NOT NULL, value)",
    "SELECT key, type, rows, cols, value FROM save_values LIMIT 0",
};

// One name per element type and shape, as written in the type column: "int", "float[]", "bool[,]".
constexpr const char* kTypeNames[4][3] = {
    {"int", "int[]", "int[,]"},
    {"float", "float[]", "float[,]"},
    {"bool", "bool[]", "bool[,]"},
    {"int64", "int64[]", "int64[,]"},
};

// The index must agree with the order of Element and with the rows of kTypeNames. A type not
// tested here gets 3, the int64 row.
template <class T>
constexpr int ElementIndex() {
  if constexpr (std::is_same_v<T, int32_t>) return 0;
  if constexpr (std::is_same_v<T, float>) return 1;
  if constexpr (std::is_same_v<T, bool>) return 2;
  return 3;
}

// Resets the shared select statement however a lookup ends.
struct ResetOnExit {
  sqlite3_stmt*& statement;  ///< a reference: the lookup may open the file and prepare it
  // Clearing the bindings also drops the pointer to the caller's key, which was bound without a
  // copy.
  ~ResetOnExit() {
    if (statement != nullptr) {
      sqlite3_reset(statement);
      sqlite3_clear_bindings(statement);
    }
  }
};

}  // namespace

// One row as Find read it, with the value in several forms; the storage class tells the caller
// which form to believe.
struct SaveStore::Stored {
  int64_t rows = 0;
  int64_t columns = 0;
  int storage = SQLITE_NULL;  ///< SQLite storage class of the value column
  int64_t integer = 0;
  double real = 0.0;
  const void* blob = nullptr;  ///< valid until the select statement is reset
  int64_t bytes = 0;
};

SaveStore::SaveStore(std::string path) : path_(std::move(path)) {}

// A batch that was begun but not committed is dropped here, while db_ is still alive.
SaveStore::~SaveStore() {
  if (batchStarted_) db_.Exec("ROLLBACK");
}

bool SaveStore::EnsureOpen() {
  if (db_.isOpen()) return true;
  db_.Open(path_, kLayout);
  return PrepareStatements();
}

// Leaves either both statements ready or none. Find and Write use them unchecked after EnsureOpen,
// so when one fails the database is closed and the next use opens it afresh.
bool SaveStore::PrepareStatements() {
  select_ = upsert_ = nullptr;
  if (!db_.isOpen()) return false;
  select_ = db_.Prepare("SELECT type, rows, cols, value FROM save_values WHERE key = ?1");
  upsert_ = db_.Prepare("INSERT OR REPLACE INTO save_values(key, type, rows, cols, value) VALUES(?1, ?2, ?3, ?4, ?5)");
  if (select_ == nullptr || upsert_ == nullptr) {
    db_.Close();
    select_ = upsert_ = nullptr;
    return false;
  }
  return true;
}

// Asking has a side effect: the first call opens the file and may create it, because the state is
// not known before that.
bool SaveStore::inMemory() {
  EnsureOpen();
  return db_.inMemory();
}

SqliteDatabase::FileState SaveStore::fileState() {
  EnsureOpen();
  return db_.state();
}

bool SaveStore::holdsWholeFile() {
  EnsureOpen();
  return db_.holdsWholeFile();
}

bool SaveStore::Retry() {
  // Reopening closes the current connection, which would lose a running transaction.
  TD_ASSERT(!batchOpen_);
  EnsureOpen();
  if (!db_.inMemory()) return db_.isOpen();
  // The disk file is opened beside the in-memory database. On failure that database and its
  // statements stay in use; on success they are gone and both statements are prepared again.
  if (!db_.Reopen()) return false;
  return PrepareStatements();
}

void SaveStore::Mismatch(std::string_view key, const char* found, Element element, Shape shape) const {
  Log::Warning("save: '%.*s' in '%s' holds %s, expected %s; using its default", static_cast<int>(key.size()),
               key.data(), path_.c_str(), found, kTypeNames[static_cast<int>(element)][static_cast<int>(shape)]);
}

// On success the statement is left standing on its row, because out.blob points into it. The
// caller must therefore hold a ResetOnExit before calling and copy the blob before that goes out
// of scope.
bool SaveStore::Find(std::string_view key, Element element, Shape shape, Stored& out) {
  if (!EnsureOpen()) return false;
  sqlite3_bind_text(select_, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
  const int step = sqlite3_step(select_);
  // No row means the key is absent, which is normal and not logged.
  if (step == SQLITE_DONE) return false;
  if (step != SQLITE_ROW) {
    db_.Warn("reading a saved value");
    return false;
  }
  const unsigned char* typeText = sqlite3_column_text(select_, 0);
  const char* type = typeText != nullptr ? reinterpret_cast<const char*>(typeText) : "nothing";
  if (std::strcmp(type, kTypeNames[static_cast<int>(element)][static_cast<int>(shape)]) != 0) {
    Mismatch(key, type, element, shape);
    return false;
  }
  out.rows = sqlite3_column_int64(select_, 1);
  out.columns = sqlite3_column_int64(select_, 2);
  // The storage class is read first, since the column calls below may convert the value and leave
  // its type undefined. The byte count comes after the blob call so that it describes that result.
  out.storage = sqlite3_column_type(select_, 3);
  out.integer = sqlite3_column_int64(select_, 3);
  out.real = sqlite3_column_double(select_, 3);
  out.blob = sqlite3_column_blob(select_, 3);
  out.bytes = sqlite3_column_bytes(select_, 3);
  return true;
}

int32_t SaveStore::LoadInt(std::string_view key, int32_t fallback) {
  Stored stored;
  ResetOnExit reset{select_};
  if (!Find(key, Element::intValue, Shape::scalar, stored)) return fallback;
  // 2147483648 is a valid SQLite integer but one too large for int32_t, so it gives the fallback
  // instead of a wrapped number.
  if (stored.storage != SQLITE_INTEGER || stored.integer < std::numeric_limits<int32_t>::min() ||
      stored.integer > std::numeric_limits<int32_t>::max()) {
    Mismatch(key, "a value that is not a 32-bit integer", Element::intValue, Shape::scalar);
    return fallback;
  }
  return static_cast<int32_t>(stored.integer);
}

float SaveStore::LoadFloat(std::string_view key, float fallback) {
  Stored stored;
  ResetOnExit reset{select_};
  if (!Find(key, Element::floatValue, Shape::scalar, stored)) return fallback;
  // A whole number is accepted too, as SQLite converts it to double. SQLite stores NaN as NULL, so
  // a saved NaN ends up here and loads as the fallback.
  if (stored.storage != SQLITE_FLOAT && stored.storage != SQLITE_INTEGER) {
    Mismatch(key, "a value that is not a number", Element::floatValue, Shape::scalar);
    return fallback;
  }
  return static_cast<float>(stored.real);
}

bool SaveStore::LoadBool(std::string_view key, bool fallback) {
  Stored stored;
  ResetOnExit reset{select_};
  if (!Find(key, Element::boolValue, Shape::scalar, stored)) return fallback;
  if (stored.storage != SQLITE_INTEGER || (stored.integer != 0 && stored.integer != 1)) {
    Mismatch(key, "a value that is not 0 or 1", Element::boolValue, Shape::scalar);
    return fallback;
  }
  return stored.integer != 0;
}

int64_t SaveStore::LoadInt64(std::string_view key, int64_t fallback) {
  Stored stored;
  ResetOnExit reset{select_};
  if (!Find(key, Element::int64Value, Shape::scalar, stored)) return fallback;
  if (stored.storage != SQLITE_INTEGER) {
    Mismatch(key, "a value that is not an integer", Element::int64Value, Shape::scalar);
    return fallback;
  }
  return stored.integer;
}

// Checks type, dimensions, byte count and, for bools, each byte before it copies anything, so a
// refused load leaves the caller's values untouched.
template <class T>
bool SaveStore::LoadElements(std::string_view key, Shape shape, int rows, int columns, std::span<T> values) {
  // The product is taken in 64 bits: 65536 x 65536 would overflow an int.
  TD_ASSERT(static_cast<int64_t>(rows) * columns == static_cast<int64_t>(values.size()));
  const Element element = static_cast<Element>(ElementIndex<T>());
  Stored stored;
  ResetOnExit reset{select_};
  if (!Find(key, element, shape, stored)) return false;
  if (stored.rows != rows || stored.columns != columns) {
    char found[96];
    std::snprintf(found, sizeof found, "%s of %lld x %lld", kTypeNames[ElementIndex<T>()][static_cast<int>(shape)],
                  static_cast<long long>(stored.rows), static_cast<long long>(stored.columns));
    char expected[64];
    std::snprintf(expected, sizeof expected, "%d x %d", rows, columns);
    Log::Warning("save: '%.*s' in '%s' holds %s, expected %s; using its default", static_cast<int>(key.size()),
                 key.data(), path_.c_str(), found, expected);
    return false;
  }
  const int64_t bytes = static_cast<int64_t>(values.size_bytes());
  // An empty array has no bytes to compare, so a NULL passes as well as a blob.
  const bool emptyOk = bytes == 0 && (stored.storage == SQLITE_NULL || stored.storage == SQLITE_BLOB);
  // Three int32 values need a blob of exactly 12 bytes; a shorter one would make the copy read
  // past its end.
  if (!emptyOk && (stored.storage != SQLITE_BLOB || stored.bytes != bytes)) {
    Mismatch(key, "a value of the wrong size", element, shape);
    return false;
  }
  if constexpr (std::is_same_v<T, bool>) {
    // A stored byte other than 0 or 1 would be an invalid bool.
    const auto* raw = static_cast<const unsigned char*>(stored.blob);
    for (int64_t i = 0; i < bytes; ++i) {
      if (raw[i] > 1) {
        Mismatch(key, "bytes that are not 0 or 1", element, shape);
        return false;
      }
    }
  }
  // The blob has no promised alignment for T, hence a byte copy. It is skipped for an empty array,
  // whose blob pointer can be null.
  if (bytes > 0) std::memcpy(values.data(), stored.blob, static_cast<size_t>(bytes));
  return true;
}

// An array is stored as size x 1. Five saved elements do not load into a span of six: the
// dimensions differ and the load is refused.
bool SaveStore::LoadArray(std::string_view key, std::span<int32_t> values) {
  return LoadElements(key, Shape::array, static_cast<int>(values.size()), 1, values);
}
bool SaveStore::LoadArray(std::string_view key, std::span<float> values) {
  return LoadElements(key, Shape::array, static_cast<int>(values.size()), 1, values);
}
bool SaveStore::LoadArray(std::string_view key, std::span<bool> values) {
  return LoadElements(key, Shape::array, static_cast<int>(values.size()), 1, values);
}
bool SaveStore::LoadArray(std::string_view key, std::span<int64_t> values) {
  return LoadElements(key, Shape::array, static_cast<int>(values.size()), 1, values);
}
// Dimensions must match exactly: a saved 3 x 4 grid is refused as 4 x 3 although the byte counts
// agree.
bool SaveStore::LoadGrid(std::string_view key, int rows, int columns, std::span<int32_t> values) {
  return LoadElements(key, Shape::grid, rows, columns, values);
}
bool SaveStore::LoadGrid(std::string_view key, int rows, int columns, std::span<float> values) {
  return LoadElements(key, Shape::grid, rows, columns, values);
}
bool SaveStore::LoadGrid(std::string_view key, int rows, int columns, std::span<bool> values) {
  return LoadElements(key, Shape::grid, rows, columns, values);
}
bool SaveStore::LoadGrid(std::string_view key, int rows, int columns, std::span<int64_t> values) {
  return LoadElements(key, Shape::grid, rows, columns, values);
}

// Every save ends here. Arrays and grids use the blob and its byte count, a float scalar uses
// real, and the other scalars use integer; the remaining arguments are ignored.
void SaveStore::Write(std::string_view key, Element element, Shape shape, int rows, int columns, const void* blob,
                      int64_t bytes, int64_t integer, double real) {
  if (batchOpen_ && batchFailed_) return;  // the batch is lost already: the rest would be rolled back too
  if (!EnsureOpen()) {
    batchFailed_ = true;
    return;
  }
  if (batchOpen_ && !batchStarted_) {
    if (!db_.Exec("BEGIN IMMEDIATE")) {
      batchFailed_ = true;
      return;
    }
    // Set only once BEGIN has succeeded, so CommitBatch and the destructor know there is a
    // transaction to end.
    batchStarted_ = true;
  }
  sqlite3_bind_text(upsert_, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
  sqlite3_bind_text(upsert_, 2, kTypeNames[static_cast<int>(element)][static_cast<int>(shape)], -1, SQLITE_STATIC);
  sqlite3_bind_int(upsert_, 3, rows);
  sqlite3_bind_int(upsert_, 4, columns);
  if (shape != Shape::scalar) {
    // bind_blob with no bytes would store NULL; an empty array is an empty blob.
    if (bytes == 0) {
      sqlite3_bind_zeroblob(upsert_, 5, 0);
    } else {
      // The elements are bound without a copy. That holds because the statement is run and its
      // bindings cleared before Write returns, while the caller's span is still alive.
      sqlite3_bind_blob64(upsert_, 5, blob, static_cast<sqlite3_uint64>(bytes), SQLITE_STATIC);
    }
  } else if (element == Element::floatValue) {
    sqlite3_bind_double(upsert_, 5, real);
  } else {
    sqlite3_bind_int64(upsert_, 5, integer);
  }
  const int step = sqlite3_step(upsert_);
  sqlite3_reset(upsert_);
  sqlite3_clear_bindings(upsert_);
  if (step != SQLITE_DONE) {
    Log::Warning("save: writing '%.*s' to '%s' failed: %s", static_cast<int>(key.size()), key.data(), path_.c_str(),
                 sqlite3_errmsg(db_.handle()));
    // Outside a batch this flag has no effect, as it is read only with a batch open and BeginBatch
    // clears it.
    batchFailed_ = true;
    return;
  }
  if (batchOpen_) {
    // Counted apart until the commit, since a rollback would undo these writes.
    ++batchWrites_;
  } else {
    ++valuesWritten_;
  }
}

void SaveStore::SaveInt(std::string_view key, int32_t value) {
  Write(key, Element::intValue, Shape::scalar, 1, 1, nullptr, 0, value, 0.0);
}
void SaveStore::SaveFloat(std::string_view key, float value) {
  Write(key, Element::floatValue, Shape::scalar, 1, 1, nullptr, 0, 0, value);
}
void SaveStore::SaveBool(std::string_view key, bool value) {
  Write(key, Element::boolValue, Shape::scalar, 1, 1, nullptr, 0, value ? 1 : 0, 0.0);
}
void SaveStore::SaveInt64(std::string_view key, int64_t value) {
  Write(key, Element::int64Value, Shape::scalar, 1, 1, nullptr, 0, value, 0.0);
}

// T is deduced without const, which ElementIndex relies on: const float would match no test and be
// stored as int64.
template <class T>
void SaveStore::SaveElements(std::string_view key, Shape shape, int rows, int columns, std::span<const T> values) {
  TD_ASSERT(static_cast<int64_t>(rows) * columns == static_cast<int64_t>(values.size()));
  Write(key, static_cast<Element>(ElementIndex<T>()), shape, rows, columns, values.data(),
        static_cast<int64_t>(values.size_bytes()), 0, 0.0);
}

void SaveStore::SaveArray(std::string_view key, std::span<const int32_t> values) {
  SaveElements(key, Shape::array, static_cast<int>(values.size()), 1, values);
}
void SaveStore::SaveArray(std::string_view key, std::span<const float> values) {
  SaveElements(key, Shape::array, static_cast<int>(values.size()), 1, values);
}
void SaveStore::SaveArray(std::string_view key, std::span<const bool> values) {
  SaveElements(key, Shape::array, static_cast<int>(values.size()), 1, values);
}
void SaveStore::SaveArray(std::string_view key, std::span<const int64_t> values) {
  SaveElements(key, Shape::array, static_cast<int>(values.size()), 1, values);
}
void SaveStore::SaveGrid(std::string_view key, int rows, int columns, std::span<const int32_t> values) {
  SaveElements(key, Shape::grid, rows, columns, values);
}
void SaveStore::SaveGrid(std::string_view key, int rows, int columns, std::span<const float> values) {
  SaveElements(key, Shape::grid, rows, columns, values);
}
void SaveStore::SaveGrid(std::string_view key, int rows, int columns, std::span<const bool> values) {
  SaveElements(key, Shape::grid, rows, columns, values);
}
void SaveStore::SaveGrid(std::string_view key, int rows, int columns, std::span<const int64_t> values) {
  SaveElements(key, Shape::grid, rows, columns, values);
}

// Batches do not nest. No SQL runs here; Write begins the transaction when the first value
// arrives.
void SaveStore::BeginBatch() {
  TD_ASSERT(!batchOpen_);
  batchOpen_ = true;
  batchStarted_ = false;
  batchFailed_ = false;
  batchWrites_ = 0;
}

bool SaveStore::CommitBatch() {
  TD_ASSERT(batchOpen_);
  batchOpen_ = false;
  // A batch without writes started no transaction and returns true; one that failed before BEGIN
  // returns false with nothing to roll back.
  bool committed = !batchFailed_;
  if (batchStarted_) {
    batchStarted_ = false;
    if (committed && !db_.Exec("COMMIT")) committed = false;
    // A failed write or commit may already have ended the transaction inside SQLite, and a second
    // ROLLBACK would only log an error.
    if (!committed && sqlite3_get_autocommit(db_.handle()) == 0) db_.Exec("ROLLBACK");
  }
  // Three good writes add 3 after the commit and nothing after a rollback.
  if (committed) valuesWritten_ += batchWrites_;
  batchWrites_ = 0;
  batchFailed_ = false;
  return committed;
}

void SaveStore::DeleteFile() {
  TD_ASSERT(!batchOpen_);
  // Close finalizes both statements, so these pointers must not survive it. Closing comes before
  // the removal so that no connection still holds the files.
  select_ = nullptr;
  upsert_ = nullptr;
  db_.Close();
  SqliteDatabase::RemoveFiles(path_);
}

}  // namespace td
