// RectMask: a rectangular clip of everything below it, in screen space (a scissor rectangle).
#pragma once

#include "platform/scene/Component.h"

namespace td {

class RectMask : public Component {};

}  // namespace td
