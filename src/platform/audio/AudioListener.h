// AudioListener: puts the ears of the scene at its node (the camera), every frame.
#pragma once

#include "platform/scene/Component.h"

namespace td {

class AudioListener : public Component {
 public:
  void LateUpdate() override;
};

}  // namespace td
