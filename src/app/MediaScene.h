// MediaScene: adds the game scene's sound, music, effects and environment managers, each on
// its own node under a parent: the sound effects with their players and clips from the sound
// index, the music with its track list, the effect pools, the weather, the fog and haptics.
#pragma once

#include <string>

namespace td {

class Light;
class Node;
class Scene;

struct MediaSceneParts {
  Node* listener = nullptr;  ///< where the ears are (the main camera's node); may be null
  Light* sun = nullptr;      ///< the light the weather tints; may be null
};

/// Builds the media managers under PARENT (a root when null), reading the sounds and music of
/// CONTENTDIR's sound index (a missing index means silence, with a warning).
void AddMediaManagers(Scene& scene, Node* parent, const std::string& contentDir, const MediaSceneParts& parts);

}  // namespace td
