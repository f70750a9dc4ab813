/*
 * Runs the bomb upgrades screen, one row per bomb kind, and sells the levels. Awake works out the
 * bar scales and then binds the widgets. RefreshUpgrades draws a row from the saved state and
 * records its button state, which OnButton later uses to choose between paying with wrenches and
 * the free daily upgrade. Both routes end in UpgradeSuccess, which raises the level, redraws the
 * row and announces the purchase. Widgets may be null, so the rules also work without a screen.
 */
#include "meta/UpgradeManager.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "core/CurrencyManager.h"
#include "core/GameData.h"
#include "core/NumberFormat.h"
#include "core/SkinsManager.h"
#include "core/StaticValues.h"
#include "media/AudioManager.h"
#include "platform/anim/Animator.h"
#include "platform/scene/Node.h"
#include "platform/system/Assert.h"
#include "platform/system/Localization.h"
#include "platform/system/Log.h"
#include "platform/ui/ActionRegistry.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/Slider.h"
#include "platform/ui/UIImage.h"
#include "screens/GameHUD.h"
#include "screens/UIAnimation.h"
#include "screens/UIManager.h"

namespace td {
namespace {

constexpr const char* kBombIcon = "bomb";
constexpr const char* kLockIcon = "lock";

// With no localization table the key itself is shown, so text is still drawn.
std::string Term(std::string_view term) {
  Localization* table = Localization::Current();
  return table != nullptr ? table->Get(term) : std::string(term);
}

// Gives nullptr when the root, the node at PATH or the component is missing, so callers can bind a
// partial layout and test each pointer later.
template <class T>
T* Widget(Node* root, const std::string& path) {
  if (root == nullptr) return nullptr;
  Node* node = root->Find(path);
  return node != nullptr ? node->GetComponent<T>() : nullptr;
}

// GameData must exist before any call that reads levels, unlocks or wrenches.
GameData& State() {
  TD_ASSERT(GameData::data != nullptr);
  return *GameData::data;
}

void PlaySound(int id) {
  if (AudioManager::Instance != nullptr) AudioManager::Instance->PlayInterface(id);
}

// Guards the per-kind arrays: an id must pass here before it is used as an index.
bool ValidKind(int kind) { return kind >= 0 && kind < UpgradeManager::kKinds; }

std::string TwoDecimals(float value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.2f", static_cast<double>(value));
  return text;
}

}  // namespace

UpgradeManager* UpgradeManager::Instance = nullptr;

// The names are the animator states that SetButton plays, so they must match those in the button's
// animator.
const char* UpgradeManager::StateName(ButtonState state) {
  switch (state) {
    case ButtonState::coins: return "coins";
    case ButtonState::ads: return "ads";
    case ButtonState::off: return "off";
  }
  return "off";
}

void UpgradeManager::RegisterActions(ActionRegistry& actions) {
  actions.Register("UpgradeManager.HideUpgrades", [] {
    // The instance is looked up when the action fires, so it can be registered before a manager
    // exists and does nothing while there is none.
    if (UpgradeManager::Instance != nullptr) UpgradeManager::Instance->HideUpgrades();
  });
}

void UpgradeManager::Awake() {
  Instance = this;
  buttonState_.fill(ButtonState::off);
  // The bars of all rows share one scale, taken from the largest top-level radius and damage of
  // any kind, so rows can be compared by eye. Bind uses these maxima for the slider ranges, so
  // they must be ready before it runs.
  maxRadius = maxDamage = 0.0f;
  for (int kind = 0; kind < StaticValues::kBombPowerKinds; ++kind) {
    maxRadius = std::max(maxRadius, StaticValues::BombRadius(kind, kMaxLevel));
    maxDamage = std::max(maxDamage, StaticValues::BombDamage(kind, kMaxLevel));
  }
  Bind();
}

void UpgradeManager::OnDestroy() {
  // Clears the pointer only if it is still this object's, so a manager that woke later stays
  // reachable.
  if (Instance == this) Instance = nullptr;
}

void UpgradeManager::Bind() {
  if (UIManager::Instance == nullptr) return;
  const UIAnimation* screen = UIManager::Screen(UIManager::id::GameUpgrades);
  Node* root = screen != nullptr ? &screen->node() : nullptr;
  for (int kind = 0; kind < kKinds; ++kind) {
    const size_t k = static_cast<size_t>(kind);
    Node* row = root != nullptr ? root->Find("Panel/Card/Bombs/Bomb" + std::to_string(kind)) : nullptr;
    if (row == nullptr) {
      if (root != nullptr) Log::Warning("UpgradeManager: the upgrades screen has no row for bomb kind %d", kind);
      // A missing row leaves its pointers unset and the remaining kinds are still bound.
      continue;
    }
    text_lvls[k] = Widget<Label>(row, "Level");
    text_locked[k] = Widget<Label>(row, "Locked");
    img_icons[k] = Widget<UIImage>(row, "Icon");
    obj_bombs_info[k] = row->Find("Info");
    anim_buttons[k] = Widget<Animator>(row, "Info/Button");
    buttons[k] = Widget<Button>(row, "Info/Button");
    text_prices[k] = Widget<Label>(row, "Info/Button/Text");
    sliders[k] = {Widget<Slider>(row, "Info/Radius"), Widget<Slider>(row, "Info/Damage")};
    text_sliders[k] = {Widget<Label>(row, "Info/Radius/Value"), Widget<Label>(row, "Info/Damage/Value")};
    // The range starts at a fraction of the maximum instead of zero, so a bar's length is not
    // proportional to its value.
    if (sliders[k][0] != nullptr) sliders[k][0]->SetRange(kBarFloor * maxRadius, maxRadius);
    if (sliders[k][1] != nullptr) sliders[k][1]->SetRange(kBarFloor * maxDamage, maxDamage);
    // KIND is captured by value, so each button keeps its own row's number after the loop moves
    // on.
    if (buttons[k] != nullptr) buttons[k]->onClick = [this, kind] { OnButton(kind); };
  }
}

bool UpgradeManager::Unlocked(int kind) const {
  return ValidKind(kind) && State().unlock_bombs[static_cast<size_t>(kind)] >= 1;
}

int UpgradeManager::Level(int kind) const {
  // A saved level outside 0 to kMaxLevel is read as the nearest bound, and an invalid kind as
  // level 0. Code here should read levels through this method, not from the saved array.
  return ValidKind(kind) ? std::clamp<int>(State().upgrade_bombs[static_cast<size_t>(kind)], 0, kMaxLevel) : 0;
}

// The price rises in a straight line from kFirstPrice at level 0 to kLastPrice at kMaxLevel, with
// fractions cut off. LEVEL is the level owned before buying, and nothing is sold at kMaxLevel, so
// the last sale is priced one step before the end of the line.
int UpgradeManager::PriceAt(int level) {
  const float share = static_cast<float>(level) / static_cast<float>(kMaxLevel);
  return static_cast<int>(
      std::trunc(static_cast<float>(kFirstPrice) + static_cast<float>(kLastPrice - kFirstPrice) * share));
}

int UpgradeManager::GetPrice(int bombID) const { return PriceAt(Level(bombID)); }

void UpgradeManager::ShowUpgrades() {
  UIManager::ShowUI(UIManager::id::GameUpgrades, false);
  GameData& state = State();
  // Read through Get and stored in TempCountry each time the screen opens.
  state.TempCountry = state.cur_country.Get();
  for (int kind = 0; kind < kKinds; ++kind) RefreshUpgrades(kind);
}

void UpgradeManager::HideUpgrades() {
  PlaySound(kCloseSound);
  UIManager::HideUI(UIManager::id::GameUpgrades, false);
  upgradesHidden.Raise();
}

void UpgradeManager::SetButton(int kind, ButtonState state) {
  // The state is kept even without an animator, because OnButton and RowView read it from here.
  buttonState_[static_cast<size_t>(kind)] = state;
  if (Animator* anim = anim_buttons[static_cast<size_t>(kind)]) anim->Play(StateName(state), 0, 0.0f);
}

// Level, price and wrenches are read fresh, but the button state dates from the last
// RefreshUpgrades, so refresh the row before relying on it. An invalid kind gives a default Row.
UpgradeManager::Row UpgradeManager::RowView(int kind) const {
  Row row;
  if (!ValidKind(kind)) return row;
  const GameData& state = State();
  row.locked = !Unlocked(kind);
  row.level = Level(kind);
  row.price = GetPrice(kind);
  row.wrenches = state.wrenches[static_cast<size_t>(kind)];
  row.button = buttonState_[static_cast<size_t>(kind)];
  row.radius = StaticValues::BombRadius(kind, row.level);
  row.damage = StaticValues::BombDamage(kind, row.level);
  return row;
}

void UpgradeManager::RefreshUpgrades(int bombID) {
  if (!ValidKind(bombID)) return;
  const size_t k = static_cast<size_t>(bombID);
  const GameData& state = State();
  if (!Unlocked(bombID)) {
    if (text_lvls[k] != nullptr) text_lvls[k]->SetText(Term("locked"));
    if (text_locked[k] != nullptr) {
      text_locked[k]->SetText(NumberFormat::UpdateNumber(StaticValues::bombs_unlock[k]) + "<sprite=3>");
    }
    if (obj_bombs_info[k] != nullptr) obj_bombs_info[k]->SetActive(false);
    if (img_icons[k] != nullptr) {
      img_icons[k]->SetSprite(kLockIcon);
      // White removes the kind's tint, which an earlier unlocked drawing may have left.
      img_icons[k]->color = glm::vec4(1.0f);
    }
    // The button goes with the info panel; its state says no upgrade can be bought.
    buttonState_[k] = ButtonState::off;
    return;
  }
  const int level = Level(bombID);
  if (level >= kMaxLevel) {
    SetButton(bombID, ButtonState::off);
    if (text_lvls[k] != nullptr) text_lvls[k]->SetText(Term("upg_max"));
  } else {
    SetButton(bombID, bombID == state.daily_ads_upgrade_id ? ButtonState::ads : ButtonState::coins);
    // Saved levels count from 0 and the player's from 1: a saved 2 is shown as 3.
    if (text_lvls[k] != nullptr) text_lvls[k]->SetText(Term("menu_lvl") + " " + std::to_string(level + 1));
    const int price = GetPrice(bombID);
    // Holding exactly the price counts as enough and shows green.
    const int held = state.wrenches[k];
    scratch_ = "+1 " + Term("menu_lvl") + (held < price ? " - <color=red>" : " - <color=green>") +
               std::to_string(held) + "<color=yellow>/" + std::to_string(price) + "<sprite=0>";
    if (text_prices[k] != nullptr) text_prices[k]->SetText(scratch_);
  }
  if (text_locked[k] != nullptr) text_locked[k]->SetText("");
  if (obj_bombs_info[k] != nullptr) obj_bombs_info[k]->SetActive(true);
  if (img_icons[k] != nullptr) {
    // The worn skin's picture of the kind, once the snapshots have made it; else the tinted icon.
    const SkinsManager* skins = SkinsManager::Instance;
    // Copying the shared pointer keeps the picture alive while it is handed to the icon.
    std::shared_ptr<Sprite> picture = skins != nullptr ? skins->spr_bombs[static_cast<size_t>(bombID)] : nullptr;
    if (picture != nullptr) {
      GameHUD::ShowBombIcon(*img_icons[k], bombID, std::move(picture));
    } else {
      img_icons[k]->SetSprite(kBombIcon);
      img_icons[k]->color = GameHUD::BombColor(bombID);
    }
  }
  const float values[2] = {StaticValues::BombRadius(bombID, level), StaticValues::BombDamage(bombID, level)};
  for (size_t bar = 0; bar < 2; ++bar) {
    if (Slider* slider = sliders[k][bar]) slider->SetValueWithoutNotify(values[bar]);
    if (Label* label = text_sliders[k][bar]) label->SetText(TwoDecimals(values[bar]));
  }
}

void UpgradeManager::OnButton(int kind) {
  // The press follows the state last drawn; the method it calls checks again that the kind can be
  // upgraded.
  switch (buttonState_[static_cast<size_t>(kind)]) {
    case ButtonState::coins: UpgradePrice(kind); return;
    case ButtonState::ads: UpgradeAds(kind); return;
    case ButtonState::off: return;
  }
}

void UpgradeManager::UpgradePrice(int bombID) {
  PlaySound(kBuySound);
  // The top level and a locked kind have no next level to sell, whatever the button shows.
  if (!Unlocked(bombID) || Level(bombID) >= kMaxLevel) return;
  // Set before the payment, since the success callback carries no kind and UpgradeSuccess reads it
  // from here.
  bomb_id_selected = bombID;
  TD_ASSERT(CurrencyManager::Instance != nullptr);
  CurrencyManager::Instance->TryDeductWrenches(GetPrice(bombID), bombID, [this] { UpgradeSuccess(); });
}

// The level goes up first, so both the redrawn row and the listeners of upgradeBought see the new
// value. It charges nothing: the caller must have taken the wrenches or used up the free grant.
void UpgradeManager::UpgradeSuccess() {
  UpgradeBomb(bomb_id_selected, 1);
  RefreshUpgrades(bomb_id_selected);
  upgradeBought.Raise(bomb_id_selected);
}

void UpgradeManager::UpgradeBomb(int id, int add_value) {
  if (!ValidKind(id)) return;
  GameData& state = State();
  ProtectedInt& level = state.upgrade_bombs[static_cast<size_t>(id)];
  // ADD_VALUE is added to the clamped level, so an out-of-range saved value is also brought back
  // into range. One below the top, adding 3 still gives kMaxLevel.
  level = std::clamp(Level(id) + add_value, 0, kMaxLevel);
  // Set on every valid call, even when clamping leaves the level unchanged.
  state.upgrade_bombsChanged = true;
}

void UpgradeManager::UpgradeAds(int bombID) {
  GameData& state = State();
  // The id is compared with today's free kind again, so a button state left from an earlier
  // drawing cannot grant a second upgrade.
  if (!ValidKind(bombID) || bombID != state.daily_ads_upgrade_id || !Unlocked(bombID) || Level(bombID) >= kMaxLevel) {
    return;
  }
  PlaySound(kBuySound);
  // One grant for the kind named; the day's check names none again.
  state.daily_ads_upgrade_id = kNoFreeUpgrade;
  // The grant is cleared before this point, so the redraw in UpgradeSuccess shows the coins
  // button, or off at the top level, instead of the ads one.
  bomb_id_selected = bombID;
  UpgradeSuccess();
}

}  // namespace td
