// LevelObject: marks the node inside a level that the level root moves and scales.
#pragma once

#include "platform/scene/Component.h"

namespace td {

class LevelObject : public Component {};

}  // namespace td
