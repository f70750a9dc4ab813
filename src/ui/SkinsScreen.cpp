/*
 * Runs the skins screen: a strip of type tabs, a grid of tiles for each type, and a live preview.
 * SkinsManager's signals open and close it, build the tiles once the catalogue is there and report
 * changed skins; taps come back through the tiles to ActivateCase, DeactivateCase and CaseAction.
 * The open tab and the scroll positions live in GameData, while active_case names the one selected
 * tile, or {-1, -1} for none. CloseTab works on the tab stored in GameData, so it must run before
 * that value changes.
 */
#include "ui/SkinsScreen.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "control/CameraManager.h"
#include "core/GameData.h"
#include "core/NumberFormat.h"
#include "core/SpriteManager.h"
#include "core/StaticValues.h"
#include "media/AudioManager.h"
#include "media/HapticsManager.h"
#include "media/SkinPreview.h"
#include "platform/anim/Animator.h"
#include "platform/scene/Node.h"
#include "platform/scene/Scene.h"
#include "platform/system/Assert.h"
#include "platform/system/Localization.h"
#include "platform/system/Log.h"
#include "platform/ui/ActionRegistry.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/UIImage.h"
#include "platform/ui/UILayout.h"
#include "screens/UIAnimation.h"
#include "screens/UIManager.h"
#include "ui/MainMenu.h"
#include "ui/SkinCase.h"

