// Chests, their flows and the shop on the whole game scene (headless): the case counts by their
// odds, the epic chest's skin threshold, the wrench and skin fallbacks, a chest paid and saved
// the moment it opens, a row of chests that opens one chest only, the bonus chest's own row and
// its return, a chest bought with gems, and the shop's daily free grants; a chest opening on
// the content's model or on the plain box, with its sound, and the reward icons' flight.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <string>

#include "core/CurrencyManager.h"
#include "core/ResourcePaths.h"
#include "core/StaticValues.h"
#include "meta/DaysManager.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/Sprite.h"
#include "platform/resources/ResourceLoader.h"
#include "platform/storage/SaveStore.h"
#include "platform/system/Localization.h"
#include "platform/system/Random.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/UIImage.h"
#include "rewards/Chest.h"
#include "rewards/ChestManager.h"
#include "rewards/ChestModel.h"
#include "rewards/ShopLogic.h"
#include "screens/RewardAnimationHUD.h"
#include "screens/RewardAnimationIcon.h"
#include "support/LogCapture.h"
#include "support/StorageFolder.h"
#include "ui/LoopFixture.h"

namespace td {
namespace {

using test::LoopGame;
using RewardType = ChestManager::RewardType;

constexpr float kRevealTimeout = 5.0f;
constexpr int kCommon = 0, kRare = 1, kEpic = 3, kFantastic = 4;

bool InRow(const ChestManager::Case& c, int row) {
  const size_t r = static_cast<size_t>(row);
  switch (c.rewardType) {
    case RewardType::coins:
      return c.rewardValue >= StaticValues::RewardCoinsMin[r] && c.rewardValue < StaticValues::RewardCoinsMax[r];
    case RewardType::gems:
      return c.rewardValue >= StaticValues::RewardGemsMin[r] && c.rewardValue < StaticValues::RewardGemsMax[r];
    case RewardType::wrenches1:
    case RewardType::wrenches2:
      return c.rewardValue >= StaticValues::RewardWrenchesMin[r] && c.rewardValue < StaticValues::RewardWrenchesMax[r];
    case RewardType::skin: return c.rewardValue >= 0;
  }
  return false;
}

/// Steps until the reward screen waits for its OK, then presses it.
void ConfirmReward(LoopGame& game) {
  ASSERT_GE(game.Until([] { return ChestManager::Instance->isWaitingForOk(); }, kRevealTimeout), 0.0f);
  ChestManager::Instance->RewardReceived();
}

// The odds are stated, not exact: 20 000 seeded draws each, within 1.5 points of them
// (about four standard deviations).
TEST(ChestRules, CaseCountsFollowTheirOdds) {
  LoopGame game;
  struct Odds {
    int type;
    int cases;       ///< the count whose share is measured
    double share;    ///< its odds
    int otherCases;  ///< the only other count
  };
  const Odds odds[] = {{kCommon, 3, 0.34, 2}, {kRare, 3, 0.51, 4}};
  Random random(20260);
  constexpr int kDraws = 20000;
  for (const Odds& o : odds) {
    int hits = 0;
    for (int i = 0; i < kDraws; ++i) {
      const int n = ChestManager::CaseCount(o.type, *game.data, random);
      ASSERT_TRUE(n == o.cases || n == o.otherCases) << o.type << ": " << n;
      hits += n == o.cases ? 1 : 0;
    }
    EXPECT_NEAR(static_cast<double>(hits) / kDraws, o.share, 0.015) << "chest type " << o.type;
  }
  EXPECT_EQ(ChestManager::CaseCount(2, *game.data, random), 4);
}

TEST(ChestRules, TheTenthEpicChestCarriesASkinAndMovesItsThresholdOn) {
  LoopGame game;
  GameData& state = *game.data;
  ASSERT_EQ(state.chest_skin_epic.Get(), 10);
  state.chests_opened[kEpic] = 9;
  Random random(7);
  const ChestManager::Draw tenth = ChestManager::DrawChest(kEpic, false, state, game.skins, random);
  EXPECT_EQ(tenth.caseCount, 5);
  EXPECT_EQ(state.chests_opened[kEpic], 10);
  EXPECT_GE(state.chest_skin_epic.Get(), 20);
  EXPECT_LE(state.chest_skin_epic.Get(), 29);
  EXPECT_EQ(ChestManager::DrawChest(kEpic, false, state, game.skins, random).caseCount, 4) << "the 11th";
  // The first fantastic chest ever opened has five cases (threshold 0).
  EXPECT_EQ(ChestManager::DrawChest(kFantastic, false, state, game.skins, random).caseCount, 5);
}

// What the wrench and skin cases give by what is left to win; each drawn many times.
TEST(ChestRules, WrenchAndSkinCasesFallBackWhenNothingIsLeftToWin) {
  struct Situation {
    const char* name;
    int unlocked;  ///< bomb kinds 0 .. unlocked-1 are unlocked
    int level;     ///< their upgrade level
    int lowKind;   ///< a kind at level 40 instead, or -1
    bool skinsLeft;
    RewardType case2, case3, case4;  ///< coins stands for "coins or gems"
    int wrenchKind;                  ///< -1 any
  };
  const Situation situations[] = {
      {"every kind at 99", 3, 99, -1, true, RewardType::coins, RewardType::coins, RewardType::skin, -1},
      {"one kind can take them", 3, 99, 0, true, RewardType::wrenches1, RewardType::wrenches2, RewardType::skin, 0},
      {"no skin left", 5, 0, -1, false, RewardType::wrenches1, RewardType::wrenches2, RewardType::coins, -1},
  };
  for (const Situation& s : situations) {
    LoopGame game;
    GameData& state = *game.data;
    ASSERT_TRUE(game.StepUntil([&] { return game.skins->catalogueLoaded(); }));
    for (int kind = 0; kind < 5; ++kind) {
      state.unlock_bombs[static_cast<size_t>(kind)] = kind < s.unlocked ? 1 : 0;
      state.upgrade_bombs[static_cast<size_t>(kind)] = kind == s.lowKind ? 40 : s.level;
    }
    if (!s.skinsLeft) {
      for (int type = 0; type < 5; ++type) {
        for (int id = 0; id < game.skins->SkinCount(type); ++id) game.skins->UnlockSkin(type, id);
      }
    }
    Random random(99);
    for (int draw = 0; draw < 50; ++draw) {
      state.chest_skin_fantastic = 0;  // always five cases
      const ChestManager::Draw chest = ChestManager::DrawChest(kFantastic, false, state, game.skins, random);
      ASSERT_EQ(chest.caseCount, 5) << s.name;
      const RewardType expected[3] = {s.case2, s.case3, s.case4};
      for (int i = 2; i < 5; ++i) {
        const ChestManager::Case& c = chest.cases[static_cast<size_t>(i)];
        if (expected[i - 2] == RewardType::coins) {
          EXPECT_TRUE(c.rewardType == RewardType::coins || c.rewardType == RewardType::gems) << s.name << " case " << i;
        } else {
          EXPECT_EQ(c.rewardType, expected[i - 2]) << s.name << " case " << i;
        }
        EXPECT_TRUE(InRow(c, kFantastic)) << s.name << " case " << i << ": " << c.rewardValue;
        if (c.rewardType == RewardType::wrenches1 || c.rewardType == RewardType::wrenches2) {
          if (s.wrenchKind >= 0) {
            EXPECT_EQ(c.rewardTypeID, s.wrenchKind) << s.name;
          }
          EXPECT_LT(c.rewardTypeID, s.unlocked) << s.name << ": only an unlocked kind";
        }
        if (c.rewardType == RewardType::skin) {
          EXPECT_FALSE(game.skins->IsOwned(c.rewardTypeID, c.rewardValue)) << s.name;
          EXPECT_LT(c.rewardTypeID, s.unlocked) << s.name << ": only an unlocked kind's skin";
        }
      }
      // Two wrench cases with several kinds able go to two kinds.
      if (s.unlocked > 1 && s.level < 99 && s.lowKind < 0) {
        EXPECT_NE(chest.cases[2].rewardTypeID, chest.cases[3].rewardTypeID);
      }
    }
  }
}

// The country row: the first chest opened pays once and is on disk at once; a second chest
// tapped during its reveal does nothing; the OK shows only after the last case; the row's
// continue returns to the results, which go on to the menu.
TEST(ChestFlows, ACountryRowOpensOneChestPaidAndSavedAtOnce) {
  LoopGame game;
  GameData& state = *game.data;
  state.cur_lvl_number = 1;
  state.daily_tasks[0] = 3;
  game.MakeLevel(1000.0f, {});
  game.PlayTo(50.0f);
  game.FinishRound();
  game.results->NewLvlIdReceived();
  ASSERT_GE(game.Until([&] { return game.results->isReadyToNext(); }, 20.0f), 0.0f);
  game.results->SkipOffer();
  ASSERT_EQ(game.rewards->flow(), RewardManager::Flow::country);
  game.Simulate(0.5f);
  const int coins = state.coins, gems = state.gems;
  ChestManager& chests = *ChestManager::Instance;

  game.rewards->chests_country[0]->OnTap();
  EXPECT_TRUE(chests.isRevealing());
  const ChestManager::Draw paid = chests.current();
  EXPECT_EQ(state.coins.Get(), coins + paid.coins()) << "paid when it opened";
  EXPECT_EQ(state.gems.Get(), gems + paid.gems());
  EXPECT_EQ(state.daily_tasks[0], 4) << "today's country chest is taken";
  {
    // On disk with its opening, before a single case is shown.
    SaveStore save(game.storage.File("save.db"));
    EXPECT_EQ(save.LoadInt("coins", -1), coins + paid.coins());
    std::vector<int32_t> tasks(30, 0), opened(5, 0);
    save.LoadArray("daily_tasks", tasks);
    save.LoadArray("chests_opened", opened);
    EXPECT_EQ(tasks[0], 4);
    EXPECT_EQ(opened[kRare], 1);
  }
  game.rewards->chests_country[1]->OnTap();
  game.rewards->chests_country[2]->ChestOpen(false);
  chests.RewardReceived();
  EXPECT_TRUE(chests.isRevealing()) << "no OK before the last case";
  EXPECT_EQ(state.chests_opened[kRare], 1) << "the second tap opened nothing";
  EXPECT_EQ(state.coins.Get(), coins + paid.coins()) << "and paid nothing";
  for (int i = 1; i < 3; ++i) EXPECT_EQ(game.rewards->chests_country[static_cast<size_t>(i)]->currentState(), "closed");

  ConfirmReward(game);
  EXPECT_EQ(chests.curCaseID(), paid.caseCount);
  EXPECT_TRUE(game.rewards->but_country_chest_continue->IsInteractable()) << "the first chest's callback ran";
  game.rewards->CloseCountryChest();
  game.Simulate(1.5f);
  EXPECT_EQ(game.service->gameFinishes, 1) << "back through the results to the menu";
}

// The bonus screen has its own row: opening one leaves the country's task alone, and its
// continue goes on to the menu.
TEST(ChestFlows, TheBonusChestHasItsOwnRowAndReturnsToTheResults) {
  LoopGame game;
  GameData& state = *game.data;
  state.cur_lvl_number = 1;
  state.daily_tasks[0] = 1;
  state.LevelType = GameData::LvlType::type_bonus;
  game.MakeLevel(1000.0f, {});
  game.PlayTo(50.0f);
  game.FinishRound();
  game.results->NewLvlIdReceived();
  ASSERT_GE(game.Until([&] { return game.results->isReadyToNext(); }, 20.0f), 0.0f);
  game.results->SkipOffer();
  ASSERT_EQ(game.rewards->flow(), RewardManager::Flow::bonus);
  game.rewards->chests_bonus[2]->OnTap();
  game.rewards->chests_bonus[0]->OnTap();
  EXPECT_EQ(state.chests_opened[kRare], 1);
  EXPECT_EQ(state.daily_tasks[0], 1) << "the country's task is not the bonus chest's";
  for (Chest* chest : game.rewards->chests_country) EXPECT_FALSE(chest->isReadyToOpen) << "the country row stays out";
  ConfirmReward(game);
  game.rewards->CloseBonusChest();
  game.Simulate(1.5f);
  EXPECT_EQ(game.service->gameFinishes, 1);
  EXPECT_EQ(game.rewards->flow(), RewardManager::Flow::none);
}

TEST(ChestFlows, ABoughtChestIsPaidForFirstAndTooFewGemsDoNothing) {
  struct Purchase {
    int type, gems;
    bool opens;
  };
  const Purchase purchases[] = {{0, 24, false}, {0, 25, true}, {4, 149, false}, {4, 150, true}};
  for (const Purchase& p : purchases) {
    LoopGame game;
    GameData& state = *game.data;
    state.gems = p.gems;
    ShopLogic::Instance->ShowShop(true);
    ShopLogic::Instance->TryBuyChest(p.type);
    ASSERT_EQ(game.rewards->flow(), RewardManager::Flow::buy);
    game.rewards->chest_buy->OnTap();
    EXPECT_EQ(state.chests_opened[static_cast<size_t>(p.type)], 0) << "a tap does not open a chest for sale";
    game.rewards->OpenBuyChest();
    const int price = StaticValues::BuyChestPrices[static_cast<size_t>(p.type)];
    if (!p.opens) {
      EXPECT_EQ(state.gems.Get(), p.gems) << p.type;
      EXPECT_EQ(state.chests_opened[static_cast<size_t>(p.type)], 0);
      EXPECT_EQ(game.rewards->chest_buy->currentState(), "closed");
      continue;
    }
    EXPECT_EQ(state.gems.Get(), p.gems - price + ChestManager::Instance->current().gems()) << p.type;
    EXPECT_EQ(SaveStore(game.storage.File("save.db")).LoadInt("gems", -1), state.gems.Get()) << "saved together";
    ConfirmReward(game);
    EXPECT_EQ(game.rewards->flow(), RewardManager::Flow::none) << "back to the shop";
    EXPECT_TRUE(ShopLogic::Instance->shown());
  }
}

// Three free coin grants, then none until a new day; the gem grant once. The buttons and their
// labels say so at each refresh.
TEST(ShopGrants, FreeCoinsAreTakenThreeTimesThenRefusedUntilANewDay) {
  LoopGame game;
  GameData& state = *game.data;
  ShopLogic& shop = *ShopLogic::Instance;
  DaysManager::Instance->NewDay();
  shop.ShowShop(true);
  const int coins = state.coins, gems = state.gems;
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(shop.GetCoins()) << i;
  EXPECT_FALSE(shop.GetCoins()) << "the fourth";
  EXPECT_TRUE(shop.GetGems());
  EXPECT_FALSE(shop.GetGems());
  EXPECT_EQ(state.coins.Get(), coins + 3 * ShopLogic::FreeCoins);
  EXPECT_EQ(state.gems.Get(), gems + ShopLogic::FreeGems);
  EXPECT_EQ(SaveStore(game.storage.File("save.db")).LoadInt("coins", -1), state.coins.Get()) << "each grant is saved";
  EXPECT_FALSE(shop.but_freeCoins->IsInteractable());
  EXPECT_EQ(shop.text_freeCoins->text(), Localization::Current()->Get("OutStock"));
  EXPECT_EQ(shop.text_freeCoinsDesc->text(),
            Localization::Current()->Get("iap_todayfreecoins") + " 0/3 " + Localization::Current()->Get("iap_left"));

  DaysManager::Instance->NewDay();
  shop.UpdateShop();
  EXPECT_TRUE(shop.but_freeCoins->IsInteractable());
  EXPECT_EQ(shop.text_freeCoinsDesc->text(),
            Localization::Current()->Get("iap_todayfreecoins") + " 3/3 " + Localization::Current()->Get("iap_left"));
  EXPECT_TRUE(shop.GetCoins());
}

// The retention screen opens the chest of the day counter, and the shop's icon is that chest.
TEST(ChestFlows, TheRetentionChestAndItsShopIconAreTheSameType) {
  LoopGame game;
  GameData& state = *game.data;
  for (int t = 0; t < 5; ++t) game.sprites->spr_chests[static_cast<size_t>(t)] = std::make_shared<Sprite>();
  for (const int days : {0, 3, 4, 6}) {
    state.days = days;
    state.reward_ret_chest_opened = false;
    ShopLogic::Instance->ShowShop(true);
    const int type = std::min(days, 4);
    EXPECT_EQ(ShopLogic::Instance->img_retention_icon->textureSprite(),
              game.sprites->spr_chests[static_cast<size_t>(type)])
        << days;
    EXPECT_EQ(ShopLogic::Instance->text_retention_day->text(),
              Localization::Current()->Get("reward_day") + " " + std::to_string(days + 1));
    ShopLogic::Instance->OpenTodaysFreeChest();
    Chest& chest = *game.rewards->chest_retention;
    EXPECT_EQ(chest.chestType, type) << days;
    chest.OnTap();
    EXPECT_EQ(ChestManager::Instance->current().type, type);
    EXPECT_TRUE(state.reward_ret_chest_opened.Get());
    ConfirmReward(game);
    EXPECT_EQ(chest.currentState(), "open") << "shown opened";
    game.rewards->CloseRetentionChest();
    ShopLogic::Instance->OpenTodaysFreeChest();
    EXPECT_FALSE(game.rewards->chest_retention->isReadyToOpen) << "no second chest today";
    game.rewards->CloseRetentionChest();
    ShopLogic::Instance->SelectClose();
  }
}

// A chest on the content's model, and on the plain box when the chest file is damaged: built
// before the model has come, it takes it when prepared; a tap opens it with its sound, pays
// it, and its lid turns to the model's open angle.
TEST(ChestModel, AChestOpensOnTheContentsModelOrOnThePlainBox) {
  namespace fs = std::filesystem;
  for (const bool damaged : {false, true}) {
    StorageFolder storage;
    LogCapture log;
    TempDir content;
    fs::copy(TD_TEST_CONTENT, content.path(), fs::copy_options::recursive);
    if (damaged) fs::resize_file(content.File(std::string(paths::kChest) + ".tdr"), 100);
    Scene scene(SceneConfig{});
    scene.AddSystem(std::make_unique<ResourceLoader>(content.path())).SetWaitInPump(true);
    Node& managers = scene.CreateNode("Managers");
    managers.AddComponent<GameData>();
    managers.AddComponent<CurrencyManager>();
    const SkinsManager& skins = managers.AddComponent<SkinsManager>();
    const AudioManager& audio = managers.AddComponent<AudioManager>();
    const ChestManager& chests = managers.AddComponent<ChestManager>();
    Chest& chest = chest_model::Build(scene, scene.CreateNode("Stage"), "Chest", 0);
    for (int i = 0; i < 4 && !skins.chestModelLoaded(); ++i) scene.Frame(LoopGame::kFrame);
    ASSERT_TRUE(skins.chestModelLoaded());
    EXPECT_EQ(skins.chest_model.fromContent, !damaged);
    EXPECT_EQ(log.Count(LogLevel::warning, "the chest model"), damaged ? 1 : 0);

    int opened = 0;
    chest.PrepareChest(
        2, [&opened] { ++opened; }, nullptr, false);
    EXPECT_EQ(chest.rend_lid->mesh(), skins.chest_model.lid) << "the model there is now";
    EXPECT_EQ(chest.lid->localPosition(), skins.chest_model.hinge);
    const int sounds = audio.interfacePlays[Chest::kOpenSound];
    chest.OnTap();
    chest.OnTap();  // a second tap while it opens
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(chests.chestsOpened, 1);
    EXPECT_EQ(audio.interfacePlays[Chest::kOpenSound], sounds + 1) << "the opening is heard once";
    EXPECT_EQ(chest.currentState(), "opening");
    for (float t = 0.0f; t < skins.chest_model.openingSeconds + 0.1f; t += LoopGame::kFrame)
      scene.Frame(LoopGame::kFrame);
    EXPECT_EQ(chest.currentState(), "open") << damaged;
    EXPECT_FLOAT_EQ(chest.lidDegrees(), skins.chest_model.lidOpenDegrees);
  }
}

// Every flow's chest plays the opening sound once (the flows play none of their own on top),
// and the coins and gems it reveals fly to the currency bar while the bar shows.
TEST(ChestFlows, EveryChestOpeningIsHeardOnceAndItsCoinsFlyToTheBar) {
  struct Flow {
    const char* name;
    std::function<Chest*(LoopGame&)> open;
  };
  const Flow flows[] = {
      {"retention",
       [](LoopGame& game) {
         ShopLogic::Instance->ShowShop(true);
         ShopLogic::Instance->OpenTodaysFreeChest();
         game.rewards->chest_retention->OnTap();
         return game.rewards->chest_retention;
       }},
      {"gift",
       [](LoopGame& game) {
         game.rewards->ShowGiftChest();
         game.rewards->chest_gift->OnTap();
         return game.rewards->chest_gift;
       }},
      {"country",
       [](LoopGame& game) {
         game.rewards->ShowCountryChest();
         game.rewards->chests_country[1]->OnTap();
         return game.rewards->chests_country[1];
       }},
      {"bonus",
       [](LoopGame& game) {
         game.rewards->ShowBonusChest();
         game.rewards->chests_bonus[0]->OnTap();
         return game.rewards->chests_bonus[0];
       }},
      {"bought",
       [](LoopGame& game) {
         game.data->gems = 500;
         ShopLogic::Instance->ShowShop(true);
         ShopLogic::Instance->TryBuyChest(2);
         game.rewards->OpenBuyChest();
         return game.rewards->chest_buy;
       }},
  };
  for (const Flow& flow : flows) {
    LoopGame game;
    game.data->cur_lvl_number = 1;
    game.hud->ShowCurrency();
    game.Simulate(0.5f);
    const int sounds = game.audio->interfacePlays[Chest::kOpenSound];
    Chest* chest = flow.open(game);
    EXPECT_EQ(chest->currentState(), "opening") << flow.name;
    EXPECT_EQ(game.audio->interfacePlays[Chest::kOpenSound], sounds + 1) << flow.name;

    // The first coin or gem case shown sends its icons toward its counter on the bar.
    const ChestManager::Draw& draw = ChestManager::Instance->current();
    int first = -1;
    for (int i = 0; i < draw.caseCount && first < 0; ++i) {
      const RewardType type = draw.cases[static_cast<size_t>(i)].rewardType;
      if (type == RewardType::coins || type == RewardType::gems) first = i;
    }
    if (first < 0) continue;  // wrenches and skins only
    const bool coins = draw.cases[static_cast<size_t>(first)].rewardType == RewardType::coins;
    ASSERT_GE(game.Until([&] { return ChestManager::Instance->curCaseID() > first; }, kRevealTimeout), 0.0f)
        << flow.name;
    RewardAnimationHUD& icons = *RewardAnimationHUD::Instance;
    const glm::vec3 bar = icons.PositionOf((coins ? game.hud->text_coins : game.hud->text_gems)->node());
    const RewardAnimationIcon& icon = *(coins ? icons.reward_coins : icons.reward_gems)[0];
    EXPECT_LE(glm::length(glm::vec2(icon.targetPos - bar)), RewardAnimationIcon::kFlySpread * 1.5f) << flow.name;
  }
}

}  // namespace
}  // namespace td
