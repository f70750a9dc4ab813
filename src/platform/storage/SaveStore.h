// SaveStore: the key-value save file of typed values (int, float, bool, int64, and 1-D and
// 2-D arrays of them with their dimensions) on SQLite. Writes made between BeginBatch and
// CommitBatch land in one transaction: a crash mid-save leaves the previous save whole.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "platform/storage/SqliteDatabase.h"

namespace td {

class SaveStore {
 public:
  /// The file at PATH is opened on first use; nothing touches the disk before that.
  explicit SaveStore(std::string path);
  ~SaveStore();
  SaveStore(const SaveStore&) = delete;
  SaveStore& operator=(const SaveStore&) = delete;

  const std::string& path() const { return path_; }

  // Loading: the value stored under KEY, or FALLBACK when the key is absent. A value of
  // another type, or an array of other dimensions than asked for, is logged with its key
  // and the fallback is returned (arrays: VALUES are left as they were, and false returned).
  int32_t LoadInt(std::string_view key, int32_t fallback);
  float LoadFloat(std::string_view key, float fallback);
  bool LoadBool(std::string_view key, bool fallback);
  int64_t LoadInt64(std::string_view key, int64_t fallback);
  bool LoadArray(std::string_view key, std::span<int32_t> values);
  bool LoadArray(std::string_view key, std::span<float> values);
  bool LoadArray(std::string_view key, std::span<bool> values);
  bool LoadArray(std::string_view key, std::span<int64_t> values);
  /// VALUES hold ROWS x COLUMNS elements, row after row.
  bool LoadGrid(std::string_view key, int rows, int columns, std::span<int32_t> values);
  bool LoadGrid(std::string_view key, int rows, int columns, std::span<float> values);
  bool LoadGrid(std::string_view key, int rows, int columns, std::span<bool> values);
  bool LoadGrid(std::string_view key, int rows, int columns, std::span<int64_t> values);

  // Saving: outside a batch each write is its own transaction. A failed write is logged.
  void SaveInt(std::string_view key, int32_t value);
  void SaveFloat(std::string_view key, float value);
  void SaveBool(std::string_view key, bool value);
  void SaveInt64(std::string_view key, int64_t value);
  void SaveArray(std::string_view key, std::span<const int32_t> values);
  void SaveArray(std::string_view key, std::span<const float> values);
  void SaveArray(std::string_view key, std::span<const bool> values);
  void SaveArray(std::string_view key, std::span<const int64_t> values);
  void SaveGrid(std::string_view key, int rows, int columns, std::span<const int32_t> values);
  void SaveGrid(std::string_view key, int rows, int columns, std::span<const float> values);
  void SaveGrid(std::string_view key, int rows, int columns, std::span<const bool> values);
  void SaveGrid(std::string_view key, int rows, int columns, std::span<const int64_t> values);

  /// Starts collecting writes into one transaction (begun lazily at the first write, so an
  /// empty batch touches nothing).
  void BeginBatch();
  /// Commits the batch. False (and nothing of the batch kept) when any write or the commit failed.
  bool CommitBatch();

  /// Deletes the whole file with its journal files; the next use starts a new, empty one.
  void DeleteFile();

  /// Values written since this store was made (counted when their transaction commits).
  int64_t valuesWritten() const { return valuesWritten_; }
  /// True when the file could not be used and this run's saves live in memory only.
  bool inMemory();
  /// What opening the file found (opens it first if needed).
  SqliteDatabase::FileState fileState();
  /// In memory: whether what it holds is all of the file (see SqliteDatabase::holdsWholeFile).
  bool holdsWholeFile();
  /// After the file was unavailable: tries to open it on disk again; true when it now is. The
  /// in-memory values are dropped either way, so the caller writes back what it still holds.
  bool Retry();

 private:
  enum class Element { intValue, floatValue, boolValue, int64Value };
  enum class Shape { scalar, array, grid };
  struct Stored;

  bool EnsureOpen();
  bool PrepareStatements();
  /// Finds KEY; false when absent or when it is not of ELEMENT and SHAPE (logged).
  bool Find(std::string_view key, Element element, Shape shape, Stored& out);
  template <class T>
  bool LoadElements(std::string_view key, Shape shape, int rows, int columns, std::span<T> values);
  template <class T>
  void SaveElements(std::string_view key, Shape shape, int rows, int columns, std::span<const T> values);
  void Write(std::string_view key, Element element, Shape shape, int rows, int columns, const void* blob, int64_t bytes,
             int64_t integer, double real);
  void Mismatch(std::string_view key, const char* found, Element element, Shape shape) const;

  std::string path_;
  SqliteDatabase db_;
  sqlite3_stmt* select_ = nullptr;
  sqlite3_stmt* upsert_ = nullptr;
  bool batchOpen_ = false;
  bool batchStarted_ = false;
  bool batchFailed_ = false;
  int64_t batchWrites_ = 0;
  int64_t valuesWritten_ = 0;
};

}  // namespace td
