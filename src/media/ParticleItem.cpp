#include "media/ParticleItem.h"

namespace td {

void ParticleItem::Play() {
  isPlaying = true;
  hasLiveParticles = true;
  ++playCount;
}

void ParticleItem::Stop(bool clear) {
  isPlaying = false;
  if (clear) hasLiveParticles = false;
  ++stopCount;
}

}  // namespace td
