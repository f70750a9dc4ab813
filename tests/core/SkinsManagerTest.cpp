// The skins' rules on the test content's real catalogue: what a tile's action does with the
// coins it finds, the cheapest skin left (which decides when the skins are announced), the
// skins a chest may give, a saved worn skin the catalogue does not have, and the chest's model
// and looks, or a plain box when they are missing or damaged.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>

#include "core/CurrencyManager.h"
#include "core/GameData.h"
#include "core/ResourcePaths.h"
#include "core/SkinsManager.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"
#include "platform/resources/ResourceLoader.h"
#include "platform/scene/Scene.h"
#include "support/LogCapture.h"
#include "support/StorageFolder.h"
#include "support/TempDir.h"

namespace td {
namespace {

using Result = SkinsManager::ActionResult;
using State = SkinsManager::CaseState;

/// The game state, the currency and the skins over a content tree (the test content's by
/// default; nullptr: a scene without content), saving in the current storage folder.
class SkinsGame {
 public:
  explicit SkinsGame(const char* content = TD_TEST_CONTENT) : scene(SceneConfig{}) {
    if (content != nullptr) scene.AddSystem(std::make_unique<ResourceLoader>(content)).SetWaitInPump(true);
    Node& managers = scene.CreateNode("Managers");
    data = &managers.AddComponent<GameData>();
    currency = &managers.AddComponent<CurrencyManager>();
    skins = &managers.AddComponent<SkinsManager>();
    for (int i = 0; i < 4 && !skins->catalogueLoaded(); ++i) scene.Frame(1.0f / 60.0f);
  }

  /// The first skin of TYPE with this unlock type that is not owned.
  int FirstNotOwned(int type, SkinsManager::SkinUnlockType unlock) const {
    for (int id = 0; id < skins->SkinCount(type); ++id) {
      if (!skins->IsOwned(type, id) && skins->UnlockType(type, id) == unlock) return id;
    }
    return -1;
  }

