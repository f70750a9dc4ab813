// IObject: a level object that the level prepares and brings to life for a round.
#pragma once

#include "core/GameTypes.h"

namespace td {

class IObject {
 public:
  virtual ~IObject() = default;
  /// Back to the level's initial, inert state: initial pose, full health, physics frozen,
  /// bombs on it dropped. Called by the object at creation and by LevelInfo::Reset.
  virtual void PrepareObject() = 0;
  /// Goes live for a round (colliders and physics on as the kind needs, its own checks started).
  virtual void ActivateObject() = 0;
  /// The layer masks of the level it stands in, for its ray casts and blasts; handed in when the
  /// level is prepared (nullptr: none, so nothing is hit). Not owned: the level holds them.
  virtual void SetLayerMasks(const LayerMasks* masks) { (void)masks; }
};

}  // namespace td
