// OfficeUpgrade: one piece of an office room's furniture, standing for one upgrade of the room.
// It is hidden until the upgrade is bought; then its renderers come on, with a burst of
// particles when it has just been bought.
#pragma once

#include <glm/vec3.hpp>
#include <vector>

#include "platform/scene/Component.h"

namespace td {

class MeshRenderer;

class OfficeUpgrade : public Component {
 public:
  /// The burst that greets a piece just bought (the explosion effect of the generic bomb).
  static constexpr int kBoomEffect = 0;

  /// Records its position and hides every renderer among its children. The office calls it
  /// once the building is put together.
  void Gather();
  /// Shows the piece, once: with GOEFFECT the particle burst plays where it stands.
  void Activation(bool goEffect);

  /// Its position when gathered (world units): where the camera looks when it is bought.
  glm::vec3 Position{0.0f};
  std::vector<MeshRenderer*> rend;  ///< not owned
  bool isActive = false;
};

}  // namespace td