  Scene scene;
  GameData* data = nullptr;
  CurrencyManager* currency = nullptr;
  SkinsManager* skins = nullptr;
};

constexpr int kGen = 0;
constexpr int kBlack = 1;
constexpr int kHands = SkinsManager::kHandsSkin;

TEST(SkinsRules, TheCatalogueOfTheContentIsLoaded) {
  StorageFolder storage;
  SkinsGame game;
  ASSERT_TRUE(game.skins->catalogueLoaded());
  for (int type = 0; type < SkinsManager::kSkinTypes; ++type) {
    EXPECT_EQ(game.skins->SkinCount(type), 6) << type;
    EXPECT_EQ(game.skins->SkinPrice(type, 0), 0);
    // Patterned skins tile a texture over the body; the classic look is a plain colour.
    EXPECT_EQ(game.skins->SkinMaterial(type, 0)->mainTexture, nullptr);
    EXPECT_NE(game.skins->SkinMaterial(type, 1)->mainTexture, nullptr);
    EXPECT_EQ(game.skins->SkinMaterial(type, 1)->mainTexture->wrap(), TextureWrap::repeat);
  }
  EXPECT_NE(game.skins->SkinDecor(kGen, 1), nullptr) << "every other skin changes the model";
  EXPECT_EQ(game.skins->SkinDecor(kGen, 2), nullptr);
  EXPECT_EQ(game.skins->UnlockType(kGen, 3), SkinsManager::SkinUnlockType::ads);
}

struct ActionCase {
  const char* name;
  bool owned;
  SkinsManager::SkinUnlockType unlock;
  int coinsOverPrice;  ///< the balance less the price
  Result result;
  bool paid;
};

TEST(SkinsRules, TheTileActionFollowsTheSkinAndTheBalance) {
  using Unlock = SkinsManager::SkinUnlockType;
  const ActionCase cases[] = {
      {"too few coins", false, Unlock::coins, -1, Result::notEnoughCoins, false},
      {"exactly the price", false, Unlock::coins, 0, Result::bought, true},
      {"more than the price", false, Unlock::coins, 250, Result::bought, true},
      {"a free skin", false, Unlock::ads, -100, Result::taken, false},
      {"an owned skin", true, Unlock::coins, -1, Result::wore, false},
  };
  for (const ActionCase& c : cases) {
    StorageFolder storage;
    SkinsGame game;
    const int id = game.FirstNotOwned(kGen, c.unlock);
    ASSERT_GT(id, 0) << c.name;
    if (c.owned) game.skins->UnlockSkin(kGen, id);
    game.data->unlock_skinsChanged = false;
    const int price = game.skins->SkinPrice(kGen, id);
    const int coins = std::max(0, price + c.coinsOverPrice);
    game.data->coins = coins;
    EXPECT_EQ(game.skins->CaseStateOf(kGen, id),
              c.owned
                  ? State::owned
                  : (c.unlock == Unlock::ads ? State::free : (coins < price ? State::tooExpensive : State::affordable)))
        << c.name;
    EXPECT_EQ(game.skins->Action(kGen, id), c.result) << c.name;
    const bool changed = c.result != Result::notEnoughCoins;
    EXPECT_EQ(game.data->coins.Get(), c.paid ? coins - price : coins) << c.name;
    EXPECT_EQ(game.skins->IsOwned(kGen, id), changed) << c.name;
    EXPECT_EQ(game.skins->WornSkin(kGen), changed ? id : 0) << c.name << ": a skin bought or taken is worn at once";
    EXPECT_EQ(game.data->unlock_skinsChanged, changed && !c.owned) << c.name;
    EXPECT_EQ(game.skins->CaseStateOf(kGen, id), changed ? State::worn : State::tooExpensive) << c.name;
  }
}

TEST(SkinsRules, TheLowestPriceIsTheCheapestCoinSkinLeftInAnOpenType) {
  StorageFolder storage;
  SkinsGame game;
  // Only gen and the hands are open at first; free skins ask for no coins and do not count.
  int expected = -1;
  for (const int type : {kGen, kHands}) {
    for (int id = 0; id < game.skins->SkinCount(type); ++id) {
      if (game.skins->IsOwned(type, id) || game.skins->UnlockType(type, id) != SkinsManager::SkinUnlockType::coins)
        continue;
      const int price = game.skins->SkinPrice(type, id);
      if (expected < 0 || price < expected) expected = price;
    }
  }
  ASSERT_GT(expected, 0);
  EXPECT_EQ(game.skins->GetLowestUnlockPrice(), expected);
  // Not the fixed skin 1 of gen: once it is owned the next cheapest decides.
  game.skins->UnlockSkin(kGen, 1);
  game.skins->UnlockSkin(kHands, 1);
  EXPECT_GT(game.skins->GetLowestUnlockPrice(), expected);
  // Every coin skin of the open types owned: nothing is left to announce, whatever the coins.
  for (const int type : {kGen, kHands}) {
    for (int id = 0; id < game.skins->SkinCount(type); ++id) {
      if (game.skins->UnlockType(type, id) == SkinsManager::SkinUnlockType::coins) game.skins->UnlockSkin(type, id);
    }
  }
  EXPECT_EQ(game.skins->GetLowestUnlockPrice(), -1);
  // A kind unlocked later brings its skins in.
  game.data->unlock_bombs[kBlack] = 1;
  EXPECT_EQ(game.skins->GetLowestUnlockPrice(), game.skins->SkinPrice(kBlack, 1));
}

TEST(SkinsRules, ChestsGiveOnlyCoinSkinsNotOwnedOfUnlockedKinds) {
  StorageFolder storage;
  SkinsGame game;
  EXPECT_EQ(game.skins->GetRewardSkin(kBlack), -1) << "a locked kind";
  EXPECT_EQ(game.skins->GetRewardSkin(kHands), -1) << "the hands are never a chest's";
  std::set<int> drawn;
  for (int i = 0; i < 200; ++i) drawn.insert(game.skins->GetRewardSkin(kGen));
  std::set<int> candidates;
  for (int id = 0; id < game.skins->SkinCount(kGen); ++id) {
    if (!game.skins->IsOwned(kGen, id) && game.skins->UnlockType(kGen, id) == SkinsManager::SkinUnlockType::coins)
      candidates.insert(id);
  }
  EXPECT_EQ(drawn, candidates) << "every candidate comes up, and nothing else";
  for (const int id : candidates) game.skins->UnlockSkin(kGen, id);
  ASSERT_GT(game.FirstNotOwned(kGen, SkinsManager::SkinUnlockType::ads), 0);
  EXPECT_EQ(game.skins->GetRewardSkin(kGen), -1) << "free skins not owned are no reward";
}

TEST(SkinsRules, ASavedWornSkinTheCatalogueHasNotFallsBackToTheClassicAndKeepsWhatWasBought) {
  StorageFolder storage;  // both games, one after the other, over the same save
  {
    SkinsGame game;
    game.data->unlock_skins(kGen, 40) = 1;  // owned in a catalogue that had more skins
    game.data->unlock_skinsChanged = true;
    game.data->cur_skin[kGen] = 40;
    game.data->cur_skin[kBlack] = 2;  // worn but not owned: a damaged save
    game.data->cur_skin[kHands] = 1;
    game.data->unlock_skins(kHands, 1) = 1;
    game.data->cur_skinChanged = true;
    ASSERT_TRUE(game.data->Save(false));
  }
  LogCapture log;
  SkinsGame game;
  EXPECT_EQ(game.data->cur_skin[kGen], 0);
  EXPECT_EQ(game.data->cur_skin[kBlack], 0);
  EXPECT_EQ(game.data->cur_skin[kHands], 1) << "an owned skin of the catalogue stays worn";
  EXPECT_EQ(game.data->unlock_skins(kGen, 40), 1) << "nothing paid for is lost";
  EXPECT_EQ(log.Count(LogLevel::warning, "not an owned skin of the catalogue"), 2);
}

TEST(SkinsRules, WithoutACatalogueEveryTypeKeepsItsClassicLook) {
  StorageFolder storage;
  LogCapture log;
  TempDir emptyContent;
  SkinsGame game(emptyContent.path().c_str());
  EXPECT_TRUE(game.skins->catalogueLoaded());
  EXPECT_EQ(log.Count(LogLevel::warning, "no skin catalogue"), 1);
  for (int type = 0; type < SkinsManager::kSkinTypes; ++type) EXPECT_EQ(game.skins->SkinCount(type), 1);
  // Out-of-range requests get the classic look, never a crash.
  EXPECT_EQ(game.skins->SkinMaterial(kGen, 9), game.skins->SkinMaterial(kGen, 0));
  EXPECT_EQ(game.skins->SkinMaterial(7, 0), nullptr);
  EXPECT_EQ(game.skins->SkinDecor(kGen, 9), nullptr);
  EXPECT_EQ(game.skins->Action(kGen, 9), Result::refused);
  EXPECT_EQ(game.skins->GetLowestUnlockPrice(), -1);
}

// The chest comes from the content: its two-part meshes, its lid's animation and five looks.
// A chest file that is missing, cut short or of another kind gives one warning and the plain
// box, in one look for every type; the snapshots and the chests then go on with that.
TEST(SkinsRules, TheChestModelComesFromTheContentOrIsAPlainBox) {
  namespace fs = std::filesystem;
  const std::string chestFile = std::string(paths::kChest) + ".tdr";
  struct Case {
    const char* name;
    void (*damage)(const fs::path& file);
  };
  const Case cases[] = {
      {"whole", nullptr},
      {"missing", [](const fs::path& file) { fs::remove(file); }},
      {"cut short", [](const fs::path& file) { fs::resize_file(file, fs::file_size(file) / 2); }},
      {"another kind",
       [](const fs::path& file) {
         fs::copy_file(file.parent_path().parent_path() / "Skins/catalogue.tdr", file,
                       fs::copy_options::overwrite_existing);
       }},
  };
  for (const Case& c : cases) {
    StorageFolder storage;
    LogCapture log;
    TempDir content;
    fs::copy(TD_TEST_CONTENT, content.path(), fs::copy_options::recursive);
    if (c.damage != nullptr) c.damage(content.File(chestFile));
    SkinsGame game(content.path().c_str());
    const SkinsManager& skins = *game.skins;
    ASSERT_TRUE(skins.chestModelLoaded()) << c.name;
    const bool whole = c.damage == nullptr;
    EXPECT_EQ(skins.chest_model.fromContent, whole) << c.name;
    EXPECT_EQ(log.Count(LogLevel::warning, "the chest model"), whole ? 0 : 1) << c.name;
    // Either way a chest has its two parts of wood and metal and a lid that opens.
    for (const auto& mesh : {skins.chest_model.body, skins.chest_model.lid, skins.mesh_chest}) {
      ASSERT_NE(mesh, nullptr) << c.name;
      EXPECT_EQ(mesh->subMeshes().size(), 2u) << c.name;
      EXPECT_GT(mesh->subMeshes()[0].indexCount, 0u) << c.name << ": the wood";
    }
    EXPECT_GT(skins.chest_model.lidOpenDegrees, 0.0f) << c.name;
    EXPECT_GT(skins.chest_model.size.y, skins.chest_model.hinge.y) << c.name << ": the lid is on top";
    std::set<std::pair<float, float>> woods;
    for (int t = 0; t < SkinsManager::kChestTypes; ++t) {
      ASSERT_NE(skins.mat_chests[static_cast<size_t>(t)], nullptr) << c.name;
      ASSERT_NE(skins.mat_chest_trims[static_cast<size_t>(t)], nullptr) << c.name;
      const glm::vec4 wood = skins.mat_chests[static_cast<size_t>(t)]->color;
      woods.insert({wood.r, wood.b});
    }
    EXPECT_EQ(woods.size(), whole ? 5u : 1u) << c.name << ": each type its own look, or the plain one";
  }
}

}  // namespace
}  // namespace td
