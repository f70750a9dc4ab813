/*
 * Chooses the vibration device for a run; a null device, a run without a window and a failed SDL
 * open all end in the silent one, so there is a device to call.
 */
#include "platform/system/HapticsSystem.h"

#include "platform/scene/Scene.h"
#include "platform/system/SdlRumbleHaptics.h"

namespace td {

HapticsSystem::HapticsSystem(std::unique_ptr<HapticsDevice> device)
    : device_(device != nullptr ? std::move(device) : std::make_unique<SilentHaptics>()) {}

std::unique_ptr<HapticsDevice> HapticsSystem::CreateDevice(bool windowed) {
  if (windowed) {
    if (std::unique_ptr<SdlRumbleHaptics> pads = SdlRumbleHaptics::Open()) return pads;
  }
  return std::make_unique<SilentHaptics>();
}

HapticsSystem* HapticsSystem::Of(Scene& scene) { return scene.GetSystem<HapticsSystem>(); }

}  // namespace td
