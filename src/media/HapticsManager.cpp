/*
 * Pulses go through a device pointer that falls back to a silent member, so sending needs no null
 * check.
 */
#include "media/HapticsManager.h"

#include "platform/scene/Scene.h"
#include "platform/system/HapticsSystem.h"

namespace td {

HapticsManager* HapticsManager::Instance = nullptr;

void HapticsManager::Awake() {
  Instance = this;
  HapticsSystem* haptics = HapticsSystem::Of(scene());
  device_ = haptics != nullptr ? &haptics->device() : &silent_;
}

void HapticsManager::OnDestroy() {
  // A later manager's Awake may have replaced Instance; that one must stay registered.
  if (Instance == this) Instance = nullptr;
}

void HapticsManager::Pulse(const RumblePulse& pulse, int& count) {
  ++count;
  if (!vibration_) return;
  ++pulsesSent;
  device_->Rumble(pulse);
}

}  // namespace td
