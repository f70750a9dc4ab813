/*
 * Draws the cases of a reward chest, pays them at once and then reveals them one after another.
 * OpenChest is the entry: DrawChest advances the player's counters and fills draw_, the amounts
 * are paid, chestPaid is raised, and ShowReward follows after a delay. From there RevealTick moves
 * curCaseID_ through draw_ until the OK button comes alive, and RewardReceived closes the screen
 * and runs the owner's callback. Apart from the reward tables, the drawing functions work on the
 * state, skins and generator they are given, while the screen functions read draw_ and the widgets
 * found by Bind.
 */
#include "rewards/ChestManager.h"

#include <algorithm>
#include <cstdio>

#include "core/CurrencyManager.h"
#include "core/GameData.h"
#include "core/SkinsManager.h"
#include "core/SpriteManager.h"
#include "core/StaticValues.h"
#include "media/AudioManager.h"
#include "platform/anim/Animator.h"
#include "platform/scene/Node.h"
#include "platform/scene/Scene.h"
#include "platform/system/Assert.h"
#include "platform/system/Localization.h"
#include "platform/system/Log.h"
#include "platform/system/Random.h"
#include "platform/ui/ActionRegistry.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UIImage.h"
#include "screens/RewardAnimationHUD.h"
#include "screens/UIAnimation.h"
#include "screens/UIManager.h"