namespace td {
namespace {

constexpr float kGridPadding = 20.0f;     // canvas units above the first row and below the last
constexpr float kPopupAboveTile = 60.0f;  // the no-coins popup sits this far over the tile's centre

UIManager::id TabScreen(int type) {
  // Relies on the tab screens' ids following SkinsBombGen in the enum without gaps, in the order
  // of the skin types.
  return static_cast<UIManager::id>(static_cast<int>(UIManager::id::SkinsBombGen) + type);
}

Node* ScreenNode(UIManager::id screen) {
  UIAnimation* anim = UIManager::Screen(screen);
  return anim != nullptr ? &anim->node() : nullptr;
}

template <class T>
T* Widget(Node* root, const char* path) {
  if (root == nullptr) return nullptr;
  Node* node = root->Find(path);
  return node != nullptr ? node->GetComponent<T>() : nullptr;
}

std::string Term(std::string_view term) {
  Localization* table = Localization::Current();
  return table != nullptr ? table->Get(term) : std::string(term);
}

// Sound and touch feedback are there in the game; a check scene may have neither (optional).
void PlayInterface(int id) {
  if (AudioManager::Instance != nullptr) AudioManager::Instance->PlayInterface(id);
}

template <int Type>
void RegisterTab(ActionRegistry& actions, const char* name) {
  // The type is a template argument, so the lambda captures nothing. The screen is looked up at
  // the tap, which lets the actions be registered before it exists.
  actions.Register(name, [] {
    if (SkinsScreen::Instance != nullptr) SkinsScreen::Instance->SelectType(Type);
  });
}

}  // namespace

SkinsScreen* SkinsScreen::Instance = nullptr;

void SkinsScreen::RegisterActions(ActionRegistry& actions) {
  // The layouts use SkinsManager names for these actions. Closing goes through the manager, while
  // the tab buttons go straight to this screen.
  actions.Register("SkinsManager.CloseSkins", [] {
    if (SkinsManager::Instance != nullptr) SkinsManager::Instance->CloseSkins();
  });
  RegisterTab<0>(actions, "SkinsManager.SelectType0");
  RegisterTab<1>(actions, "SkinsManager.SelectType1");
  RegisterTab<2>(actions, "SkinsManager.SelectType2");
  RegisterTab<3>(actions, "SkinsManager.SelectType3");
  RegisterTab<4>(actions, "SkinsManager.SelectType4");
  RegisterTab<5>(actions, "SkinsManager.SelectType5");
}

SkinsManager& SkinsScreen::Skins() const {
  TD_ASSERT(SkinsManager::Instance != nullptr);
  return *SkinsManager::Instance;
}

void SkinsScreen::Awake() {
  Instance = this;
  Node* types = ScreenNode(UIManager::id::SkinsTypes);
  img_preview = Widget<UIImage>(types, "Panel/Preview/Picture");
  for (int t = 0; t < kTypes; ++t) {
    char path[32];
    std::snprintf(path, sizeof(path), "Panel/Tabs/Tab%d", t);
    Node* tab = types != nullptr ? types->Find(path) : nullptr;
    if (tab != nullptr) {
      anim_types[static_cast<size_t>(t)] = tab->GetComponent<Animator>();
      // Entry 0 is the tab's own image, tinted when the tab opens or closes; entry 1 is the icon,
      // which shows the skin or the lock.
      img_but_types[static_cast<size_t>(t)] = {tab->GetComponent<UIImage>(), Widget<UIImage>(tab, "Icon")};
      text_locked[static_cast<size_t>(t)] = Widget<Label>(tab, "Label");
    }
    Node* screen = ScreenNode(TabScreen(t));
    scrolls[static_cast<size_t>(t)] = Widget<ScrollView>(screen, "Panel/Grid");
    obj_skins[static_cast<size_t>(t)] = screen != nullptr ? screen->Find("Panel/Grid/Content") : nullptr;
    rect_no_coins[static_cast<size_t>(t)] = screen != nullptr ? screen->Find("Panel/NoCoins") : nullptr;
    anim_no_coins[static_cast<size_t>(t)] = Widget<Animator>(screen, "Panel/NoCoins");
    text_no_coins[static_cast<size_t>(t)] = Widget<Label>(screen, "Panel/NoCoins/Text");
  }
  // The manager must already be awake at this point, since its signals are connected here.
  skins_ = SkinsManager::Instance;
  TD_ASSERT(skins_ != nullptr);
  skins_->showDue.Connect<&SkinsScreen::ShowSkins>(this);
  skins_->closeDue.Connect<&SkinsScreen::CloseSkins>(this);
  skins_->tabsRefreshDue.Connect<&SkinsScreen::RefreshSkinsUnlock>(this);
  skins_->casesDue.Connect<&SkinsScreen::PrepareSkinCases>(this);
  skins_->catalogueReady.Connect<&SkinsScreen::BuildCases>(this);
}

void SkinsScreen::Start() {
  // The preview is not created here; whoever builds the scene sets prt_skin before Start.
  TD_ASSERT(prt_skin != nullptr);
  if (img_preview != nullptr) img_preview->SetSprite(prt_skin->sprite());
  // At start the tab screens are hidden.
  for (int t = 0; t < kTypes; ++t) UIManager::HideUI(TabScreen(t), true);
  // The catalogue may have been ready before Awake connected catalogueReady, and that signal would
  // then be missed. Should both paths run, built_ turns the second into a no-op.
  if (skins_->catalogueLoaded()) BuildCases();
}

void SkinsScreen::OnDestroy() {
  // skins_ is followed only while it is still the live manager; on teardown the manager may go
  // first and leave the pointer dangling.
  if (skins_ != nullptr && SkinsManager::Instance == skins_) {
    skins_->showDue.Disconnect(this);
    skins_->closeDue.Disconnect(this);
    skins_->tabsRefreshDue.Disconnect(this);
    skins_->casesDue.Disconnect(this);
    skins_->catalogueReady.Disconnect(this);
  }
  skins_ = nullptr;
  if (Instance == this) Instance = nullptr;
}

void SkinsScreen::BuildCases() {
  if (built_ || layoutDirectory.empty()) return;
  const std::optional<NodeTemplate> layout = UILayout::Read(layoutDirectory + kCaseLayout);
  if (!layout) {
    Log::Warning("SkinsScreen: no tile layout; the skins grids stay empty");
    return;
  }
  // Set after the layout has been read, so a failed read leaves a later call free to try again,
  // while a successful one cannot add the tiles twice.
  built_ = true;
  for (int t = 0; t < kTypes; ++t) {
    Node* content = obj_skins[static_cast<size_t>(t)];
    if (content == nullptr) continue;
    std::vector<SkinCase*>& tiles = skinCase[static_cast<size_t>(t)];
    const int count = Skins().SkinCount(t);
    content->ReserveChildren(count);
    for (int id = 0; id < count; ++id) {
      Node& node = Instantiate(scene(), *layout, content, kCaseLayout);
      node.SetName("Case" + std::to_string(id));
      // Row after row, from the top left.
      if (auto* rect = node.GetComponent<RectTransform>()) {
        const int column = id % kColumns, row = id / kColumns;
        rect->anchorMin = rect->anchorMax = glm::vec2(0.5f, 1.0f);
        rect->pivot = glm::vec2(0.5f, 1.0f);
        // Centres the row on the anchor at the grid's top middle. With three columns, columns 0, 1
        // and 2 get -1, 0 and +1 times the tile width plus gap; y then runs negative, downwards,
        // from the padding.
        const float across = (static_cast<float>(column) - (kColumns - 1) * 0.5f) * (kTileWidth + kGap);
        rect->anchoredPosition = glm::vec2(across, -kGridPadding - static_cast<float>(row) * (kTileHeight + kGap));
        rect->sizeDelta = glm::vec2(kTileWidth, kTileHeight);
      }
      SkinCase& tile = node.AddComponent<SkinCase>();
      // The screen and the price go in before Prepare, which ends by drawing the tile and needs
      // both.
      tile.screen = this;
      tile.type_unlock = Skins().UnlockType(t, id);
      tile.unlock_value = Skins().SkinPrice(t, id);
      tiles.push_back(&tile);
      tile.Prepare(t, id);
    }
    // Rounds up, so a partly filled last row counts: 7 tiles in 3 columns give (7 + 2) / 3 = 3
    // rows.
    const int rows = (count + kColumns - 1) / kColumns;
    if (auto* rect = content->GetComponent<RectTransform>()) {
      // Each row brings one gap, and the one after the last row is taken off again: 3 rows have 2
      // gaps between them. The scroll range follows from this height.
      rect->sizeDelta.y = 2.0f * kGridPadding + static_cast<float>(rows) * (kTileHeight + kGap) - kGap;
    }
    // The new tiles show and hide with their tab.
    if (UIAnimation* screen = UIManager::Screen(TabScreen(t))) {
      screen->CollectChildren();
      // Start hid the tab screens, possibly before these tiles existed, so a closed tab is hidden
      // again with them included.
      if (!isSkinsShow[static_cast<size_t>(t)]) screen->HideUI(true);
    }
  }
  // Connected after the tiles are built, behind the built_ check, so a repeated BuildCases call
  // does not connect twice.
  skins_->skinUnlocked.Connect<&SkinsScreen::OnSkinChanged>(this);
  skins_->skinWorn.Connect<&SkinsScreen::OnSkinChanged>(this);
}

void SkinsScreen::OnSkinChanged(int type, int) {
  // Tiles are redrawn even while the screen is closed; the tab strip can wait, because ShowSkins
  // refreshes it on opening.
  UpdateCases(type);
  if (shown_) RefreshSkinsUnlock();
}

int SkinsScreen::caseCount(int type) const {
  return type >= 0 && type < kTypes ? static_cast<int>(skinCase[static_cast<size_t>(type)].size()) : 0;
}

SkinCase* SkinsScreen::Case(int type, int id) const {
  // Also covers the {-1, -1} of an empty active_case, so callers can pass it straight in and test
  // for nullptr.
  if (id < 0 || id >= caseCount(type)) return nullptr;
  return skinCase[static_cast<size_t>(type)][static_cast<size_t>(id)];
}

void SkinsScreen::PrepareSkinCases() {
  for (int t = 0; t < kTypes; ++t) {
    // Passing the tile its own ids resets it: the selection is dropped, the action goes off, and
    // icon and state are fetched anew.
    for (SkinCase* tile : skinCase[static_cast<size_t>(t)]) tile->Prepare(tile->case_type, tile->case_id);
  }
  RefreshSkinsUnlock();
}

void SkinsScreen::ShowSkins() {
  if (shown_) return;
  shown_ = true;
  UIManager::ShowUI(UIManager::id::SkinsTypes, false);
  // Done before OpenTab, while no tab is marked as shown. Afterwards, the refresh would jump the
  // opened tab to the end of its select animation.
  RefreshSkinsUnlock();
  prt_skin->Play();
  if (CameraManager::Instance != nullptr) CameraManager::Instance->UICameraView(true);
  OpenTab();
}

void SkinsScreen::CloseSkins() {
  if (!shown_) return;
  shown_ = false;
  PlayInterface(kSoundRefused);
  UIManager::HideUI(UIManager::id::SkinsTypes, false);
  CloseTab();
  prt_skin->Stop();
  if (MainMenu::Instance != nullptr) MainMenu::Instance->ShowMenuHud();
  if (CameraManager::Instance != nullptr) CameraManager::Instance->UICameraView(false);
  // Raised last, so listeners find the screen already closed and the menu and camera handed back.
  closed.Raise();
}

void SkinsScreen::OpenTab() {
  GameData* state = GameData::data;
  TD_ASSERT(state != nullptr);
  int t = state->cur_skin_tab;
  if (t < 0 || t >= kTypes || !Skins().IsTypeOpen(t)) {
    // A tab that is locked (or out of range in an old save) opens as the hands, always open.
    t = kHands;
    state->cur_skin_tab = t;
  }
  // The states may have changed while this tab was hidden, for example when coins were spent on
  // another one.
  UpdateCases(t);
  // A selection does not survive a change of tab or a reopening of the screen.
  if (SkinCase* selected = Case(active_case.first, active_case.second)) DeactivateCase(*selected);
  const size_t tab = static_cast<size_t>(t);
  if (anim_types[tab] != nullptr) anim_types[tab]->Play("select", 0, 0.0f);
  if (img_but_types[tab][0] != nullptr) img_but_types[tab][0]->color = spr_but_types[0];
  UIManager::ShowUI(TabScreen(t), false);
  isSkinsShow[tab] = true;
  if (scrolls[tab] != nullptr && tab < state->skin_scroll.size()) {
    // Puts back the position CloseTab stored for this tab; the size check covers a saved list with
    // fewer entries than there are tabs.
    scrolls[tab]->SetVerticalNormalizedPosition(state->skin_scroll[tab]);
  }
  // Two -1 arguments stand for the open tab and its worn skin, so the preview starts from what the
  // player has on.
  UpdateSkinUI(-1, -1, false);
}

void SkinsScreen::CloseTab() {
  GameData* state = GameData::data;
  TD_ASSERT(state != nullptr);
  const int t = state->cur_skin_tab;
  if (t < 0 || t >= kTypes) return;
  const size_t tab = static_cast<size_t>(t);
  if (anim_types[tab] != nullptr) anim_types[tab]->Play("unselect", 0, 0.0f);
  if (img_but_types[tab][0] != nullptr) img_but_types[tab][0]->color = spr_but_types[1];
  UIManager::HideUI(TabScreen(t), false);
  isSkinsShow[tab] = false;
  if (scrolls[tab] != nullptr && tab < state->skin_scroll.size()) {
    state->skin_scroll[tab] = scrolls[tab]->verticalNormalizedPosition();
    state->skin_scrollChanged = true;
  }
}

void SkinsScreen::SelectType(int typeID) {
  // The tab already open is refused like a locked one, which avoids closing and reopening it. The
  // hands skip the lock test.
  if (typeID < 0 || typeID >= kTypes || isSkinsShow[static_cast<size_t>(typeID)] ||
      (typeID != kHands && !Skins().IsTypeOpen(typeID))) {
    PlayInterface(kSoundRefused);
    return;
  }
  PlayInterface(kSoundChoice);
  // Must come before cur_skin_tab changes: CloseTab reads it to know which tab to hide and whose
  // scroll position to store.
  CloseTab();
  GameData::data->cur_skin_tab = typeID;
  OpenTab();
}

void SkinsScreen::RefreshSkinsUnlock() {
  // The open tab keeps its selected look when the locks are refreshed while the screen is up.
  auto play = [this](size_t tab, const char* state) {
    if (anim_types[tab] == nullptr) return;
    if (isSkinsShow[tab]) {
      // Starting at 1.0 shows the end pose at once, so a refresh does not replay the animation on
      // the open tab.
      anim_types[tab]->Play("select", 0, 1.0f);
    } else {
      anim_types[tab]->Play(state, 0, 0.0f);
    }
  };
  const size_t hands = static_cast<size_t>(kHands);
  play(hands, "normal");
  if (UIImage* icon = img_but_types[hands][1]) {
    // The hands tab shows the skin being worn, so its icon changes with the player's choice; the
    // other types have a fixed picture or the lock.
    if (SpriteManager::Instance != nullptr)
      icon->SetSprite(SpriteManager::Instance->SkinShared(kHands, Skins().WornSkin(kHands)));
  }
  // The types below kHands are the ones that can be locked, which is why the hands are handled
  // apart, without a lock or a label.
  for (int i = 0; i < kHands; ++i) {
    const size_t tab = static_cast<size_t>(i);
    const bool open = Skins().IsTypeOpen(i);
    play(tab, open ? "normal" : "off");
    if (UIImage* icon = img_but_types[tab][1]) {
      if (open) {
        icon->SetSprite(Skins().spr_bombs[tab]);
      } else {
        icon->SetSprite(std::shared_ptr<Sprite>());
        icon->SetSprite(SkinsManager::spr_lock);
      }
    }
    if (Label* label = text_locked[tab]) {
      label->SetText(open ? std::string() : NumberFormat::UpdateNumber(StaticValues::bombs_unlock[tab]) + "<sprite=3>");
    }
  }
}

void SkinsScreen::UpdateCases(int type) {
  if (type < 0 || type >= kTypes) return;
  for (SkinCase* tile : skinCase[static_cast<size_t>(type)]) tile->UpdateSkinCase();
}

void SkinsScreen::UpdateSkinUI(int type, int id, bool isLocked) {
  // Negative arguments are filled in order, type first, because the worn skin is looked up for
  // that type. With tab 2 open, (-1, -1) previews the worn skin of type 2.
  if (type < 0) type = GameData::data != nullptr ? GameData::data->cur_skin_tab.Get() : 0;
  if (type < 0 || type >= kTypes) {
    Log::Warning("SkinsScreen: no skin type %d to preview", type);
    return;
  }
  if (id < 0) id = Skins().WornSkin(type);
  if (id >= Skins().SkinCount(type)) {
    Log::Warning("SkinsScreen: no skin %d of type %d to preview", id, type);
    return;
  }
  // isLocked comes from the caller and is not checked against ownership here.
  prt_skin->Show(type, id, isLocked);
}

void SkinsScreen::ShowNoCoins(float x, float y, const std::string& text) {
  GameData* state = GameData::data;
  const int t = state != nullptr ? state->cur_skin_tab.Get() : -1;
  if (t < 0 || t >= kTypes) return;
  const size_t tab = static_cast<size_t>(t);
  Node* popup = rect_no_coins[tab];
  // The popup belongs to the open tab's screen, so a tab without one shows no message.
  if (popup == nullptr) return;
  if (auto* rect = popup->GetComponent<RectTransform>(); rect != nullptr && popup->parent() != nullptr) {
    // The point in the popup's parent, which the popup's anchors sit in the middle of.
    const glm::vec3 local = popup->parent()->InverseTransformPoint(glm::vec3(x, y, 0.0f));
    rect->anchoredPosition = glm::vec2(local.x, local.y + kPopupAboveTile);
  }
  if (text_no_coins[tab] != nullptr) text_no_coins[tab]->SetText(text);
  // Played from time 0, so another tap on a skin that costs too much restarts the message.
  if (anim_no_coins[tab] != nullptr) anim_no_coins[tab]->Play("show", 0, 0.0f);
}

void SkinsScreen::ActivateCase(SkinCase& tile) {
  if (GameData::data != nullptr) GameData::data->ActiveCase = tile.case_id;
  PlayInterface(kSoundChoice);
  tile.selected = true;
  if (tile.anim != nullptr) tile.anim->Play("select", 0, 0.0f);
  // Read before CaseAction can change it; the last line needs the state from before the tap.
  const bool worn = Skins().WornSkin(tile.case_type) == tile.case_id;
  tile.SetActionOn(!worn);
  if (SkinCase* previous = Case(active_case.first, active_case.second); previous != nullptr && previous != &tile) {
    // Must precede the new active_case, which this call clears, and the new preview, which it sets
    // back to the worn skin.
    DeactivateCase(*previous);
  }
  active_case = {tile.case_type, tile.case_id};
  tile.UpdateSkinCase();
  const bool owned = Skins().IsOwned(tile.case_type, tile.case_id);
  // A skin not yet owned is previewed as locked, and its tile stays selected with the action
  // button on, so getting it takes a second tap there.
  UpdateSkinUI(tile.case_type, tile.case_id, !owned);
  // An owned skin acts at once: it is worn and the tile lets go. The worn skin's tile stays
  // selected (with its action off) until a second tap.
  if (owned && !worn) CaseAction(tile);
}

void SkinsScreen::DeactivateCase(SkinCase& tile) {
  tile.selected = false;
  if (tile.anim != nullptr) tile.anim->Play("unselect", 0, 0.0f);
  tile.SetActionOn(false);
  // Cleared just when it names this tile, so letting go of one tile cannot drop the selection of
  // another.
  if (active_case.first == tile.case_type && active_case.second == tile.case_id) active_case = {-1, -1};
  tile.UpdateSkinCase();
  UpdateSkinUI(-1, -1, false);
}

void SkinsScreen::CaseAction(SkinCase& tile) {
  using Result = SkinsManager::ActionResult;
  switch (Skins().Action(tile.case_type, tile.case_id)) {
    case Result::wore:
      if (tile.selected) DeactivateCase(tile);
      // The whole type is redrawn, since the skin worn until now has to lose its "InUse" look as
      // well.
      UpdateCases(tile.case_type);
      break;
    case Result::bought:
    case Result::taken:
      // A skin bought or taken is worn at once.
      if (HapticsManager::Instance != nullptr) HapticsManager::Instance->Medium();
      // Deselecting also returns the preview to the worn skin, replacing the locked view shown
      // while the tile was selected.
      if (tile.selected) DeactivateCase(tile);
      UpdateCases(tile.case_type);
      break;
    case Result::notEnoughCoins: {
      if (AudioManager::Instance != nullptr) AudioManager::Instance->PlayNoCurrency();
      if (HapticsManager::Instance != nullptr) HapticsManager::Instance->Heavy();
      glm::vec2 at(0.0f);
      // The popup is placed from the tile's centre on the screen; without a RectTransform it falls
      // back to the screen point (0, 0).
      if (auto* rect = tile.node().GetComponent<RectTransform>()) at = rect->screenRect().center();
      ShowNoCoins(at.x, at.y, Term("no_coins"));
      break;
    }
    // The tile keeps its selection and look, and no sound is played from here.
    case Result::refused: break;
  }
}

}  // namespace td
