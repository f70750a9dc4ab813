// HapticsSystem: the scene's vibration output. It owns the device for the scene's life and
// lets it notice pads coming and going each frame. The game's pulses (and the vibration
// switch) are the media layer's HapticsManager; this only carries them to the motor.
#pragma once

#include <memory>

#include "platform/scene/SceneSystem.h"
#include "platform/system/HapticsDevice.h"

namespace td {

class Scene;

class HapticsSystem final : public SceneSystem {
 public:
  /// DEVICE null takes the silent one.
  explicit HapticsSystem(std::unique_ptr<HapticsDevice> device);

  /// The device a run asks for: SDL's game-controller rumble when WINDOWED (silent where SDL
  /// cannot open its controller subsystem), else the silent one.
  static std::unique_ptr<HapticsDevice> CreateDevice(bool windowed);
  /// The scene's haptics system, or nullptr when the scene has none (pulses are then dropped).
  static HapticsSystem* Of(Scene& scene);

  HapticsDevice& device() const { return *device_; }
  void BeginFrame() override { device_->Poll(); }

 private:
  std::unique_ptr<HapticsDevice> device_;
};

}  // namespace td
