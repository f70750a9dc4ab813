// CameraFollow: the rig the game camera follows. It has no scene state of its own, so its
// state is static and reached through static operations; BeginCamera starts it for a round.
#pragma once

namespace td {

class CameraFollow {
 public:
  /// Height of the structure the rig frames (world units).
  static void SetHeight(float height) { levelHeight = height; }
  /// Puts the rig at the start of the level's camera path for a round.
  static void BeginCamera() { ++beginCount; }

  // Main thread only.
  static inline float levelHeight = 0.0f;
  static inline int beginCount = 0;
};

}  // namespace td
