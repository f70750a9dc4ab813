// StaticCombine: placed on scenery content; merges the static meshes under its node into
// static batches when it is created and whenever Bake is called, so scenery draws in a few calls.
#pragma once

#include "platform/scene/Component.h"

namespace td {

class StaticCombine : public Component {
 public:
  /// Merges the enabled meshes under this node not merged yet; returns how many joined.
  int Bake();

  void Awake() override;
};

}  // namespace td
