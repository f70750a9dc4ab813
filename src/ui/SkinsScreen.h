// SkinsScreen: the skins screen. One tab a skin type (the five bomb kinds, then the hands), each
// a scrolling grid of tiles (SkinCase), one a skin of the catalogue; a large turning preview of
// the skin under the selection; the tab buttons with their lock states; the popup that says the
// coins do not suffice. It does what SkinsManager's screen operations ask (ShowSkins,
// CloseSkins, RefreshSkinsUnlock, PrepareSkinCases) and the screen's own operations; the rules
// of owning, buying and wearing are the skins manager's.
//
// Choice where the rules meet: a tap on an owned skin that is not worn wears it at once and
// leaves no tile selected; a tap on the worn skin's tile selects it (its action button off, the
// preview on it) and a second tap deselects it. A free skin is taken with its action button.
#pragma once

#include <array>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <glm/vec4.hpp>

#include "core/SkinsManager.h"
#include "platform/scene/Component.h"
#include "platform/scene/Event.h"
#include "platform/scene/Template.h"

namespace td {

class ActionRegistry;
class Animator;
class Label;
class Node;
class ScrollView;
class SkinCase;
class SkinPreview;
class UIImage;

class SkinsScreen : public Component {
 public:
  static constexpr int kTypes = SkinsManager::kSkinTypes;
  static constexpr int kHands = SkinsManager::kHandsSkin;
  /// Grid layout, canvas units: columns, tile size and the gap between tiles.
  static constexpr int kColumns = 4;
  static constexpr float kTileWidth = 228.0f;
  static constexpr float kTileHeight = 250.0f;
  static constexpr float kGap = 16.0f;
  /// Interface sounds: 0 a choice, 1 closed or refused.
  static constexpr int kSoundChoice = 0;
  static constexpr int kSoundRefused = 1;
  /// The tile layout, below the screens' content folder.
  static constexpr const char* kCaseLayout = "/ui/parts/SkinCase.json";

  /// The live screen of the game scene, or nullptr. Main thread only.
  static SkinsScreen* Instance;

  /// The screen's button actions ("SkinsManager.CloseSkins", "SkinsManager.SelectType0" ...),
  /// registered before the layouts load.
  static void RegisterActions(ActionRegistry& actions);

  /// CloseSkins has closed the screen (its scroll positions are in the game state).
  Event<> closed;

  /// Finds the widgets of the screens and listens to the skins manager; the tiles are made once
  /// the catalogue is in.
  void Awake() override;
  void Start() override;
  void OnDestroy() override;

  // What the skins manager's screen operations do.
  void ShowSkins();
  void CloseSkins();
  void RefreshSkinsUnlock();
  void PrepareSkinCases();

  /// A tab button.
  void SelectType(int typeID);
  /// Refreshes every tile of TYPE.
  void UpdateCases(int type);
  /// The preview: TYPE < 0 the open tab, ID < 0 the skin TYPE wears; ISLOCKED the silhouette.
  void UpdateSkinUI(int type, int id, bool isLocked);
  /// The open tab's popup at screen position (X, Y), with TEXT.
  void ShowNoCoins(float x, float y, const std::string& text);

  // The tiles' rules, which the tiles call.
  void ActivateCase(SkinCase& tile);
  void DeactivateCase(SkinCase& tile);
  void CaseAction(SkinCase& tile);

  /// The tile of skin ID of TYPE, or nullptr.
  SkinCase* Case(int type, int id) const;
  int caseCount(int type) const;
  bool shown() const { return shown_; }

  // Fields the layouts give (found at creation) and the looks set here.
  std::array<Node*, kTypes> obj_skins{};  ///< the grid roots (the scroll views' content)
  std::array<std::vector<SkinCase*>, kTypes> skinCase;
  std::array<ScrollView*, kTypes> scrolls{};
  std::array<Animator*, kTypes> anim_types{};                   ///< states "normal", "off", "select", "unselect"
  std::array<std::array<UIImage*, 2>, kTypes> img_but_types{};  ///< 0 background, 1 icon
  std::array<Label*, kTypes> text_locked{};
  /// Tab backgrounds: 0 the open tab, 1 the others.
  std::array<glm::vec4, 2> spr_but_types{glm::vec4(0.96f, 0.62f, 0.04f, 1.0f), glm::vec4(0.16f, 0.25f, 0.45f, 1.0f)};
  /// Tile backgrounds: 0 worn, 1 too expensive, 2 owned, 3 affordable or free.
  std::array<glm::vec4, 4> spr_cases{glm::vec4(0.96f, 0.62f, 0.04f, 1.0f), glm::vec4(0.22f, 0.25f, 0.33f, 1.0f),
                                     glm::vec4(0.15f, 0.39f, 0.92f, 1.0f), glm::vec4(0.09f, 0.64f, 0.29f, 1.0f)};
  /// Tile icon tints: 0 owned, 1 not owned.
  std::array<glm::vec4, 2> color_skin_icons{glm::vec4(1.0f), glm::vec4(0.70f, 0.74f, 0.84f, 1.0f)};
  /// Per tab the no-coins popup, its animator ("show") and label.
  std::array<Node*, kTypes> rect_no_coins{};
  std::array<Animator*, kTypes> anim_no_coins{};
  std::array<Label*, kTypes> text_no_coins{};
  SkinPreview* prt_skin = nullptr;  ///< the turning preview (a stage of its own); not owned
  UIImage* img_preview = nullptr;   ///< where the screen shows it

  std::array<bool, kTypes> isSkinsShow{};
  /// Type and id of the selected tile; type -1 when none is selected.
  std::pair<int, int> active_case{-1, -1};
  /// Where the screens' layouts are read from (set with the scene, before Start).
  std::string layoutDirectory;

 private:
  /// Makes the tiles, one a skin of the catalogue (once it is in).
  void BuildCases();
  void OpenTab();
  void CloseTab();
  /// A skin was bought, taken or worn: its grid (and the tabs' icons) show it.
  void OnSkinChanged(int type, int id);
  SkinsManager& Skins() const;

  bool built_ = false;
  bool shown_ = false;
  SkinsManager* skins_ = nullptr;  ///< the manager listened to; not owned
};

}  // namespace td
