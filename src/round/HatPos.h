// HatPos: marks the node of a figure model where a hat is put on.
#pragma once

#include "platform/scene/Component.h"

namespace td {

class HatPos : public Component {};

}  // namespace td
