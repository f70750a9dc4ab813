// IBomb: a pooled bomb as the bomb manager and the surfaces it sticks to see it.
#pragma once

#include <glm/vec3.hpp>

namespace td {

class IBomb {
 public:
  virtual ~IBomb() = default;
  /// Launches the bomb from the hand. TARGETPOS is a direction (not normalised) from the throw
  /// start toward the aimed point; each kind normalises it.
  virtual void ShootBomb(glm::vec3 targetPos) = 0;
  /// Detonates now.
  virtual void ExplodeBomb() = 0;
  /// Back to the pool: hidden, parented to the bomb manager, physics frozen, power refreshed.
  virtual void ResetBomb() = 0;
  /// The surface this bomb stuck to is gone: detach and fall unless already exploded.
  virtual void DropBomb() = 0;
};

}  // namespace td
