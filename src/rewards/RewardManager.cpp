/*
 * Shows the chest screens: the daily retention chest, the gift, country and bonus chests between a
 * round's results and the menu, and the chest bought with gems. Each screen is opened by a Show
 * method, which makes sure the 3D stage exists, sets flow_, opens the UI screen, turns on the
 * reward view and arms its chests with two callbacks, one for opening and one for the reward
 * received. Those callbacks unlock the way out, and a Close method hides the screen and its
 * chests, then passes control on: to the shop after a retention or bought chest, to
 * GameResults::ResultRewards after the others. The close actions registered for buttons check
 * flow_ first, so they do nothing while another screen's flow is running.
 */
#include "rewards/RewardManager.h"

#include <algorithm>
#include <cstdio>
#include <tuple>

#include "control/CameraManager.h"
#include "control/ControlManager.h"
#include "core/CurrencyManager.h"
#include "core/GameData.h"
#include "core/SpriteManager.h"
#include "core/StaticValues.h"
#include "levels/LevelManager.h"
#include "media/AudioManager.h"
#include "meta/DaysManager.h"
#include "platform/render/Camera.h"
#include "platform/render/Light.h"
#include "platform/scene/Node.h"
#include "platform/scene/Scene.h"
#include "platform/system/Assert.h"
#include "platform/system/Localization.h"
#include "platform/system/Random.h"
#include "platform/ui/ActionRegistry.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/UIImage.h"
#include "rewards/Chest.h"
#include "rewards/ChestModel.h"
#include "rewards/GameResults.h"
#include "rewards/ShopLogic.h"
#include "screens/UIAnimation.h"
#include "screens/UIManager.h"

