/*
 * Fills the level panel and the currency bar from the game state and animates the currency
 * counters. Awake looks the widgets up by path and keeps plain pointers, which are tested for null
 * before use, so a scene without a screen still runs. A currency change arrives as a signal;
 * OnCount turns it into a run, and one repeating tick advances the runs and shows their values
 * through the same Update methods that direct refreshes use. The bomb stacks come from a pointer
 * that has to be set before UpdateBombs can draw them.
 */
#include "screens/GameHUD.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>

#include "core/GameData.h"
#include "core/NumberFormat.h"
#include "core/SkinsManager.h"
#include "platform/anim/Animator.h"
#include "platform/scene/Node.h"
#include "platform/system/Localization.h"
#include "platform/ui/Label.h"
#include "platform/ui/UIImage.h"
#include "screens/UIAnimation.h"
#include "screens/UIManager.h"

namespace td {
namespace {

constexpr int kTaskRowLength = 3;  // three wins a day fill the country task
// Icons 0 to 2 stand for the three wins, so the chest follows at 3; UpdateLevelTask treats higher
// indexes as extras that come and go.
constexpr int kChestIconIndex = 3;
constexpr int kTaskChestOpened = 4;

// A missing screen gives nullptr, which Widget accepts, so Bind can chain the two without checks.
Node* ScreenNode(UIManager::id screen) {
  UIAnimation* anim = UIManager::Screen(screen);
  return anim != nullptr ? &anim->node() : nullptr;
}

template <class T>
T* Widget(Node* screen, const char* path) {
  if (screen == nullptr) return nullptr;
  Node* node = screen->Find(path);
  return node != nullptr ? node->GetComponent<T>() : nullptr;
}

// Without a localization table the key itself is returned, so a label shows its key instead of
// staying empty.
std::string Term(std::string_view term) {
  Localization* table = Localization::Current();
  return table != nullptr ? table->Get(term) : std::string(term);
}

}  // namespace

void GameHUD::Awake() {
  Instance = this;
  Bind();
  ConnectCurrency();
}

// A second try, for a currency manager that did not exist yet in Awake; if the first try
// connected, this does nothing.
void GameHUD::Start() { ConnectCurrency(); }

// The stored manager is only touched while it is still the live instance, because otherwise the
// pointer may outlive the object. Instance is likewise cleared only if it still points here, so a
// newer HUD stays registered.
void GameHUD::OnDestroy() {
  if (currency_ != nullptr && CurrencyManager::Instance == currency_) currency_->countStarted.Disconnect(this);
  currency_ = nullptr;
  if (Instance == this) Instance = nullptr;
}

// The early return keeps the connection single: a second one would handle each count twice.
void GameHUD::ConnectCurrency() {
  if (currency_ != nullptr || CurrencyManager::Instance == nullptr) return;
  currency_ = CurrencyManager::Instance;
  currency_->countStarted.Connect<&GameHUD::OnCount>(this);
}

// A step is the amount times the tick interval, so a run lasts about a second whatever its size:
// at an interval of 0.05, an amount of 100 moves 5 per tick and needs 20 ticks. A new count for
// the same currency replaces the run in progress.
void GameHUD::OnCount(const CurrencyManager::Count& count) {
  Run& run = runs_[static_cast<size_t>(count.currency)];
  run.cur = count.from;
  run.end = count.to;
  // Truncated toward zero in floating point, and never a standstill.
  run.change = static_cast<int>(std::trunc(static_cast<float>(count.amount) * CurrencyManager::updateHUD));
  // Small amounts truncate to zero: at an interval of 0.05, an amount of 10 gives 0.5, cut to 0,
  // and the run would never end.
  if (run.change == 0) run.change = 1;
  run.down = count.deduct;
  run.running = true;
  // All counters share one ticker; scheduling it again while it runs would advance every run twice
  // per interval.
  if (!IsInvoking("CountersTick")) {
    InvokeRepeating("CountersTick", &GameHUD::CountersTick, 0.0f, CurrencyManager::updateHUD);
  }
}

// While a counter has not reached its end it shows the value it passes; the tick that gets
// there shows the end and stops that counter.
void GameHUD::CountersTick() {
  bool anyRunning = false;
  for (size_t i = 0; i < runs_.size(); ++i) {
    Run& run = runs_[i];
    if (!run.running) continue;
    // Added in 64 bits and clamped afterwards, since a step near the limits of int would overflow.
    const int64_t next = static_cast<int64_t>(run.cur) + (run.down ? -run.change : run.change);
    run.cur =
        static_cast<int>(std::clamp<int64_t>(next, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
    // The comparison is not an equality because a step can jump over the end: from 0 to 10 by 3
    // the run passes 3, 6, 9 and 12, and the last tick shows 10.
    const bool there = run.down ? run.cur <= run.end : run.cur >= run.end;
    if (there) run.running = false;
    anyRunning = anyRunning || run.running;
    const int shown = there ? run.end : run.cur;
    switch (static_cast<CurrencyManager::Currency>(i)) {
      case CurrencyManager::Currency::coins: UpdateCoins(shown); break;
      case CurrencyManager::Currency::gems: UpdateGems(shown); break;
      case CurrencyManager::Currency::stars: UpdateStars(shown); break;
    }
  }
  // The ticker stops with the last run; the next OnCount finds it idle and schedules it again.
  if (!anyRunning) CancelInvoke("CountersTick");
}

// Called from Awake only, so the screens must exist by then. Without a UI manager the widget
// pointers stay null.
void GameHUD::Bind() {
  if (UIManager::Instance == nullptr) return;
  Node* currency = ScreenNode(UIManager::id::GameCurrency);
  anim_coins = Widget<Animator>(currency, "Panel/Bar/Coins");
  anim_gems = Widget<Animator>(currency, "Panel/Bar/Gems");
  anim_stars = Widget<Animator>(currency, "Panel/Bar/Stars");
  text_coins = Widget<Label>(currency, "Panel/Bar/Coins");
  text_gems = Widget<Label>(currency, "Panel/Bar/Gems");
  text_stars = Widget<Label>(currency, "Panel/Bar/Stars");
  Node* hud = ScreenNode(UIManager::id::GameHUD);
  text_country = Widget<Label>(hud, "Panel/Country");
  text_order = Widget<Label>(hud, "Panel/Order");
  text_start = Widget<Label>(ScreenNode(UIManager::id::MenuPlay), "Panel/Play/Text");
  anim_bombs = Widget<Animator>(hud, "Panel/Bombs");
  // Both lists are filled by appending, so they are emptied first to keep a repeated call from
  // doubling the slots.
  img_bombs_icons.clear();
  text_bombs.clear();
  if (anim_bombs != nullptr) {
    // The slots in hierarchy order: each holds its icon and its count.
    Node& panel = anim_bombs->node();
    // Each slot adds one entry to both lists, null or not. UpdateBombs relies on their equal
    // length, as it checks its index against the icons only.
    for (int i = 0; i < panel.childCount(); ++i) {
      Node& slot = panel.child(i);
      UIImage* icon = Widget<UIImage>(&slot, "Icon");
      // A slot without an Icon child uses the image on the slot itself.
      img_bombs_icons.push_back(icon != nullptr ? icon : slot.GetComponent<UIImage>());
      text_bombs.push_back(Widget<Label>(&slot, "Count"));
    }
  }
  for (int i = 0; i < kGiftIcons; ++i) {
    char path[32];
    std::snprintf(path, sizeof(path), "Panel/Tasks/Gift%d", i);
    img_country_gift_icons[static_cast<size_t>(i)] = Widget<UIImage>(hud, path);
  }
  Node* menu = ScreenNode(UIManager::id::MenuMain);
  for (int i = 0; i < kBombSlots; ++i) {
    char path[32];
    std::snprintf(path, sizeof(path), "Panel/Slots/Slot%d", i);
    img_slots[static_cast<size_t>(i)] = Widget<UIImage>(menu, path);
  }
}

// The currency refreshes here take no value, so the counters go straight to the stored balances
// without a run.
void GameHUD::ShowGameHUD() {
  UIManager::ShowUI(UIManager::id::GameHUD, false);
  UpdateLevel();
  UpdateLevelTask();
  UpdateBombs();
  UpdateCoins();
  UpdateGems();
  UpdateStars();
}

void GameHUD::HideGameHUD() { UIManager::HideUI(UIManager::id::GameHUD, false); }

void GameHUD::ShowCurrency() {
  if (GameData::data == nullptr || GameData::data->cur_lvl_number.Get() == 0) return;
  UIManager::ShowUI(UIManager::id::GameCurrency, false);
}

void GameHUD::HideCurrency() {
  if (GameData::data == nullptr || GameData::data->cur_lvl_number.Get() == 0) return;
  UIManager::HideUI(UIManager::id::GameCurrency, false);
}

void GameHUD::ShowStars(bool value) {
  if (anim_stars == nullptr) return;
  anim_stars->SetEnabled(true);
  anim_stars->Play(value ? "show" : "off", 0, 0.0f);
}

void GameHUD::UpdateSlot() {
  const GameData* state = GameData::data;
  if (state == nullptr) return;
  const int country = state->cur_country.Get();
  // A country outside the list gives -1, which matches no dot, so all of them are drawn dim and
  // small.
  const int slot = country >= 0 && country < static_cast<int>(state->cur_stack_id.size())
                       ? state->cur_stack_id[static_cast<size_t>(country)]
                       : -1;
  constexpr float kDim = 0.45f;        // the other slots' dots
  constexpr float kShownSize = 30.0f;  // canvas units: the shown slot's dot
  constexpr float kOtherSize = 20.0f;
  for (int i = 0; i < kBombSlots; ++i) {
    UIImage* dot = img_slots[static_cast<size_t>(i)];
    if (dot == nullptr) continue;
    const bool shown = i == slot;
    dot->color = glm::vec4(1.0f, 1.0f, 1.0f, shown ? 1.0f : kDim);
    if (RectTransform* rect = dot->rectTransform()) rect->sizeDelta = glm::vec2(shown ? kShownSize : kOtherSize);
  }
}

void GameHUD::UpdateLevel() {
  const GameData* state = GameData::data;
  if (state == nullptr) return;
  UpdateSlot();
  // Sixteen characters hold any int: "cntr", up to 11 characters for the number and the
  // terminator. Country 3 gives "cntr03".
  char term[16];
  std::snprintf(term, sizeof(term), "cntr%02d", state->cur_country.Get());
  if (text_country != nullptr) text_country->SetText(Term(term));
  current_lvl = state->cur_lvl_number.Get() + 1;
  // The level's number after the tables' own word for it ("Lvl 4", "Stufe 4"): a "#" glued on
  // in code reads as English in every language.
  if (text_order != nullptr) text_order->SetText(Term("menu_lvl") + " " + std::to_string(current_lvl));
  const char* type = state->LevelType == GameData::LvlType::type_bonus ? "type_bonus" : "type_simple";
  // One label carries both lines; the size tags make the play word larger than the level type
  // under it.
  if (text_start != nullptr) text_start->SetText("<size=64>" + Term("menu_play") + "\n<size=45> " + Term(type));
}

// With 2 tasks done, icons 0 and 1 give 1 and icon 2 gives 0. Counts above three are capped, so a
// count of 4 looks the same as 3 here.
int GameHUD::TaskIconState(int icon, int tasks) {
  if (icon == kChestIconIndex) return -1;
  return icon < std::min(tasks, kTaskRowLength) ? 1 : 0;
}

void GameHUD::UpdateLevelTask() {
  const GameData* state = GameData::data;
  if (state == nullptr) return;
  const int country = state->cur_country.Get();
  // A country without an entry counts as having no tasks done.
  const int tasks = country >= 0 && country < static_cast<int>(state->daily_tasks.size())
                        ? state->daily_tasks[static_cast<size_t>(country)]
                        : 0;
  int shown = 0;
  for (int i = 0; i < kGiftIcons; ++i) {
    UIImage* icon = img_country_gift_icons[static_cast<size_t>(i)];
    if (icon == nullptr) continue;
    // The first four icons change only their sprite; the extras change only whether they are
    // active.
    if (i <= kChestIconIndex) {
      const int look = TaskIconState(i, tasks);
      icon->SetSprite(look < 0 ? kChestIcon : spr_gift[static_cast<size_t>(look)]);
    } else {
      icon->node().SetActive(TaskExtraIconsShown(tasks));
    }
    // Counted after the switch above, because both the centring and the width of the backing
    // depend on the icons that are now active.
    shown += icon->node().activeSelf() ? 1 : 0;
  }
  // The icons that show stand in the middle of their row, at the spacing the layout gives the
  // first two.
  const UIImage* first = img_country_gift_icons[0];
  const UIImage* second = img_country_gift_icons[1];
  if (first == nullptr || second == nullptr || first->rectTransform() == nullptr || second->rectTransform() == nullptr)
    return;
  // Read from positions that the loop below rewrites. While both icons show they stay one spacing
  // apart, so repeated refreshes do not drift.
  const float spacing = second->rectTransform()->anchoredPosition.x - first->rectTransform()->anchoredPosition.x;
  int at = 0;
  for (UIImage* icon : img_country_gift_icons) {
    if (icon == nullptr || !icon->node().activeSelf() || icon->rectTransform() == nullptr) continue;
    // Four icons at a spacing of 60 land at -90, -30, 30 and 90; hidden ones are skipped and leave
    // no gap.
    icon->rectTransform()->anchoredPosition.x =
        spacing * (static_cast<float>(at++) - 0.5f * static_cast<float>(shown - 1));
  }
  // The row's backing as wide as what it holds, with the margin the layout gives its ends.
  if (Node* row = first->node().parent()) {
    if (RectTransform* backing = row->GetComponent<RectTransform>()) {
      // The margin is the height the backing has beyond an icon, never negative. With a backing 70
      // high, icons of 50 by 50 and a spacing of 60, four icons give 180 + 50 + 20 = 250.
      const float margin = std::max(0.0f, backing->sizeDelta.y - first->rectTransform()->sizeDelta.y);
      backing->sizeDelta.x = spacing * static_cast<float>(shown - 1) + first->rectTransform()->sizeDelta.x + margin;
    }
  }
}

// The table is indexed by the kind's number, so its order must follow BombType. A number outside
// it gives white, which leaves the image untinted.
glm::vec4 GameHUD::BombColor(int bombType) {
  // gen, black, mul, ball, rocket, bonus
  static constexpr glm::vec4 kColors[] = {{0.95f, 0.30f, 0.25f, 1.0f}, {0.20f, 0.20f, 0.24f, 1.0f},
                                          {0.35f, 0.75f, 0.35f, 1.0f}, {0.30f, 0.55f, 0.95f, 1.0f},
                                          {0.95f, 0.65f, 0.15f, 1.0f}, {0.85f, 0.40f, 0.90f, 1.0f}};
  constexpr int count = static_cast<int>(sizeof(kColors) / sizeof(kColors[0]));
  return bombType >= 0 && bombType < count ? kColors[bombType] : glm::vec4(1.0f);
}

// The colour is chosen first because moving the icon into the image empties the pointer tested
// here. With an icon the tint is white, so the picture keeps its own colours.
void GameHUD::ShowBombIcon(UIImage& image, int bombType, std::shared_ptr<Sprite> icon) {
  image.color = icon != nullptr ? glm::vec4(1.0f) : BombColor(bombType);
  image.SetSprite(std::move(icon));
}

void GameHUD::UpdateBombs() {
  const int n = levelBombs_ != nullptr ? static_cast<int>(levelBombs_->size()) : 0;
  // The animator's states are named after the number of stacks, "0" to "3"; with no level the
  // panel plays "0" and the icons are left alone.
  if (anim_bombs != nullptr) anim_bombs->Play(std::to_string(std::min(n, kBombSlots)), 0, 0.0f);
  if (n <= 0) return;
  const SkinsManager* skins = SkinsManager::Instance;
  for (int i = 0; i < n && i < static_cast<int>(img_bombs_icons.size()); ++i) {
    const BombInfo& stack = (*levelBombs_)[static_cast<size_t>(i)];
    const int kind = static_cast<int>(stack.bombType);
    // The icon follows the worn skin.
    if (UIImage* icon = img_bombs_icons[static_cast<size_t>(i)]) {
      // A kind outside the skins' range, or no skins manager, passes a null icon, and ShowBombIcon
      // falls back to the tint.
      ShowBombIcon(*icon, kind,
                   skins != nullptr && kind >= 0 && kind < kBombTypeCount ? skins->spr_bombs[static_cast<size_t>(kind)]
                                                                          : nullptr);
    }
    if (Label* count = text_bombs[static_cast<size_t>(i)]) count->SetText(std::to_string(stack.bombCount));
  }
}

// The counter's record is updated even without widgets. A count-up calls this on every tick, so
// the bump is played again each time.
void GameHUD::Show(Counter& counter, Animator* anim, Label* label, const char* icon, int value) {
  counter.value = value;
  counter.text = NumberFormat::UpdateNumber(value);
  ++counter.refreshes;
  if (anim != nullptr) anim->Play("show3", 0, 0.0f);
  if (label != nullptr) label->SetText(std::string(icon) + counter.text);
}

void GameHUD::UpdateCoins() {
  if (GameData::data != nullptr) UpdateCoins(GameData::data->coins);
}
void GameHUD::UpdateGems() {
  if (GameData::data != nullptr) UpdateGems(GameData::data->gems);
}
void GameHUD::UpdateStars() {
  if (GameData::data != nullptr) UpdateStars(GameData::data->stars);
}
// The sprite tag goes only into the label; the counter's text holds the number alone.
void GameHUD::UpdateCoins(int value) { Show(coins_, anim_coins, text_coins, "<sprite=0> ", value); }
void GameHUD::UpdateGems(int value) { Show(gems_, anim_gems, text_gems, "<sprite=1> ", value); }
void GameHUD::UpdateStars(int value) { Show(stars_, anim_stars, text_stars, "<sprite=3> ", value); }

}  // namespace td
