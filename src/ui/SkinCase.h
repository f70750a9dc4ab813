// SkinCase: one tile of a skins grid: the skin's icon, its state on the tile's background and
// label (worn, owned, its price, free) and the action button that buys, takes or wears it.
// The skins screen makes one a skin of the catalogue; a tile's place in its grid is its id.
#pragma once

#include <vector>

#include "core/SkinsManager.h"
#include "platform/scene/Component.h"

namespace td {

class Animator;
class Button;
class Label;
class SkinsScreen;
class UIImage;

class SkinCase : public Component {
 public:
  using SkinUnlockType = SkinsManager::SkinUnlockType;

  /// Takes the tile's parts (in hierarchy order) and binds its buttons.
  void Awake() override;

  /// Stores the tile's type and id; not selected; action button off; icon = the snapshot.
  void Prepare(int typeID, int caseID);
  /// A tap on the tile: a selected tile is deactivated, another one activated.
  void Select();
  /// The tile's action button.
  void Action();
  /// Background, icon tint and label for the skin's state.
  void UpdateSkinCase();
  /// The action button takes taps (ON) or lets them through to the tile under it.
  void SetActionOn(bool on);
  bool actionOn() const;

  /// How the skin is obtained and its price in coins (read as SkinPrice), from the catalogue.
  SkinUnlockType type_unlock = SkinUnlockType::coins;
  int unlock_value = 0;
  int SkinPrice() const { return unlock_value; }

  int case_type = -1;
  int case_id = -1;
  bool selected = false;

  SkinsScreen* screen = nullptr;  ///< the screen the tile belongs to; not owned
  Animator* anim = nullptr;       ///< states "select", "unselect"
  std::vector<UIImage*> images;   ///< 0 background, 1 the skin's icon
  Label* text = nullptr;
  std::vector<Button*> buttons;  ///< 0 the tile, 1 the action button
};

}  // namespace td
