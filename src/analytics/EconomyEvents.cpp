/*
 * Turns each economy change into a named event and passes it to the analytics service. Every
 * public function fills in its own fields first and then calls Send, which adds the level count
 * and balances and hands the event on. The balances are read at that moment, so a call made before
 * the change would record the old ones.
 */
#include "analytics/EconomyEvents.h"

#include "analytics/CustomEvent.h"
#include "analytics/ServiceManager.h"
#include "core/GameData.h"

namespace td {
namespace {

/// The balances after the change, and the level count, which date each event in play.
void Send(CustomEvent& event) {
  ServiceManager* service = ServiceManager::Instance;
  if (service == nullptr) return;
  // Without game data the event still goes out, just without these four fields. They are added
  // last, so in a nearly full event they are the ones at risk of being left out.
  if (const GameData* data = GameData::data) {
    event.Add("levels_played", data->cur_lvl_number.Get())
        .Add("coins_balance", data->coins.Get())
        .Add("gems_balance", data->gems.Get())
        .Add("stars_balance", data->stars.Get());
  }
  service->GameCustom(event);
}

}  // namespace

void EconomyEvents::RoundPaid(const RoundPayment& payment) {
  CustomEvent event("round_paid");
  event.Add("grade", payment.grade)
      .Add("progress", payment.progress)
      .Add("country", payment.country)
      .Add("level", payment.level)
      .Add("coins", payment.coins)
      .Add("gems", payment.gems)
      .Add("stars", payment.stars)
      .Add("bomb_bonus", payment.bombBonus);
  Send(event);
}

void EconomyEvents::UnlockTaken(std::string_view feature, int id) {
  CustomEvent event("unlock_taken");
  event.Add("feature", feature).Add("id", id);
  Send(event);
}

void EconomyEvents::Purchase(std::string_view item, int id, int level, std::string_view currency, int64_t price) {
  CustomEvent event("purchase");
  event.Add("item", item).Add("id", id).Add("level", level).Add("currency", currency).Add("price", price);
  Send(event);
}

void EconomyEvents::ChestOpened(std::string_view chest, int type, const ChestPayout& payout) {
  CustomEvent event("chest_opened");
  // Defaults are written too: a chest of 50 coins alone still carries gems 0 and skin -1, so a
  // reader need not handle absent fields unless the event was cut.
  event.Add("chest", chest)
      .Add("type", type)
      .Add("coins", payout.coins)
      .Add("gems", payout.gems)
      .Add("stars", payout.stars)
      .Add("wrenches", payout.wrenches)
      .Add("skin_category", payout.skinCategory)
      .Add("skin", payout.skin);
  Send(event);
}

void EconomyEvents::IncomeTaken(std::string_view source, int id, std::string_view currency, int64_t amount) {
  CustomEvent event("income_taken");
  event.Add("source", source).Add("id", id).Add("currency", currency).Add("amount", amount);
  Send(event);
}

}  // namespace td
