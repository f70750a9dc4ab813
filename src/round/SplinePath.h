// SplinePath: a level's camera path, the control points of a closed curve around the structure.
#pragma once

#include <glm/vec3.hpp>
#include <vector>

#include "platform/scene/Component.h"

namespace td {

class SplinePath : public Component {
 public:
  /// Control points in world units, in order around the path.
  std::vector<glm::vec3> points;
};

}  // namespace td
