// ParticleItem: one effect object (a bomb's burning fuse or trail, a pooled burst). The particle
// system behind it grows here with the effects; for now it keeps whether it plays and counts
// its starts and stops, so its owners' behaviour is observable.
#pragma once

#include "platform/scene/Component.h"

namespace td {

class ParticleItem : public Component {
 public:
  /// Restarts the effect: the live particles are cleared, then it plays with its children.
  void Play();
  /// Stops emitting; with CLEAR the live particles go too, else they fade out.
  void Stop(bool clear);

  bool isPlaying = false;
  /// Live particles remain after a stop without clearing (they fade).
  bool hasLiveParticles = false;
  int playCount = 0;
  int stopCount = 0;
};

}  // namespace td
