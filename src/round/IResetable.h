// IResetable: something the level manager can put back to its start for a replay.
#pragma once

namespace td {

class IResetable {
 public:
  virtual ~IResetable() = default;
  /// Re-prepares the level's objects if the level is visible.
  virtual void Reset() = 0;
};

}  // namespace td
