// Grid: a two-dimensional array of the game state (rows x columns, row after row), such as
// the skin unlocks by category and skin or the level slots by country and slot.
#pragma once

#include <span>
#include <vector>

#include "platform/system/Assert.h"

namespace td {

template <class T>
class Grid {
 public:
  Grid() = default;
  Grid(int rows, int columns, const T& value = T{})
      : rows_(rows), columns_(columns), cells_(static_cast<size_t>(rows) * static_cast<size_t>(columns), value) {}

  int rows() const { return rows_; }
  int columns() const { return columns_; }
  int size() const { return static_cast<int>(cells_.size()); }

  /// The cell at ROW, COLUMN, changed in place by callers (who then raise the value's flag).
  T& operator()(int row, int column) { return cells_[Index(row, column)]; }
  const T& operator()(int row, int column) const { return cells_[Index(row, column)]; }

  /// One row as a span of COLUMNS cells.
  std::span<T> Row(int row) { return std::span<T>(cells_).subspan(Index(row, 0), static_cast<size_t>(columns_)); }
  std::span<const T> Row(int row) const {
    return std::span<const T>(cells_).subspan(Index(row, 0), static_cast<size_t>(columns_));
  }

  std::span<T> cells() { return cells_; }
  std::span<const T> cells() const { return cells_; }
  void Fill(const T& value) { std::fill(cells_.begin(), cells_.end(), value); }

 private:
  size_t Index(int row, int column) const {
    TD_ASSERT(row >= 0 && row < rows_ && column >= 0 && column < columns_);
    return static_cast<size_t>(row) * static_cast<size_t>(columns_) + static_cast<size_t>(column);
  }

  int rows_ = 0;
  int columns_ = 0;
  std::vector<T> cells_;
};

}  // namespace td
