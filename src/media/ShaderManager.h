// ShaderManager: the distance fog every material's shader reads ("_FogStart", "_FogEnd").
#pragma once

#include "platform/scene/Component.h"

namespace td {

class ShaderManager : public Component {
 public:
  /// The live manager, set in Awake and cleared in OnDestroy. Main thread only.
  static ShaderManager* Instance;

  /// Fog end at creation and on each visit to the menu, in world units.
  static constexpr int kDefaultFog = 1900;

  /// Fog from the camera (0) out to VALUE world units.
  void SetFog(int value);
  /// The fog takes the colour of the sky along the view (a country's load gives it its own).
  void SkyFog();

  void Awake() override;
  void OnDestroy() override;
};

}  // namespace td
