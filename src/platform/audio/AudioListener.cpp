/*
 * Passes the node's position, forward and up to the scene's audio device, or does nothing without
 * an AudioSystem.
 */
#include "platform/audio/AudioListener.h"

#include "platform/audio/AudioSystem.h"
#include "platform/scene/Node.h"
#include "platform/scene/Scene.h"

namespace td {

void AudioListener::LateUpdate() {
  if (AudioSystem* system = AudioSystem::Of(scene())) {
    system->device().SetListener(node().position(), node().forward(), node().up());
  }
}

}  // namespace td
