// The "level:C:L" start scene: country C's scenery with its level L standing on its plinth,
// loaded, built and shown by the game's own level loading (sliding in as a shown level does),
// framed by a camera from its path.
#pragma once

#include <string>

namespace td {

class Scene;

/// Builds the game scene without the player's view, sound or screens on CONTENTDIR, and has
/// level loading show country COUNTRY's level LEVEL. REPEATABLE makes each load complete on a
/// fixed frame (headless runs).
void BuildLevelScene(Scene& scene, const std::string& contentDir, int country, int level, bool repeatable);

}  // namespace td
