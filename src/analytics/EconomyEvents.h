// EconomyEvents: the custom analytics events a designer balancing the economy reads, one
// function a kind, each writing one line through ServiceManager::GameCustom with the balances
// after it (coins, gems, stars). Each is called where the game pays, unlocks or sells, once
// the change is made. Without a ServiceManager in the scene nothing is written.
//
//   round_paid    a round's payout       grade, progress, coins, gems, stars, bomb_bonus
//   unlock_taken  a feature or item      feature ("skins", "upgrades", "map", "office", "bomb",
//                                        "country", "continent", "office_room", "skin"), id
//   purchase      something bought       item ("map_country", "upgrade", "office_room",
//                                        "office_upgrade", "skin", "shop_offer", "chest"), id,
//                                        level (the level after the purchase; a skin's category;
//                                        else -1), currency, price
//   chest_opened  a chest's contents     chest ("country", "gift", "bonus", "retention",
//                                        "bought"), type, coins, gems, stars, wrenches,
//                                        skin_category and skin (-1: no skin)
//   income_taken  money collected        source ("office", "shop_free"), id, currency, amount
#pragma once

#include <cstdint>
#include <string_view>

namespace td {

class EconomyEvents {
 public:
  /// What a round paid (the bomb bonus included in coins, and apart in bombBonus).
  struct RoundPayment {
    std::string_view grade;  ///< "won", "almost" or "failed"
    float progress = 0.0f;   ///< percent
    int country = 0;
    int level = -1;  ///< the level id played
    int coins = 0;
    int gems = 0;
    int stars = 0;
    int bombBonus = 0;
  };
  /// What a chest gave.
  struct ChestPayout {
    int coins = 0;
    int gems = 0;
    int stars = 0;
    int wrenches = 0;
    int skinCategory = -1;
    int skin = -1;
  };

  static void RoundPaid(const RoundPayment& payment);
  static void UnlockTaken(std::string_view feature, int id);
  static void Purchase(std::string_view item, int id, int level, std::string_view currency, int64_t price);
  static void ChestOpened(std::string_view chest, int type, const ChestPayout& payout);
  static void IncomeTaken(std::string_view source, int id, std::string_view currency, int64_t amount);
};

}  // namespace td
