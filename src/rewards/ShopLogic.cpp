/*
 * Fills the shop screen from the game state and answers its buttons. Awake looks the widgets up,
 * ShowShop puts the screen up, and UpdateShop redraws the retention, chest and free-offer parts
 * from GameData. The chest buttons hide the shop and hand over to RewardManager, while a free
 * offer stays on the screen: Grant lowers the day's count, pays through CurrencyManager, raises
 * freeGrantTaken and redraws. Missing widgets are skipped, but GameData must be set before a
 * refresh, and RewardManager or CurrencyManager must be live before a button that needs it is
 * pressed.
 */
#include "rewards/ShopLogic.h"

#include <string>

#include "core/CurrencyManager.h"
#include "core/GameData.h"
#include "core/SpriteManager.h"
#include "core/StaticValues.h"
#include "media/AudioManager.h"
#include "meta/DaysManager.h"
#include "platform/scene/Node.h"
#include "platform/system/Assert.h"
#include "platform/system/Localization.h"
#include "platform/system/Log.h"
#include "platform/ui/ActionRegistry.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/UIImage.h"
#include "rewards/RewardManager.h"
#include "screens/UIAnimation.h"
#include "screens/UIManager.h"

namespace td {
namespace {

std::string Term(std::string_view term) {
  // With no current table the key itself is shown, such as "shop_open", so the label still has
  // text.
  Localization* table = Localization::Current();
  return table != nullptr ? table->Get(term) : std::string(term);
}

// A missing root, node or component all give nullptr, so a layout may lack a part; callers must
// test the result before use.
template <class T>
T* Widget(Node* root, const std::string& path) {
  if (root == nullptr) return nullptr;
  Node* node = root->Find(path);
  return node != nullptr ? node->GetComponent<T>() : nullptr;
}

void PlayInterface(int id) {
  // Sound is there in the game; a check scene may have none (optional).
  if (AudioManager::Instance != nullptr) AudioManager::Instance->PlayInterface(id);
}

void SetText(Label* label, const std::string& text) {
  if (label != nullptr) label->SetText(text);
}

// The chest type is a template argument, so the lambda captures nothing and each button gets its
// own instantiation. Instance is read at the press, not at registration, so actions can be
// registered before a shop exists.
template <int Type>
void RegisterChest(ActionRegistry& actions, const char* name) {
  actions.Register(name, [] {
    if (ShopLogic::Instance != nullptr) ShopLogic::Instance->TryBuyChest(Type);
  });
}

}  // namespace

ShopLogic* ShopLogic::Instance = nullptr;

void ShopLogic::RegisterActions(ActionRegistry& actions) {
  RegisterAction<&ShopLogic::OpenTodaysFreeChest>(actions, "ShopLogic.OpenTodaysFreeChest");
  RegisterAction<&ShopLogic::OpenTodaysVipChest>(actions, "ShopLogic.OpenTodaysVipChest");
  RegisterAction<&ShopLogic::GetCoins>(actions, "ShopLogic.GetCoins");
  RegisterAction<&ShopLogic::GetGems>(actions, "ShopLogic.GetGems");
  RegisterAction<&ShopLogic::SelectClose>(actions, "ShopLogic.SelectClose");
  RegisterChest<0>(actions, "ShopLogic.TryBuyChest0");
  RegisterChest<1>(actions, "ShopLogic.TryBuyChest1");
  RegisterChest<2>(actions, "ShopLogic.TryBuyChest2");
  RegisterChest<3>(actions, "ShopLogic.TryBuyChest3");
  RegisterChest<4>(actions, "ShopLogic.TryBuyChest4");
}

void ShopLogic::Awake() {
  Instance = this;
  Bind();
}

void ShopLogic::OnDestroy() {
  // Cleared only while it still points here, so a newer shop that has taken over stays reachable.
  if (Instance == this) Instance = nullptr;
}

// Paths are relative to the shop's Panel/Card node. Without that screen or card the pointers stay
// as they were, null by default, and a refresh draws nothing into them. The _ch pointers are not
// looked up here.
void ShopLogic::Bind() {
  UIAnimation* screen = UIManager::Screen(UIManager::id::Shop);
  Node* card = screen != nullptr ? screen->node().Find("Panel/Card") : nullptr;
  if (card == nullptr) return;
  img_retention_icon = Widget<UIImage>(card, "Retention/Icon");
  img_retention_done = card->Find("Retention/Done");
  text_retention_status = Widget<Label>(card, "Retention/Status");
  text_retention_button = Widget<Label>(card, "Retention/Open/Text");
  text_retention_day = Widget<Label>(card, "Retention/Day");
  for (int i = 0; i < kChestSlots; ++i) {
    // The slot number is also the chest type: slot 2 is "Chests/Chest2", drawn with sprite 2 and
    // price 2.
    const std::string slot = "Chests/Chest" + std::to_string(i);
    img_buy_chests[static_cast<size_t>(i)] = Widget<UIImage>(card, slot + "/Icon");
    text_buy_chests_prices[static_cast<size_t>(i)] = Widget<Label>(card, slot + "/Price");
  }
  but_freeCoins = Widget<Button>(card, "Free/Coins/Get");
  text_freeCoins = Widget<Label>(card, "Free/Coins/Get/Text");
  text_freeCoinsDesc = Widget<Label>(card, "Free/Coins/Desc");
  but_freeGems = Widget<Button>(card, "Free/Gems/Get");
  text_freeGems = Widget<Label>(card, "Free/Gems/Get/Text");
  text_freeGemsDesc = Widget<Label>(card, "Free/Gems/Desc");
}

void ShopLogic::ShowShop(bool prewarm) {
  shown_ = true;
  UIManager::ShowUI(UIManager::id::Shop, prewarm);
  UpdateShop();
}

void ShopLogic::UpdateShop() {
  shown_ = true;
  const GameData& state = *GameData::data;
  const SpriteManager* sprites = SpriteManager::Instance;
  const int days = state.days;
  // The icon is the chest the retention screen opens.
  const int retention = RewardManager::RetentionChestType(days);
  // Without a sprite for this type the icon keeps the image it already has.
  if (img_retention_icon != nullptr && sprites != nullptr && sprites->spr_chests[static_cast<size_t>(retention)]) {
    img_retention_icon->SetSprite(sprites->spr_chests[static_cast<size_t>(retention)]);
  }
  if (state.reward_ret_chest_opened) {
    if (img_retention_done != nullptr) img_retention_done->SetActive(true);
    // No DaysManager counts as not synced, so the status then ends with the offline text.
    const bool synced = DaysManager::Instance != nullptr && DaysManager::Instance->TimeIsSynced();
    SetText(text_retention_status,
            Term("shop_retention_opened") + " " + Term(synced ? "time_tomorrow" : "time_offline"));
    SetText(text_retention_button, Term("shop_details"));
  } else {
    if (img_retention_done != nullptr) img_retention_done->SetActive(false);
    SetText(text_retention_status, Term("shop_retention_closed"));
    SetText(text_retention_button, Term("shop_open"));
  }
  // The day counter starts at 0 and is shown from 1, without the chest type's cap: days = 6 reads
  // as day 7 while the icon stays at chest 4.
  SetText(text_retention_day, Term("reward_day") + " " + std::to_string(days + 1));
  for (int i = 0; i < kChestSlots; ++i) {
    UIImage* icon = img_buy_chests[static_cast<size_t>(i)];
    if (icon != nullptr && sprites != nullptr && sprites->spr_chests[static_cast<size_t>(i)]) {
      icon->SetSprite(sprites->spr_chests[static_cast<size_t>(i)]);
    }
    SetText(text_buy_chests_prices[static_cast<size_t>(i)],
            std::to_string(StaticValues::BuyChestPrices[static_cast<size_t>(i)]) + "<sprite=1>");
  }
  UpdateFree(state.free_coins, kFreeCoinsADay, "iap_todayfreecoins", but_freeCoins, but_freeCoins_ch, text_freeCoins,
             text_freeCoins_ch, text_freeCoinsDesc, text_freeCoinsDesc_ch);
  UpdateFree(state.free_gems, kFreeGemsADay, "iap_todayfreegems", but_freeGems, but_freeGems_ch, text_freeGems,
             text_freeGems_ch, text_freeGemsDesc, text_freeGemsDesc_ch);
}

void ShopLogic::UpdateFree(int left, int perDay, const char* descTerm, Button* a, Button* b, Label* textA, Label* textB,
                           Label* descA, Label* descB) {
  // One flag drives both the buttons and their text, so a disabled button reads "OutStock".
  const bool inStock = left > 0;
  for (Button* button : {a, b}) {
    if (button != nullptr) button->SetInteractable(inStock);
  }
  const std::string label = Term(inStock ? "Get" : "OutStock");
  SetText(textA, label);
  SetText(textB, label);
  // "3/3 left", "0/3 left": what can still be taken today.
  const std::string desc =
      Term(descTerm) + " " + std::to_string(left) + "/" + std::to_string(perDay) + " " + Term("iap_left");
  SetText(descA, desc);
  SetText(descB, desc);
}

void ShopLogic::OpenTodaysFreeChest() {
  PlayInterface(kSoundPress);
  UIManager::HideUI(UIManager::id::Shop, false);
  shown_ = false;
  TD_ASSERT(RewardManager::Instance != nullptr);
  RewardManager::Instance->ShowRetentionChest();
}

// Both actions lead to the same retention chest.
void ShopLogic::OpenTodaysVipChest() { OpenTodaysFreeChest(); }

// No gems are checked or taken here; RewardManager receives the id and runs the purchase. The
// registered buttons pass 0 to 4.
void ShopLogic::TryBuyChest(int chestID) {
  PlayInterface(kSoundPress);
  UIManager::HideUI(UIManager::id::Shop, false);
  shown_ = false;
  TD_ASSERT(RewardManager::Instance != nullptr);
  RewardManager::Instance->ShowBuyChest(chestID);
}

bool ShopLogic::GetCoins() {
  PlayInterface(kSoundPress);
  // No advertising: the tap itself is the grant's success.
  return Grant(Offer::coins, true);
}

bool ShopLogic::GetGems() {
  PlayInterface(kSoundPress);
  return Grant(Offer::gems, true);
}

// A false SUCCESS leaves both the count and the currency untouched.
bool ShopLogic::Grant(Offer offer, bool success) {
  if (!success) {
    Log::Info("RV SKIPPED");
    return false;
  }
  GameData& state = *GameData::data;
  TD_ASSERT(CurrencyManager::Instance != nullptr);
  const bool coins = offer == Offer::coins;
  const int left = coins ? state.free_coins : state.free_gems;
  if (left <= 0) return false;  // today's allowance is taken: a new day brings it back
  int amount = 0;
  if (coins) {
    // The count falls before the payment, so code run by the payment already sees the lower
    // number: 3 becomes 2, then 150 coins are added.
    state.free_coins = left - 1;
    amount = FreeCoins;
    CurrencyManager::Instance->AddCoins(amount, true);
  } else {
    state.free_gems = left - 1;
    amount = FreeGems;
    CurrencyManager::Instance->AddGems(amount);
  }
  freeGrantTaken.Raise(offer, amount);
  // Redrawn last so the labels show the new count: the third coin grant of a day leaves "0/3" and
  // turns the button off.
  UpdateShop();
  return true;
}

void ShopLogic::SelectClose() {
  PlayInterface(kSoundBack);
  UIManager::HideUI(UIManager::id::Shop, false);
  shown_ = false;
  // Raised after shown_ is cleared, so a listener finds the shop closed. The chest buttons hide
  // the shop without raising it, as they lead to a reward screen and not to the menu.
  closed.Raise();
}

}  // namespace td
