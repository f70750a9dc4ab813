/*
 * Caches its own node in Awake; until then thisTransform is null.
 */
#include "round/LevelTransform.h"

namespace td {

void LevelTransform::Awake() { thisTransform = &node(); }

}  // namespace td