namespace td {
namespace {

constexpr int kMenuItemsCamera = 2;  // the rig's third camera draws the menu's 3D items
constexpr int kLastSlot = RewardManager::kRetentionSlots - 1;
// Used by PrepareRow for both rows, so the bonus chests are of this type too.
constexpr int kCountryChestType = static_cast<int>(ChestManager::ChestType::rare);
constexpr int kGiftChestType = static_cast<int>(ChestManager::ChestType::fantastic);
// The reward view: the camera before the stage, looking at its middle; what it clears to.
constexpr glm::vec3 kViewFrom{0.0f, 2.6f, -9.0f};
// Relative to the stage, as kViewFrom is; EnsureStage adds kStagePosition to both.
constexpr glm::vec3 kViewAt{0.0f, 0.9f, 0.0f};
constexpr glm::vec4 kViewBackground{0.09f, 0.13f, 0.27f, 1.0f};
constexpr float kViewFar = 60.0f;
// Where the chests stand on the stage: one alone a little low (the screen's title above it),
// a row of three across the middle, each smaller.
constexpr glm::vec3 kSingleAt{0.0f, -0.35f, 0.0f};
constexpr float kSingleScale = 0.85f;
constexpr float kRowSpacing = 1.95f;
constexpr float kRowScale = 0.62f;
constexpr glm::vec3 kRowAt{0.0f, 0.2f, 0.0f};
constexpr float kChestTurnDegrees = -14.0f;  // a single chest shows a little of its side

// Slot backgrounds of the retention screen: 0 today, 1 done, 2 to come.
constexpr glm::vec4 kSlotColors[3] = {
    {0.96f, 0.62f, 0.04f, 1.0f}, {0.13f, 0.55f, 0.29f, 1.0f}, {0.16f, 0.25f, 0.45f, 1.0f}};

// Without a localization table the term itself is returned, so the screen shows the key instead of
// failing.
std::string Term(std::string_view term) {
  Localization* table = Localization::Current();
  return table != nullptr ? table->Get(term) : std::string(term);
}

// Gives nullptr when the root, the node at the path or the component on it is absent, so Bind can
// fill its fields without checking each step.
template <class T>
T* Widget(Node* root, const std::string& path) {
  if (root == nullptr) return nullptr;
  Node* node = root->Find(path);
  return node != nullptr ? node->GetComponent<T>() : nullptr;
}

Node* Panel(UIManager::id screen) {
  UIAnimation* anim = UIManager::Screen(screen);
  return anim != nullptr ? anim->node().Find("Panel") : nullptr;
}

void PlayInterface(int id) {
  // Sound is there in the game; a check scene may have none (optional).
  if (AudioManager::Instance != nullptr) AudioManager::Instance->PlayInterface(id);
}

// This and the next two setters skip a null target, so the flows still run when a layout lacks one
// of the optional widgets.
void SetText(Label* label, const std::string& text) {
  if (label != nullptr) label->SetText(text);
}

void SetInteractable(Button* button, bool value) {
  if (button != nullptr) button->SetInteractable(value);
}

void SetActive(Node* node, bool value) {
  if (node != nullptr) node->SetActive(value);
}

// The save data must be loaded before a flow reads or writes it; the assertion states that
// precondition.
GameData& State() {
  TD_ASSERT(GameData::data != nullptr);
  return *GameData::data;
}

std::string ChestName(int type) { return Term(std::string("chest_") + ChestManager::TypeName(type)); }

// The time texts: tomorrow when the network time is known, else when the game is online.
std::string WhenNext() {
  const bool synced = DaysManager::Instance != nullptr && DaysManager::Instance->TimeIsSynced();
  return Term(synced ? "time_tomorrow" : "time_offline");
}

}  // namespace

RewardManager* RewardManager::Instance = nullptr;

// CloseGiftChest is not among these actions: the gift screen closes from its chest's received
// callback, not from a button.
void RewardManager::RegisterActions(ActionRegistry& actions) {
  RegisterAction<&RewardManager::CloseRetentionChest>(actions, "RewardManager.CloseRetentionChest");
  RegisterAction<&RewardManager::CloseCountryChest>(actions, "RewardManager.CloseCountryChest");
  RegisterAction<&RewardManager::CloseBonusChest>(actions, "RewardManager.CloseBonusChest");
  RegisterAction<&RewardManager::OpenBuyChest>(actions, "RewardManager.OpenBuyChest");
  RegisterAction<&RewardManager::CloseBuyChest>(actions, "RewardManager.CloseBuyChest");
}

// Days count from 0 and serve directly as the chest type. Past the last slot the type stays at the
// last one, and a negative count gives 0, so the result can index the chest sprites.
int RewardManager::RetentionChestType(int days) { return std::clamp(days, 0, kLastSlot); }

void RewardManager::Awake() {
  Instance = this;
  Bind();
}

// The chest pointers are null until this has run, so each Show method calls it before touching a
// chest or a container. Later calls return at once because stage_ is set.
void RewardManager::EnsureStage() {
  if (stage_ != nullptr) return;
  BuildStage();
  // The reward view's camera stands before the stage, lit by the stage's own light.
  CameraManager* rig = CameraManager::Instance;
  // Without the rig's third camera the stage and its chests still exist; just the view setup below
  // is skipped.
  if (rig == nullptr || static_cast<int>(rig->Cameras.size()) <= kMenuItemsCamera) return;
  Camera& view = *rig->Cameras[kMenuItemsCamera];
  const glm::vec3 from = kStagePosition + kViewFrom;
  view.node().SetPosition(from);
  // The stage position cancels out of the direction: kViewAt minus kViewFrom is (0, -1.7, 9), so
  // the camera looks along +z and about 11 degrees down.
  view.node().SetRotation(LookRotation(kStagePosition + kViewAt - from));
  view.clearFlags = CameraClear::solidColor;
  view.backgroundColor = kViewBackground;
  view.farClipPlane = kViewFar;
  view.lightOverride = stageLight;
  // A mask of 0 would make the camera draw nothing, so it keeps its own mask when the menu-item
  // layer is unknown.
  if (menuLayerMask_ != 0u) view.cullingMask = menuLayerMask_;
}

// Clears the pointer only if it still refers to this object, so a manager that has since taken
// over stays registered.
void RewardManager::OnDestroy() {
  if (Instance == this) Instance = nullptr;
}

// Builds one container per chest screen under a single stage node. The single chests all stand at
// the same spot and the two rows share their places, so containers must be shown one at a time or
// their chests overlap.
void RewardManager::BuildStage() {
  Scene& s = scene();
  stage_ = &s.CreateNode("RewardStage");
  stage_->SetPosition(kStagePosition);
  Light& light = s.CreateNode("StageLight", stage_).AddComponent<Light>();
  light.node().SetRotation(LookRotation(glm::vec3(0.35f, -0.8f, 0.6f)));
  light.intensity = 1.1f;
  light.SetEnabled(false);  // it lights the stage through the view's override only
  stageLight = &light;
  // Touch input picks the chests on the level's menu-item layer, and the reward view draws
  // only that layer (the stage is far from the map's and the offices' items on it). The stage
  // is built when a chest screen first opens: by then the level's layers are known.
  menuLayerMask_ = LevelManager::Instance != nullptr ? LevelManager::Instance->layerMenuItem : 0u;
  // Turns the mask into a layer number by finding its lowest set bit: a mask of 8 (binary 1000)
  // stops at layer 3. The limit of 31 keeps the shift within the 32 bits, and an empty mask leaves
  // layer 0.
  int layer = 0;
  while (menuLayerMask_ != 0u && layer < 31 && ((menuLayerMask_ >> layer) & 1u) == 0u) ++layer;
  auto container = [&](const char* name) {
    Node& node = s.CreateNode(name, stage_);
    node.SetLayer(layer);
    return &node;
  };
  // Builds the lone chest of a screen, placed low and turned slightly. The kind text tells apart
  // chests that are otherwise set up alike.
  auto single = [&](Node& parent, const char* name, std::string_view kind) {
    Chest& chest = chest_model::Build(s, parent, name, layer);
    chest.node().SetLocalPosition(kSingleAt);
    chest.node().SetLocalRotation(glm::angleAxis(glm::radians(kChestTurnDegrees), glm::vec3(0.0f, 1.0f, 0.0f)));
    chest.node().SetLocalScale(glm::vec3(kSingleScale));
    chest.kind = kind;
    return &chest;
  };
  obj_menu_retention_chest = container("RetentionChest");
  chest_retention = single(*obj_menu_retention_chest, "Chest", "retention");
  obj_menu_gift_chest = container("GiftChest");
  chest_gift = single(*obj_menu_gift_chest, "Chest", "gift");
  obj_buy_chest = container("BuyChest");
  chest_buy = single(*obj_buy_chest, "Chest", "bought");
  obj_menu_country_chest = container("CountryChests");
  obj_menu_bonus_chest = container("BonusChests");
  for (int i = 0; i < kRowChests; ++i) {
    const std::string name = "Chest" + std::to_string(i);
    // The middle chest, i = 1, is at x = 0, and its neighbours at -1.95 and 1.95, all at height
    // 0.2.
    const glm::vec3 at = kRowAt + glm::vec3(kRowSpacing * static_cast<float>(i - 1), 0.0f, 0.0f);
    // Both rows are filled in one pass, so chest i of the country row and chest i of the bonus row
    // get the same place and scale.
    for (auto [parent, row, kind] : {std::tuple{obj_menu_country_chest, &chests_country, "country"},
                                     std::tuple{obj_menu_bonus_chest, &chests_bonus, "bonus"}}) {
      Chest& chest = chest_model::Build(s, *parent, name.c_str(), layer);
      chest.node().SetLocalPosition(at);
      chest.node().SetLocalScale(glm::vec3(kRowScale));
      chest.kind = kind;
      (*row)[static_cast<size_t>(i)] = &chest;
    }
  }
  // Everything starts hidden; a Show method activates its own container and the matching Close
  // method hides it again.
  for (Node* node :
       {obj_menu_retention_chest, obj_menu_gift_chest, obj_buy_chest, obj_menu_country_chest, obj_menu_bonus_chest}) {
    node->SetActive(false);
  }
}

// Looks up the widgets by their paths in the screen layouts, so renaming a layout node means
// changing the path here too. A screen that is absent leaves its fields as they were.
void RewardManager::Bind() {
  if (Node* panel = Panel(UIManager::id::RewardRetentionChest)) {
    for (int i = 0; i < kRetentionSlots; ++i) {
      const std::string slot = "Slots/Slot" + std::to_string(i);
      img_retention_cases[static_cast<size_t>(i)] = Widget<UIImage>(panel, slot);
      img_retention_chest[static_cast<size_t>(i)] = Widget<UIImage>(panel, slot + "/Chest");
      // Kept as a node rather than a widget because it is just switched on and off.
      img_retention_chest_done[static_cast<size_t>(i)] = panel->Find(slot + "/Done");
      text_retention_chests[static_cast<size_t>(i)] = Widget<Label>(panel, slot + "/Text");
    }
    text_retention_chest_info = Widget<Label>(panel, "Info");
    but_ret_chest_done = Widget<Button>(panel, "Done");
  }
  if (Node* panel = Panel(UIManager::id::RewardCountryChests)) {
    text_country_chest_info = Widget<Label>(panel, "Info");
    text_country_chest_action = Widget<Label>(panel, "Action");
    but_country_chest_continue = Widget<Button>(panel, "Continue");
  }
  if (Node* panel = Panel(UIManager::id::RewardBonusChests)) {
    text_bonus_chest_action = Widget<Label>(panel, "Action");
    but_bonus_chest_continue = Widget<Button>(panel, "Continue");
  }
  if (Node* panel = Panel(UIManager::id::RewardGiftChest)) {
    but_gift_ads = panel->Find("Ads");
    but_gift_loose = panel->Find("Loose");
  }
  if (Node* panel = Panel(UIManager::id::RewardBuyChest)) {
    but_buy_chest = Widget<Button>(panel, "Buy");
    text_buy_chest_info = Widget<Label>(panel, "Info");
    text_buy_chest_price = Widget<Label>(panel, "Buy/Text");
  }
}

// Gives each slot the picture of the chest type that its day pays, through the same mapping the
// chest itself uses, so the icon and the chest agree. A slot without an image or a loaded sprite
// is left alone.
void RewardManager::PrepareRetentionChests() {
  const SpriteManager* sprites = SpriteManager::Instance;
  if (sprites == nullptr) return;
  for (int i = 0; i < kRetentionSlots; ++i) {
    UIImage* image = img_retention_chest[static_cast<size_t>(i)];
    const auto& sprite = sprites->spr_chests[static_cast<size_t>(RetentionChestType(i))];
    if (image != nullptr && sprite != nullptr) image->SetSprite(sprite);
  }
}

void RewardManager::RewardView(bool on) {
  if (CameraManager::Instance != nullptr) CameraManager::Instance->UICameraView(on);
}

// The common end of the retention and bought chest flows. The shop is refreshed as it reopens,
// since the visit may have opened the daily chest or spent gems.
void RewardManager::ReturnToShop() {
  flow_ = Flow::none;
  UIManager::ShowUI(UIManager::id::Shop, true);
  TD_ASSERT(ShopLogic::Instance != nullptr);
  ShopLogic::Instance->UpdateShop();
}

// ---- A. The daily retention chest -------------------------------------------------------------

void RewardManager::ShowRetentionChest() {
  EnsureStage();
  flow_ = Flow::retention;
  if (ControlManager* input = ControlManager::Instance) {
    input->SetInputID(kRetentionInputMode);
    input->PauseInput(kRetentionInputPause);
  }
  UIManager::ShowUI(UIManager::id::RewardRetentionChest, false);
  RewardView(true);
  SetActive(obj_menu_retention_chest, true);
  RefreshRetentionChest();
}

// Redraws the whole screen from the saved day count and opened flag, both when it is shown and
// after the reward has been received. It also sets the chest up to match, so the slots and the 3D
// chest cannot disagree.
void RewardManager::RefreshRetentionChest() {
  const GameData& state = State();
  const int d = state.days;
  const bool opened = state.reward_ret_chest_opened;
  // From the last slot's day onward, today stays on that slot and no slot is left to come.
  const int today = std::min(d, kLastSlot);
  for (int i = 0; i < kRetentionSlots; ++i) {
    // With days = 2 and the chest unopened, slots 0 and 1 are done, slot 2 is today and the later
    // ones are to come. Once it is opened, slot 2 keeps the default and shows as done too.
    int look = 1;  // done
    if (i == today && !opened) {
      look = 0;
    } else if (d < i) {
      look = 2;
    }
    if (UIImage* back = img_retention_cases[static_cast<size_t>(i)]) back->color = kSlotColors[look];
    SetActive(img_retention_chest_done[static_cast<size_t>(i)], look == 1);
    // Days are stored from 0 but shown from 1, so slot 0 reads as day 1.
    std::string label = Term("reward_day") + " " + std::to_string(i + 1);
    // The plus marks that this slot also stands for the days after it, which RetentionChestType
    // clamps to the same chest.
    if (i == kLastSlot) label += "+";
    SetText(text_retention_chests[static_cast<size_t>(i)], label);
  }
  // An already opened chest is shown open with no callbacks armed, so returning on the same day
  // cannot pay twice through this screen. Otherwise Done stays off until the chest is opened.
  if (opened) {
    SetText(text_retention_chest_info, Term("time_reward_retention") + " " + WhenNext());
    SetInteractable(but_ret_chest_done, true);
    chest_retention->ChestOpened(RetentionChestType(d));
  } else {
    SetText(text_retention_chest_info, Term("reward_ret_chest_open"));
    SetInteractable(but_ret_chest_done, false);
    chest_retention->PrepareChest(
        RetentionChestType(d), [this] { OnRetentionChestOpen(); }, [this] { OnRetentonChestRewardReceived(); }, false);
  }
}

void RewardManager::OnRetentionChestOpen() {
  // The chest plays its own opening sound.
  State().reward_ret_chest_opened = true;
  // The button comes on as the chest opens, but CloseRetentionChest still refuses until the reward
  // has been revealed and confirmed.
  SetInteractable(but_ret_chest_done, true);
}

// The opened flag was set when the chest opened, so this redraw takes the opened branch: today's
// slot turns done and the text tells when the next chest comes.
void RewardManager::OnRetentonChestRewardReceived() { RefreshRetentionChest(); }

void RewardManager::CloseRetentionChest() {
  if (flow_ != Flow::retention) return;
  // Not while today's chest is showing its reward: the reward screen is over this one.
  if (ChestManager::Instance != nullptr &&
      (ChestManager::Instance->isRevealing() || ChestManager::Instance->isWaitingForOk()))
    return;
  PlayInterface(kSoundClose);
  UIManager::HideUI(UIManager::id::RewardRetentionChest, false);
  RewardView(false);
  SetActive(obj_menu_retention_chest, false);
  ReturnToShop();
}

// ---- B. The gift chest ------------------------------------------------------------------------

void RewardManager::ShowGiftChest() {
  EnsureStage();
  ++giftChestsShown;
  flow_ = Flow::gift;
  UIManager::ShowUI(UIManager::id::RewardGiftChest, false);
  RewardView(true);
  SetActive(obj_menu_gift_chest, true);
  // The two buttons never act (no advertising): they are not shown at all.
  SetActive(but_gift_ads, false);
  SetActive(but_gift_loose, false);
  chest_gift->PrepareChest(
      kGiftChestType, [this] { OnGiftChestOpen(); }, [this] { OnGiftChestRewardReceived(); }, false);
}

// The next gift is drawn as soon as the chest opens, before its reward is received.
void RewardManager::OnGiftChestOpen() {
  ResetGiftChest();
  chest_gift->ChestOpen(false);  // nothing while it is opening already
}

void RewardManager::OnGiftChestRewardReceived() { CloseGiftChest(); }

// Draws a new reward_gift_show from the range in StaticValues. It runs at opening and again at
// closing, so the value drawn at closing is the one that stands.
void RewardManager::ResetGiftChest() {
  State().reward_gift_show =
      scene().random().Range(StaticValues::RewardGiftChance[0], StaticValues::RewardGiftChance[1]);
}

void RewardManager::CloseGiftChest() {
  ResetGiftChest();
  PlayInterface(kSoundClose);
  UIManager::HideUI(UIManager::id::RewardGiftChest, false);
  RewardView(false);
  SetActive(obj_menu_gift_chest, false);
  // flow_ must be cleared before ResultRewards, which may show the next due chest at once and so
  // set flow_ again. Clearing it afterwards would wipe the new flow, and that screen's close
  // button would do nothing.
  flow_ = Flow::none;
  TD_ASSERT(GameResults::Instance != nullptr);
  GameResults::Instance->ResultRewards();
}

// ---- C. The country chest ---------------------------------------------------------------------

void RewardManager::PrepareRow(std::array<Chest*, kRowChests>& row, void (RewardManager::*open)(),
                               void (RewardManager::*received)()) {
  // The member pointers let the country and bonus rows share this setup: whichever chest is
  // tapped, the same pair of handlers runs. The callbacks hold this manager's pointer, so it must
  // outlive their use by the chests.
  for (Chest* chest : row) {
    chest->PrepareChest(
        kCountryChestType, [this, open] { (this->*open)(); }, [this, received] { (this->*received)(); }, false);
  }
}

void RewardManager::ShowCountryChest() {
  EnsureStage();
  ++countryChestsShown;
  flow_ = Flow::country;
  UIManager::ShowUI(UIManager::id::RewardCountryChests, false);
  // Stays off until OnCountryChestRewardReceived, so the player has to take a chest before going
  // on.
  SetInteractable(but_country_chest_continue, false);
  RewardView(true);
  SetActive(obj_menu_country_chest, true);
  // Reset on each showing, because CloseCountryChest refuses to close while the count is 0.
  countryChestOpenedCount = 0;
  char country[16];
  // Country 3 gives the term "cntr03". The 16 bytes hold even the longest 32-bit value: 4 letters,
  // 11 characters of number and the terminator.
  std::snprintf(country, sizeof(country), "cntr%02d", static_cast<int>(State().cur_country));
  SetText(text_country_chest_info, Term(country) + ": <color=green>" + Term("reward_country_done"));
  SetText(text_country_chest_action, Term("reward_choose_chest"));
  PrepareRow(chests_country, &RewardManager::OnCountryChestOpen, &RewardManager::OnCountryChestRewardReceived);
}

void RewardManager::OnCountryChestOpen() {
  GameData& state = State();
  const int c = state.cur_country;
  // A country number outside the table skips the record, but the chest still opens and the row
  // still locks.
  if (c >= 0 && c < GameData::maxCountries) {
    // The stored value becomes 3 + 1 = 4, which tells a chest already taken apart from a full
    // count of 3.
    state.daily_tasks[static_cast<size_t>(c)] = GameResults::kDailyTasksFull + 1;  // today's chest is taken
    state.daily_tasksChanged = true;
  }
  // Lets CloseCountryChest through once the reward has also been confirmed.
  countryChestOpenedCount += 1;
  // One chest of the row: the others lock the moment it opens, before its reward is drawn.
  for (Chest* chest : chests_country) chest->ChestLock(true);
  SetText(text_country_chest_action, "");
}

void RewardManager::OnCountryChestRewardReceived() {
  for (Chest* chest : chests_country) chest->ChestLock(true);
  SetInteractable(but_country_chest_continue, true);
}

void RewardManager::CloseCountryChest() {
  // Closing needs this flow to be running, a chest of the row to have been opened, and its reward
  // to be neither revealing nor waiting for the OK.
  if (flow_ != Flow::country || countryChestOpenedCount == 0 || ChestManager::Instance->isRevealing() ||
      ChestManager::Instance->isWaitingForOk())
    return;
  UIManager::HideUI(UIManager::id::RewardCountryChests, false);
  SetActive(obj_menu_country_chest, false);
  // The reward view stays on: the menu turns it off.
  flow_ = Flow::none;
  TD_ASSERT(GameResults::Instance != nullptr);
  GameResults::Instance->ResultRewards();
}

// ---- D. The bonus chest -----------------------------------------------------------------------

void RewardManager::ShowBonusChest() {
  EnsureStage();
  ++bonusChestsShown;
  flow_ = Flow::bonus;
  UIManager::ShowUI(UIManager::id::RewardBonusChests, false);
  RewardView(true);
  SetActive(obj_menu_bonus_chest, true);
  // CloseBonusChest keeps no count of opened chests as the country screen does, so this button
  // must stay off until a reward has been received.
  SetInteractable(but_bonus_chest_continue, false);
  SetText(text_bonus_chest_action, Term("reward_choose_chest"));
  PrepareRow(chests_bonus, &RewardManager::OnBonusChestOpen, &RewardManager::OnBonusChestRewardReceived);
}

// Locks the whole row so that one chest is taken. Unlike the country handler, it records nothing
// in the save data.
void RewardManager::OnBonusChestOpen() {
  for (Chest* chest : chests_bonus) chest->ChestLock(true);
  SetText(text_bonus_chest_action, "");
}

void RewardManager::OnBonusChestRewardReceived() { SetInteractable(but_bonus_chest_continue, true); }

void RewardManager::CloseBonusChest() {
  if (flow_ != Flow::bonus || ChestManager::Instance->isRevealing() || ChestManager::Instance->isWaitingForOk()) return;
  // The country screen leaves the view on, but this one turns it off; a further chest screen from
  // ResultRewards turns it on again.
  RewardView(false);
  UIManager::HideUI(UIManager::id::RewardBonusChests, false);
  SetActive(obj_menu_bonus_chest, false);
  flow_ = Flow::none;
  TD_ASSERT(GameResults::Instance != nullptr);
  GameResults::Instance->ResultRewards();
}

// ---- E. A chest bought with gems --------------------------------------------------------------

void RewardManager::ShowBuyChest(int id) {
  EnsureStage();
  flow_ = Flow::buy;
  UIManager::ShowUI(UIManager::id::RewardBuyChest, false);
  RewardView(true);
  SetActive(obj_buy_chest, true);
  // The id becomes the chest type, the name and the index into the price table, so it is forced
  // into range before any of them uses it.
  buyChestID = std::clamp(id, 0, ChestManager::kChestTypes - 1);
  SetInteractable(but_buy_chest, true);
  SetText(text_buy_chest_info, ChestName(buyChestID));
  // Reads the same table entry that OpenBuyChest charges, so the price shown is the price asked.
  SetText(text_buy_chest_price, Term("reward_open_chest") + " - " +
                                    std::to_string(StaticValues::BuyChestPrices[static_cast<size_t>(buyChestID)]) +
                                    "<sprite=1>");
  chest_buy->PrepareChest(
      buyChestID, [this] { OnBuyChestOpen(); }, [this] { OnBuyChestRewardReceived(); }, false);
  // A tap on the chest does nothing: it opens only when paid for.
  chest_buy->ChestLock(true);
}

// Charges only while the chest is closed, so another press after it has begun to open takes no
// more gems.
void RewardManager::OpenBuyChest() {
  if (flow_ != Flow::buy || chest_buy->currentState() != "closed") return;
  TD_ASSERT(CurrencyManager::Instance != nullptr);
  // The chest is opened from the callback rather than after this call, which ties the opening to a
  // successful payment.
  CurrencyManager::Instance->TryDeductGems(StaticValues::BuyChestPrices[static_cast<size_t>(buyChestID)],
                                           [this] { OnBuyChestSuccess(); });
}

void RewardManager::OnBuyChestSuccess() {
  // The gems are paid; the chest opens and pays its cases, and both are saved in one go.
  chest_buy->ChestOpen(true);
  // Raised after the chest was told to open, with the chest type and the price from the same entry
  // that was charged.
  chestBought.Raise(buyChestID, StaticValues::BuyChestPrices[static_cast<size_t>(buyChestID)]);
}

// Runs as the chest opens, so Buy is off for the whole reveal.
void RewardManager::OnBuyChestOpen() { SetInteractable(but_buy_chest, false); }

// The screen closes by itself after the reward. By then the chest manager must no longer be
// revealing or waiting for the OK, or CloseBuyChest returns at its check and the screen stays up.
void RewardManager::OnBuyChestRewardReceived() { CloseBuyChest(); }

// Serves both the close button and the end of the reward. There is no test for an opened chest, so
// the player may also leave without buying.
void RewardManager::CloseBuyChest() {
  // The reward's own close comes once the OK is pressed; the screen's button not before.
  if (flow_ != Flow::buy || ChestManager::Instance->isRevealing() || ChestManager::Instance->isWaitingForOk()) return;
  PlayInterface(kSoundClose);
  UIManager::HideUI(UIManager::id::RewardBuyChest, false);
  RewardView(false);
  SetActive(obj_buy_chest, false);
  ReturnToShop();
}

}  // namespace td
