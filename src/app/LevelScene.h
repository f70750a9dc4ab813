// The "level:C:L" start scene: country C's scenery with its level L standing on its plinth,
// loaded through the resource loader and built by the round's level builder as the game builds
// them (sliding in as a shown level does), framed by the camera from its path.
#pragma once

#include <string>

namespace td {

class RenderSystem;
class Scene;

/// Adds the loader and physics to SCENE and requests the resources; they appear as they arrive.
/// REPEATABLE makes each load complete on a fixed frame (headless runs).
void BuildLevelScene(Scene& scene, RenderSystem& render, const std::string& contentDir, int country, int level,
                     bool repeatable);

}  // namespace td
