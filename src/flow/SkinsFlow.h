// SkinsFlow: the skins' save points. A skin bought, taken or won is saved the moment it is
// owned, a skin put on the moment it is worn, and the scroll positions of the grids when the
// skins screen closes.
#pragma once

#include "platform/scene/Component.h"

namespace td {

class SkinsManager;
class SkinsScreen;

class SkinsFlow : public Component {
 public:
  /// Listens to the skins manager and the skins screen (the screen is there only with screens).
  void Awake() override;
  void OnDestroy() override;

  /// Saves made so far (the tests).
  int saves = 0;

 private:
  void OnSkinChanged(int type, int id);
  void OnScreenClosed();
  void Save();

  SkinsManager* skins_ = nullptr;  ///< listened to; not owned
  SkinsScreen* screen_ = nullptr;
};

}  // namespace td
