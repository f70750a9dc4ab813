// RootRagdoll: marks the root of a figure model's ragdoll; the bodies below it are the bones.
#pragma once

#include "platform/scene/Component.h"

namespace td {

class RootRagdoll : public Component {};

}  // namespace td