namespace td {
namespace {

// Case counts: a common chest has 3 cases when r > 65 (34 in 100), a rare one 3 when r <= 50
// (51 in 100), r drawn from [0, 100).
constexpr int kCommonThreeAbove = 65;
constexpr int kRareThreeUpTo = 50;
// An epic chest carries a skin again after 10 to 19 more, a fantastic one after 5 to 9.
constexpr int kEpicSkinGap[2] = {10, 20};
constexpr int kFantasticSkinGap[2] = {5, 10};
constexpr float kCaseGap = 20.0f;  // canvas units between two cases in their row

// Case backgrounds: 0 currency, 1 wrenches, 2 skin, 3 the extra case; icons: 0 coin, 1 gem,
// 3 the extra case (2 is unused: wrench cases show the bomb, skin cases the skin).
constexpr glm::vec4 kCaseBacks[4] = {
    {0.16f, 0.32f, 0.70f, 1.0f}, {0.28f, 0.40f, 0.52f, 1.0f}, {0.55f, 0.22f, 0.70f, 1.0f}, {0.85f, 0.55f, 0.10f, 1.0f}};
// Entry 2 serves a wrench case whose bomb kind has no sprite, and entry 3 also stands in for a
// skin whose sprite is not found.
constexpr const char* kCaseIcons[4] = {"coin", "gem", "wrench", "badge"};

// Without a localization table the term itself is returned, so a label shows its key instead of
// failing.
std::string Term(std::string_view term) {
  Localization* table = Localization::Current();
  return table != nullptr ? table->Get(term) : std::string(term);
}

// A null root or an unknown path gives nullptr. Bind can therefore run on a screen that lacks some
// widgets, and the code that uses a widget has to test its pointer first.
template <class T>
T* Widget(Node* root, const std::string& path) {
  if (root == nullptr) return nullptr;
  Node* node = root->Find(path);
  return node != nullptr ? node->GetComponent<T>() : nullptr;
}

// KIND indexes both arrays unchecked, so it must lie in 0 to kBombKinds - 1. The level limit is
// exclusive: an unlocked kind at level 98 still takes wrenches, one at 99 does not.
bool CanTakeWrenches(const GameData& state, int kind) {
  return state.unlock_bombs[static_cast<size_t>(kind)] != 0 &&
         state.upgrade_bombs[static_cast<size_t>(kind)] < ChestManager::kMaxUpgradeLevel;
}

// ROW is a chest type from 0 to 4, or kExtraCaseRow. The upper bound is exclusive as in the other
// draws: a row with 10 and 20 pays 10 to 19.
int TableDraw(Random& random, const std::array<ProtectedInt, StaticValues::kChestRewardEntries>& low,
              const std::array<ProtectedInt, StaticValues::kChestRewardEntries>& high, int row) {
  return random.Range(static_cast<int>(low[static_cast<size_t>(row)]),
                      static_cast<int>(high[static_cast<size_t>(row)]));
}

// Sound and the reward icons are there in the game; a check scene may have neither (optional).
void PlayInterface(int id) {
  if (AudioManager::Instance != nullptr) AudioManager::Instance->PlayInterface(id);
}

// A normalizedTime of 1 enters the state at its end, which gives the final pose without playing
// the way there.
void PlayState(Animator* anim, const char* state, float normalizedTime = 0.0f) {
  if (anim != nullptr) anim->Play(state, 0, normalizedTime);
}

}  // namespace

ChestManager* ChestManager::Instance = nullptr;

// The order follows ChestType, and the names become part of localization keys such as
// "chest_golden", so renaming one here loses its title. A type out of range reads as "common".
const char* ChestManager::TypeName(int type) {
  static constexpr const char* kNames[kChestTypes] = {"common", "rare", "golden", "epic", "fantastic"};
  return type >= 0 && type < kChestTypes ? kNames[type] : "common";
}

// Adds up the coin cases among the first caseCount entries. There can be several, because wrench
// and skin cases may fall back to coins: 120 from case 0 and 80 from a fallen-back case 2 make
// 200.
int ChestManager::Draw::coins() const {
  int sum = 0;
  for (int i = 0; i < caseCount; ++i)
    sum +=
        cases[static_cast<size_t>(i)].rewardType == RewardType::coins ? cases[static_cast<size_t>(i)].rewardValue : 0;
  return sum;
}

int ChestManager::Draw::gems() const {
  int sum = 0;
  for (int i = 0; i < caseCount; ++i)
    sum += cases[static_cast<size_t>(i)].rewardType == RewardType::gems ? cases[static_cast<size_t>(i)].rewardValue : 0;
  return sum;
}

// Both wrench slots count towards one sum although they may belong to different bomb kinds. Paying
// has to go case by case with rewardTypeID, as OpenChest does.
int ChestManager::Draw::wrenches() const {
  int sum = 0;
  for (int i = 0; i < caseCount; ++i) {
    const RewardType t = cases[static_cast<size_t>(i)].rewardType;
    if (t == RewardType::wrenches1 || t == RewardType::wrenches2) sum += cases[static_cast<size_t>(i)].rewardValue;
  }
  return sum;
}

// DrawCase gives a skin at index 4 alone, so there is one at most. The pointer leads into this
// Draw and must not be kept past its life or past the next chest written into it.
const ChestManager::Case* ChestManager::Draw::skin() const {
  for (int i = 0; i < caseCount; ++i) {
    if (cases[static_cast<size_t>(i)].rewardType == RewardType::skin) return &cases[static_cast<size_t>(i)];
  }
  return nullptr;
}

// ---- The rules ----------------------------------------------------------------------------

int ChestManager::CaseCount(int type, GameData& state, Random& random) {
  // Drawn before the switch even for the types that ignore it, so a call uses up this number
  // whatever the type. Moving it into the cases would shift the later results of a seeded
  // generator.
  const int r = random.Range(0, 100);
  switch (static_cast<ChestType>(type)) {
    case ChestType::common: return r > kCommonThreeAbove ? 3 : 2;
    case ChestType::rare: return r <= kRareThreeUpTo ? 3 : 4;
    case ChestType::golden: return 4;
    case ChestType::epic: {
      // The counter already includes this chest, because DrawChest raises it first. With a
      // threshold of 12, the chest that brings the counter to 12 gets five cases, and the
      // threshold moves on to a value from 22 to 31.
      const int opened = state.chests_opened[static_cast<size_t>(type)];
      if (opened < state.chest_skin_epic) return 4;
      state.chest_skin_epic = opened + random.Range(kEpicSkinGap[0], kEpicSkinGap[1]);
      return 5;
    }
    case ChestType::fantastic: {
      // Same scheme with the shorter gap: reaching a threshold of 8 at the eighth chest sets the
      // next one to 13 to 17.
      const int opened = state.chests_opened[static_cast<size_t>(type)];
      if (opened < state.chest_skin_fantastic) return 4;
      state.chest_skin_fantastic = opened + random.Range(kFantasticSkinGap[0], kFantasticSkinGap[1]);
      return 5;
    }
  }
  // Reached for a type outside the enum. Two cases mean coins and gems.
  return 2;
}

void ChestManager::DrawCase(int i, int row, const GameData& state, const SkinsManager* skins, Random& random,
                            int& prevWrenchID, Case& out) {
  // Starts from a blank case, so the coin and gem cases keep a rewardTypeID of -1 and nothing of
  // an earlier chest stays behind.
  out = Case{};
  out.extra = row == kExtraCaseRow;
  // The case index doubles as the reward type, from 0 for coins to 4 for a skin. This is why a
  // skin needs a chest with five cases.
  RewardType type = static_cast<RewardType>(std::clamp(i, 0, kMaxCases - 1));
  // A reward that cannot be given falls back to coins or gems, drawn at random, same row.
  auto fallBack = [&] { type = static_cast<RewardType>(random.Range(0, 2)); };
  if (type == RewardType::wrenches1) {
    // Counting the able kinds first is what lets the redraw loop below end: with none able it
    // would run for ever.
    int able = 0;
    for (int kind = 0; kind < kBombKinds; ++kind) able += CanTakeWrenches(state, kind) ? 1 : 0;
    if (able == 0) {
      // No kind was given here, so the second wrench case must have none to avoid.
      prevWrenchID = -1;
      fallBack();
    } else {
      // Redrawing until the kind fits gives the able kinds equal chances; stepping on to the next
      // able one would favour kinds that follow a blocked one.
      int kind = random.Range(0, kBombKinds);
      while (!CanTakeWrenches(state, kind)) kind = random.Range(0, kBombKinds);
      out.rewardTypeID = kind;
      prevWrenchID = kind;
    }
  } else if (type == RewardType::wrenches2) {
    int able = 0;
    for (int kind = 0; kind < kBombKinds; ++kind) able += CanTakeWrenches(state, kind) ? 1 : 0;
    // With one kind able, the second case goes to it again.
    if (able < 2) prevWrenchID = -1;
    if (able == 0) {
      fallBack();
    } else {
      // With two or more kinds able, the second case goes to a different kind: if 1 and 4 are able
      // and case 2 took 1, this repeats until it hits 4. With a single kind able, prevWrenchID was
      // cleared above, else the loop would exclude the one kind it could accept.
      int kind = random.Range(0, kBombKinds);
      while (kind == prevWrenchID || !CanTakeWrenches(state, kind)) kind = random.Range(0, kBombKinds);
      out.rewardTypeID = kind;
    }
  } else if (type == RewardType::skin) {
    // The search stops at the first type that still has a skin to give. A null skins manager
    // counts as having none, so the case falls back.
    bool any = false;
    for (int t = 0; t < kBombKinds && skins != nullptr && !any; ++t) any = skins->GetRewardSkin(t) != -1;
    if (!any) {
      fallBack();
    } else {
      // Ends because at least one type answered with an id just above, so it relies on
      // GetRewardSkin still answering for that type.
      int t = random.Range(0, kBombKinds);
      int id = skins->GetRewardSkin(t);
      while (id == -1) {
        t = random.Range(0, kBombKinds);
        id = skins->GetRewardSkin(t);
      }
      out.rewardTypeID = t;
      out.rewardValue = id;
    }
  }
  // The type is final now. A fallen-back case is stored as plain coins or gems, so paying and
  // showing need no special treatment for it.
  out.rewardType = type;
  switch (type) {
    case RewardType::coins:
      out.rewardValue = TableDraw(random, StaticValues::RewardCoinsMin, StaticValues::RewardCoinsMax, row);
      break;
    case RewardType::gems:
      out.rewardValue = TableDraw(random, StaticValues::RewardGemsMin, StaticValues::RewardGemsMax, row);
      break;
    case RewardType::wrenches1:
    case RewardType::wrenches2:
      out.rewardValue = TableDraw(random, StaticValues::RewardWrenchesMin, StaticValues::RewardWrenchesMax, row);
      break;
    // A skin has no amount: rewardValue already holds the skin id.
    case RewardType::skin: break;
  }
}

ChestManager::Draw ChestManager::DrawChest(int type, bool showAdsOffer, GameData& state, const SkinsManager* skins,
                                           Random& random) {
  Draw draw;
  // The clamp comes before the type is used as an index and a table row; a type of 9 opens a
  // fantastic chest.
  draw.type = std::clamp(type, 0, kChestTypes - 1);
  // Must precede CaseCount, which compares the counter including this chest with the skin
  // thresholds.
  state.chests_opened[static_cast<size_t>(draw.type)] += 1;
  state.chests_openedChanged = true;
  state.CurrentChestType = draw.type;
  draw.caseCount = CaseCount(draw.type, state, random);
  // With four cases the extra one is any of 0 to 3. A value of -1 matches no index, so no case
  // uses the extra row.
  draw.adsCaseID = showAdsOffer ? random.Range(0, draw.caseCount) : -1;
  // Carries the kind of the first wrench case to the second within this chest, and starts empty
  // for the next chest.
  int prevWrenchID = -1;
  for (int i = 0; i < draw.caseCount; ++i) {
    // The extra case changes its row, not its kind of reward: in a golden chest with adsCaseID 1,
    // the gems come from row 5 and the other cases from row 2.
    const int row = i == draw.adsCaseID ? kExtraCaseRow : draw.type;
    DrawCase(i, row, state, skins, random, prevWrenchID, draw.cases[static_cast<size_t>(i)]);
  }
  return draw;
}

// ---- The reward screen ----------------------------------------------------------------------

void ChestManager::RegisterActions(ActionRegistry& actions) {
  // The action looks up Instance when it fires, so it may outlive a manager and does nothing while
  // there is none.
  actions.Register("ChestManager.RewardReceived", [] {
    if (Instance != nullptr) Instance->RewardReceived();
  });
}

void ChestManager::Awake() {
  Instance = this;
  labelScratch_.reserve(64);
  Bind();
}

void ChestManager::OnDestroy() {
  // The test keeps a newer manager in place if its Awake ran before this one was destroyed.
  if (Instance == this) Instance = nullptr;
}

void ChestManager::Bind() {
  // If the screen or its panel is missing, the widget pointers stay null. A chest is then still
  // drawn, paid and stepped through, with nothing to see.
  UIAnimation* screen = UIManager::Screen(UIManager::id::RewardOpenChest);
  Node* panel = screen != nullptr ? screen->node().Find("Panel") : nullptr;
  if (panel == nullptr) return;
  text_chest = Widget<Label>(panel, "Title");
  for (int i = 0; i < kMaxCases; ++i) {
    // The case node itself carries the animator and the background image; the icon and the text
    // are its children.
    const std::string path = "Cases/Case" + std::to_string(i);
    Node* node = panel->Find(path);
    img_cases[static_cast<size_t>(i)] = node;
    anim_cases[static_cast<size_t>(i)] = Widget<Animator>(panel, path);
    img_backs[static_cast<size_t>(i)] = Widget<UIImage>(panel, path);
    img_icons[static_cast<size_t>(i)] = Widget<UIImage>(panel, path + "/Icon");
    text_cases[static_cast<size_t>(i)] = Widget<Label>(panel, path + "/Text");
  }
  anim_but_ok = Widget<Animator>(panel, "Ok");
  but_ok = Widget<Button>(panel, "Ok");
}

void ChestManager::OpenChest(int type, ChestCallBack callback, bool showAdsOffer, std::string_view kind) {
  GameData* state = GameData::data;
  TD_ASSERT(state != nullptr && CurrencyManager::Instance != nullptr);
  chestCallBack = std::move(callback);
  draw_ = DrawChest(type, showAdsOffer, *state, SkinsManager::Instance, scene().random());
  // KIND is kept as a view, not as a copy, and draw_ lives on until the next chest. The caller
  // must pass text that lasts as long, such as a literal.
  draw_.kind = kind;
  ++chestsOpened;

  // Everything is paid now, unshown; the reveals count each case onto the bar as it appears.
  CurrencyManager& currency = *CurrencyManager::Instance;
  for (int i = 0; i < draw_.caseCount; ++i) {
    const Case& c = draw_.cases[static_cast<size_t>(i)];
    switch (c.rewardType) {
      case RewardType::coins: currency.AddCoinsUnshown(c.rewardValue); break;
      case RewardType::gems: currency.AddGemsUnshown(c.rewardValue); break;
      case RewardType::wrenches1:
      // Amount first, then bomb kind. Both are ints, so swapping them would compile and pay the
      // wrong kind.
      case RewardType::wrenches2: currency.AddWrenches(c.rewardValue, c.rewardTypeID); break;
      case RewardType::skin: break;
    }
  }
  // The skin last: its own report saves too, and by then everything else is flagged with it.
  if (const Case* skin = draw_.skin(); skin != nullptr && SkinsManager::Instance != nullptr) {
    SkinsManager::Instance->UnlockSkin(skin->rewardTypeID, skin->rewardValue);
  }
  // Raised after all the payments, so a listener that saves now stores the counters, the amounts
  // and the skin together. The reveal fields below are not set yet while the listeners run.
  chestPaid.Raise(draw_);

  curCaseID_ = 0;
  // True from here on, so the delay before the screen appears already counts as revealing.
  revealing_ = true;
  waitingForOk_ = false;
  // The reward comes up once the lid has flown open: the opening is there to be watched.
  Invoke("ShowReward", &ChestManager::ShowReward, kShowDelay);
}

void ChestManager::ShowReward() {
  UIManager::ShowUI(UIManager::id::RewardOpenChest, false);
  if (text_chest != nullptr) text_chest->SetText(Term(std::string("chest_") + TypeName(draw_.type)));
  // The OK button stays off and deaf until RevealTick has shown the last case.
  PlayState(anim_but_ok, "off");
  if (but_ok != nullptr) but_ok->SetInteractable(false);
  LayOutCases();
  // Runs over all five places, so cases left visible by an earlier, larger chest are cleared as
  // well.
  for (int i = 0; i < kMaxCases; ++i) PlayState(anim_cases[static_cast<size_t>(i)], "off", 1.0f);
  // The first case comes without delay: a chest of four shows its cases at about 0, 0.15, 0.3 and
  // 0.45 s.
  InvokeRepeating("RevealTick", &ChestManager::RevealTick, 0.0f, kRevealPeriod);
}

void ChestManager::LayOutCases() {
  // The row of cases, centred for its count (what the layout's states "2" .. "5" would pose).
  for (int i = 0; i < kMaxCases; ++i) {
    Node* node = img_cases[static_cast<size_t>(i)];
    if (node == nullptr) continue;
    // Done before the rect test, so a surplus case is hidden even when it has no RectTransform.
    node->SetActive(i < draw_.caseCount);
    auto* rect = node->GetComponent<RectTransform>();
    if (rect == nullptr) continue;
    const float width = rect->sizeDelta.x + kCaseGap;
    // Up to three across, the rest in a second row below.
    const int perRow = draw_.caseCount <= 3 ? draw_.caseCount : (draw_.caseCount + 1) / 2;
    // Five cases make a row of three and a row of two, four make two rows of two. perRow is a
    // divisor, so caseCount must not be 0; CaseCount returns at least 2.
    const int row = i / perRow, column = i % perRow;
    const int inRow = row == 0 ? perRow : draw_.caseCount - perRow;
    // Centres the row around zero: two cases with a width of 220, gap included, land at -110 and
    // 110.
    const float across = (static_cast<float>(column) - 0.5f * static_cast<float>(inRow - 1)) * width;
    rect->anchoredPosition = glm::vec2(across, -static_cast<float>(row) * (rect->sizeDelta.y + kCaseGap));
  }
}

void ChestManager::RevealTick() {
  // Show, advance, then test: with two cases the second tick shows case 1 and enables OK in the
  // same step.
  ShowCase(curCaseID_);
  curCaseID_ += 1;
  if (curCaseID_ >= draw_.caseCount) {
    // Without the cancel the ticks would go on and set waitingForOk_ again after the player has
    // confirmed.
    CancelInvoke("RevealTick");
    revealing_ = false;
    waitingForOk_ = true;
    PlayState(anim_but_ok, "show");
    if (but_ok != nullptr) but_ok->SetInteractable(true);
  }
}

void ChestManager::ShowCase(int i) {
  if (i < 0 || i >= draw_.caseCount) return;
  const Case& c = draw_.cases[static_cast<size_t>(i)];
  UIImage* back = img_backs[static_cast<size_t>(i)];
  UIImage* icon = img_icons[static_cast<size_t>(i)];
  Label* label = text_cases[static_cast<size_t>(i)];
  CurrencyManager* currency = CurrencyManager::Instance;
  RewardAnimationHUD* icons = RewardAnimationHUD::Instance;
  const Node* where = img_cases[static_cast<size_t>(i)];
  int background = 0;
  // Stays null where a branch sets the icon's sprite itself.
  const char* iconName = nullptr;
  labelScratch_ = "+";
  labelScratch_ += std::to_string(c.rewardValue);
  switch (c.rewardType) {
    case RewardType::coins:
      iconName = kCaseIcons[0];
      labelScratch_ += "<sprite=0>";
      // These calls concern the display. The amount was added in OpenChest and must not be paid
      // again here.
      if (currency != nullptr) currency->ShowCoinsAdded(c.rewardValue, true);
      if (icons != nullptr && where != nullptr) icons->FlyRewardCoins(c.rewardValue, icons->PositionOf(*where));
      break;
    case RewardType::gems:
      iconName = kCaseIcons[1];
      labelScratch_ += "<sprite=1>";
      if (currency != nullptr) currency->ShowGemsAdded(c.rewardValue);
      if (icons != nullptr && where != nullptr) icons->FlyRewardGems(c.rewardValue, icons->PositionOf(*where));
      break;
    case RewardType::wrenches1:
    case RewardType::wrenches2: {
      background = 1;
      labelScratch_ += "<sprite=0>";
      const SkinsManager* skins = SkinsManager::Instance;
      // The conditional yields a temporary, and the const reference keeps it alive to the end of
      // this branch.
      const auto& sprite = skins != nullptr ? skins->spr_bombs[static_cast<size_t>(c.rewardTypeID)] : nullptr;
      if (icon != nullptr) {
        if (sprite != nullptr) {
          icon->SetSprite(sprite);
        } else {
          icon->SetSprite(kCaseIcons[2]);
        }
      }
      break;
    }
    case RewardType::skin: {
      background = 2;
      // Replaces the "+" text, because rewardValue is a skin id here and not an amount.
      labelScratch_ = Term("new_skin");
      const SpriteManager* sprites = SpriteManager::Instance;
      std::shared_ptr<Sprite> sprite =
          sprites != nullptr ? sprites->SkinShared(c.rewardTypeID, c.rewardValue) : std::shared_ptr<Sprite>();
      if (icon != nullptr) {
        if (sprite != nullptr) {
          icon->SetSprite(std::move(sprite));
        } else {
          icon->SetSprite(kCaseIcons[3]);
        }
      }
      break;
    }
  }
  // Placed after the switch so that it overrides the background and icon of any reward type. The
  // label keeps the real amount.
  if (c.extra) {
    background = 3;
    iconName = kCaseIcons[3];
  }
  if (icon != nullptr && iconName != nullptr) icon->SetSprite(std::string_view(iconName));
  if (back != nullptr) back->color = kCaseBacks[background];
  if (label != nullptr) {
    // The wrench cases' labels take the wrench set, the others the coin and gem set.
    label->spriteAsset =
        (c.rewardType == RewardType::wrenches1 || c.rewardType == RewardType::wrenches2) ? "wrench" : "default";
    label->SetText(labelScratch_);
  }
  PlayState(anim_cases[static_cast<size_t>(i)], "show");
}

void ChestManager::RewardReceived() {
  // Before the last case shows the OK button is off: the reward is not confirmed early.
  if (!waitingForOk_) return;
  // Cleared first, so a second press finds nothing to confirm and the callback cannot run twice.
  waitingForOk_ = false;
  PlayInterface(kSoundReward);
  UIManager::HideUI(UIManager::id::RewardOpenChest, false);
  // The owner may open the next chest from its callback: take it out first.
  ChestCallBack callback = std::move(chestCallBack);
  // A moved-from std::function is left in an unspecified state, so it is emptied explicitly. Doing
  // this after the call would wipe the callback of a chest opened from within it.
  chestCallBack = nullptr;
  if (callback) callback();
  // If the callback opened another chest, draw_ already describes that one when the listeners run.
  rewardReceived.Raise();
}

}  // namespace td
