// IPlaceble: a surface a bomb can stick to.
#pragma once

namespace td {

class IBomb;

class IPlaceble {
 public:
  virtual ~IPlaceble() = default;
  /// Current speed of the surface (units per second); a bomb sticks only below 3.
  virtual float Velocity() = 0;
  /// Accepts BOMB (not owned; it outlives the surface, being pooled). False when the surface can
  /// no longer hold bombs (broken, reset or exploded): the bomb then does not stick.
  virtual bool AddBomb(IBomb* bomb) = 0;
  /// DropBomb on every remembered bomb in the order they were added, then forgets them.
  virtual void ClearBombs() = 0;
};

}  // namespace td
