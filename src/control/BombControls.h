// BombControls: what touch input asks of the round's bombs: whether they are used up, where
// the bomb in the hands is, a throw along a direction, and firing the placed bombs.
#pragma once

#include <glm/vec3.hpp>

namespace td {

class BombControls {
 public:
  virtual ~BombControls() = default;
  /// Every bomb stack is used up.
  virtual bool IsLast() const = 0;
  /// World position of the bomb held in the hands.
  virtual glm::vec3 BombThrowStartPos() const = 0;
  /// Throws the selected bomb along DIRECTION (world units, not normalised).
  virtual void SetBomb(const glm::vec3& direction) = 0;
  /// Fires the placed bombs.
  virtual void ExplodeBombs() = 0;
};

}  // namespace td
