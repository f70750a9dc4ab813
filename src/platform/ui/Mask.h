// Mask: clips everything below it to its rectangle (a stencil by shape is not needed by any
// screen, so masks clip to their rectangle too); its own graphic can be hidden.
#pragma once

#include "platform/scene/Component.h"

namespace td {

class Mask : public Component {
 public:
  bool showMaskGraphic = true;
};

}  // namespace td
