// The skins on the whole game scene with the test content's catalogue: the snapshot pass at
// start-up behind the loading screen, the skins screen's tiles, tabs, preview and popup, and a
// worn skin on the hands and on the next bomb thrown.
#include <gtest/gtest.h>

#include "control/HandsLogic.h"
#include "control/SkinnedMeshRenderer.h"
#include "media/HapticsManager.h"
#include "media/SkinPreview.h"
#include "platform/anim/Animator.h"
#include "platform/render/Material.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/Sprite.h"
#include "platform/scene/Node.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/UIImage.h"
#include "round/bombs/Bomb.h"
#include "round/bombs/BombFactory.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"
#include "ui/LoopFixture.h"
#include "ui/SkinCase.h"

namespace td {
namespace {

using test::LoopGame;
using id = UIManager::id;
using State = SkinsManager::CaseState;
// Skin types and bomb kinds share these numbers: the same kGen and kBlack index the tabs, the
// grids, unlock_bombs and the bomb pools. The hands are a skin type too, though no test here uses
// them as a bomb kind.
constexpr int kGen = 0;
constexpr int kBlack = 1;
constexpr int kHands = SkinsManager::kHandsSkin;

/// A game past its first level, in the menu with the skins screen open on tab TAB.
struct SkinsScreenGame {
  // The order matters. The data is written after the game is built on DIR, so a reused directory
  // keeps its other saved values but gets this level, coin count and tab. The tab is set before
  // SelectSkins, which opens the screen on it. The last 0.4 s lets the fade finish, so a test can
  // check the alphas at once.
  explicit SkinsScreenGame(int coins = 0, int tab = kGen, const std::string& dir = "") : game(dir) {
    game.data->cur_lvl_number = 3;
    game.data->coins = coins;
    game.data->cur_skin_tab = tab;
    game.Step(2);  // the catalogue is in and the tiles are made
    game.menu->SelectSkins();
    game.Simulate(0.4f);
  }

  SkinCase& Tile(int type, int skin) {
    SkinCase* tile = game.skinsScreen->Case(type, skin);
    EXPECT_NE(tile, nullptr);
    return *tile;
  }
  // The first button is the tile's face and the second its action. The tests that use Act tap the
  // tile first, because the action comes on with the selection.
  void Tap(SkinCase& tile) { tile.buttons[0]->Click(); }
  void Act(SkinCase& tile) { tile.buttons[1]->Click(); }
  // The lowest skin id of TYPE with this way of unlocking, or -1 when there is none. The search
  // starts at 1 because skin 0 is the one worn from the start and so has nothing left to unlock.
  int FirstOf(int type, SkinsManager::SkinUnlockType unlock) const {
    for (int i = 1; i < game.skins->SkinCount(type); ++i) {
      if (game.skins->UnlockType(type, i) == unlock) return i;
    }
    return -1;
  }
  // A running count of plays. Tests compare it with a value read just before the step they check,
  // so earlier sounds do not matter.
  int Interface(int sound) const { return game.audio->interfacePlays[static_cast<size_t>(sound)]; }

  LoopGame game;
};

// The game is stepped by hand until the pass is done, so the state can be checked after each
// frame. The icons are then followed from the sprite manager to the tiles and to the bomb kinds.
TEST(SkinSnapshots, EveryIconIsPhotographedBehindTheLoadingScreenBeforeTheMenu) {
  LoopGame game("", true);
  game.data->cur_lvl_number = 3;
  ASSERT_NE(game.snapshots, nullptr);
  int framesBefore = 0;
  // The cap of 600 steps turns a pass that never ends into a failed assertion below instead of a
  // hanging test.
  while (!game.snapshots->done() && framesBefore < 600) {
    game.Step();
    ++framesBefore;
    // The frame that finishes the pass is left out, since the menu may be asked for from then on.
    if (!game.snapshots->done()) {
      EXPECT_EQ(game.levels->CurLvlInfo, nullptr) << "the menu is not asked for before the last picture";
      EXPECT_TRUE(game.menu->blockStart) << "play is ignored meanwhile";
      EXPECT_FLOAT_EQ(LoopGame::Alpha(id::Loading), 1.0f);
    }
  }
  ASSERT_TRUE(game.snapshots->done());
  // A quarter of a second first, then a few pictures a frame.
  EXPECT_GE(framesBefore, 15);
  // The count starts at one for the picture that belongs to no skin category: spr_bonus, which
  // bomb kind 5 uses below.
  int icons = 1;
  for (int c = 0; c < SpriteManager::kSkinCategories; ++c) icons += game.skins->SkinCount(c);
  EXPECT_EQ(game.snapshots->iconsTaken(), icons);
  // A division rounded up, because a last frame with fewer icons still counts. With 4 icons a
  // frame, for instance, 9 icons would give (9 + 3) / 4 = 3 frames.
  EXPECT_EQ(game.snapshots->framesTaken(), (icons + SkinSnapshots::kIconsPerFrame - 1) / SkinSnapshots::kIconsPerFrame);
  EXPECT_TRUE(game.sprites->Complete());
  for (int c = 0; c < SpriteManager::kSkinCategories; ++c) {
    ASSERT_EQ(static_cast<int>(game.sprites->spr_skins[static_cast<size_t>(c)].size()), game.skins->SkinCount(c));
    for (int i = 0; i < game.skins->SkinCount(c); ++i) {
      const Sprite* icon = game.sprites->Skin(c, i);
      ASSERT_NE(icon, nullptr) << c << " " << i;
      // The icon is a rectangle within its texture, which is why the pixel read below adds the
      // rectangle's corner to its offset of 80.
      EXPECT_EQ(icon->rect().width, SkinSnapshots::kIconSize);
      // Headless, the pictures are blank, of the right size: the page stays see-through there.
      EXPECT_EQ(icon->texture()
                    ->image()
                    .Pixel(static_cast<int>(icon->rect().x) + 80, static_cast<int>(icon->rect().y) + 80)
                    .a,
                0);
      EXPECT_EQ(game.skinsScreen->Case(c, i)->images[1]->textureSprite().get(), icon) << "the tile shows it";
    }
  }
  for (int kind = 0; kind < kBombTypeCount; ++kind) {
    // A new game wears skin 0 of each type, so a kind's icon is the very sprite object of that
    // skin. Kind 5 has no skins and takes the bonus picture.
    const Sprite* expected = kind == 5 ? game.sprites->spr_bonus.get() : game.sprites->Skin(kind, 0);
    EXPECT_EQ(game.skins->spr_bombs[static_cast<size_t>(kind)].get(), expected) << "kind " << kind;
  }
  EXPECT_EQ(game.sprites->spr_chests[0], nullptr) << "the chests join the pass with their model";
  // Then the menu comes.
  EXPECT_EQ(game.menu->menuHudShows, 0);
  ASSERT_TRUE(game.StepUntil([&] { return LoopGame::Alpha(id::MenuMain) > 0.99f; }));
  EXPECT_EQ(game.menu->menuHudShows, 1);
}

// With no coins, a priced skin must show as too expensive. The coins are raised later in the test
// to see the same tile change.
TEST(SkinsScreen, TheGridsHoldTheCataloguesSkinsWithTheirPricesAndStates) {
  SkinsScreenGame s(0);
  EXPECT_TRUE(s.game.skinsScreen->shown());
  EXPECT_GT(LoopGame::Alpha(id::SkinsTypes), 0.99f);
  EXPECT_GT(LoopGame::Alpha(id::SkinsBombGen), 0.99f);
  EXPECT_LT(LoopGame::Alpha(id::MenuMain), 0.01f);
  for (int type = 0; type < SkinsManager::kSkinTypes; ++type) {
    ASSERT_EQ(s.game.skinsScreen->caseCount(type), s.game.skins->SkinCount(type)) << type;
    for (int i = 0; i < s.game.skins->SkinCount(type); ++i) {
      const SkinCase& tile = s.Tile(type, i);
      EXPECT_EQ(tile.case_type, type);
      EXPECT_EQ(tile.case_id, i) << "a tile's place in its grid is its skin id";
      EXPECT_EQ(tile.SkinPrice(), s.game.skins->SkinPrice(type, i));
    }
  }
  const int coin = s.FirstOf(kGen, SkinsManager::SkinUnlockType::coins);
  const int free = s.FirstOf(kGen, SkinsManager::SkinUnlockType::ads);
  EXPECT_EQ(s.Tile(kGen, 0).text->text(), "In use");
  // The label is the bare price followed by the icon tag, so a price of 500 would read
  // "500<sprite=0>".
  EXPECT_EQ(s.Tile(kGen, coin).text->text(), std::to_string(s.game.skins->SkinPrice(kGen, coin)) + "<sprite=0>");
  EXPECT_EQ(s.Tile(kGen, free).text->text(), "Free");
  // Entries of spr_cases are colours chosen by the tile's state: 0 for the worn skin, 1 for a
  // price above the coins, 3 for a price within them.
  EXPECT_EQ(s.Tile(kGen, 0).images[0]->color, s.game.skinsScreen->spr_cases[0]);
  EXPECT_EQ(s.Tile(kGen, coin).images[0]->color, s.game.skinsScreen->spr_cases[1]) << "too expensive";
  EXPECT_EQ(s.Tile(kGen, coin).images[1]->color, s.game.skinsScreen->color_skin_icons[1]);
  // Coins that cover the price turn the tile to "affordable" when the tab refreshes.
  s.game.data->coins = 100000;
  s.game.skinsScreen->UpdateCases(kGen);
  EXPECT_EQ(s.Tile(kGen, coin).images[0]->color, s.game.skinsScreen->spr_cases[3]);
  // The tab buttons: gen and the hands open, black locked with its threshold in stars.
  EXPECT_EQ(s.game.skinsScreen->text_locked[kBlack]->text(), "120<sprite=3>");
  EXPECT_EQ(s.game.skinsScreen->img_but_types[kBlack][1]->sprite(), "lock");
  // The three animator states of a tab button: "off" while locked, "select" for the open tab,
  // "normal" for a tab that could be opened.
  EXPECT_EQ(s.game.skinsScreen->anim_types[kBlack]->currentState(0), "off");
  EXPECT_EQ(s.game.skinsScreen->text_locked[kGen]->text(), "");
  EXPECT_EQ(s.game.skinsScreen->anim_types[kGen]->currentState(0), "select");
  EXPECT_EQ(s.game.skinsScreen->anim_types[kHands]->currentState(0), "normal");
}

TEST(SkinsScreen, TheWornTileSelectsWithItsActionOffAndASecondTapLetsGo) {
  SkinsScreenGame s;
  SkinCase& worn = s.Tile(kGen, 0);
  s.Tap(worn);
  EXPECT_TRUE(worn.selected);
  EXPECT_FALSE(worn.actionOn());
  // The selected tile as a pair of type and skin id. A first value of -1 means no tile is
  // selected.
  EXPECT_EQ(s.game.skinsScreen->active_case, std::make_pair(kGen, 0));
  EXPECT_EQ(worn.text->text(), "In use");
  s.Tap(worn);
  EXPECT_FALSE(worn.selected);
  EXPECT_EQ(s.game.skinsScreen->active_case.first, -1);
}

TEST(SkinsScreen, AnOwnedSkinIsWornAtOnceAndNoTileStaysSelected) {
  SkinsScreenGame s;
  const int skin = s.FirstOf(kGen, SkinsManager::SkinUnlockType::coins);
  // Ownership is granted directly, without paying or wearing, so the tap below is the only thing
  // that can put the skin on.
  s.game.skins->UnlockSkin(kGen, skin);
  s.game.skinsScreen->UpdateCases(kGen);
  EXPECT_EQ(s.Tile(kGen, skin).text->text(), "Owned");
  s.Tap(s.Tile(kGen, skin));
  EXPECT_EQ(s.game.skins->WornSkin(kGen), skin);
  EXPECT_EQ(s.Tile(kGen, skin).text->text(), "In use");
  EXPECT_EQ(s.Tile(kGen, 0).text->text(), "Owned") << "the skin worn before is only owned now";
  EXPECT_FALSE(s.Tile(kGen, skin).selected);
  EXPECT_EQ(s.game.skinsScreen->active_case.first, -1);
  EXPECT_EQ(s.game.skinsScreen->prt_skin->shownId(), skin);
  EXPECT_FALSE(s.game.skinsScreen->prt_skin->shownInactive());
}

// The price itself is the lower edge of what is enough. The directory outlives both games, so the
// second one reads what the first one saved.
TEST(SkinsScreen, BuyingWithExactlyThePriceWearsTheSkinLeavesNoCoinsAndIsSavedAtOnce) {
  TempDir dir;
  int skin = -1;
  {
    // The game starts without coins because the price is known only once the catalogue is in. The
    // coins are then set to match it.
    SkinsScreenGame s(0, kGen, dir.path());
    skin = s.FirstOf(kGen, SkinsManager::SkinUnlockType::coins);
    s.game.data->coins = s.game.skins->SkinPrice(kGen, skin);
    s.game.skinsScreen->UpdateCases(kGen);
    SkinCase& tile = s.Tile(kGen, skin);
    s.Tap(tile);
    EXPECT_TRUE(tile.selected) << "a skin not owned waits for its action";
    EXPECT_TRUE(tile.actionOn());
    EXPECT_TRUE(s.game.skinsScreen->prt_skin->shownInactive()) << "the preview shows its silhouette";
    const int pulses = HapticsManager::Instance->mediumPulses;
    s.Act(tile);
    EXPECT_EQ(HapticsManager::Instance->mediumPulses, pulses + 1) << "a success pulse";
    EXPECT_EQ(s.game.data->coins.Get(), 0);
    EXPECT_EQ(s.game.skins->WornSkin(kGen), skin);
    EXPECT_EQ(tile.text->text(), "In use");
    EXPECT_FALSE(tile.selected);
  }
  // The purchase was saved when it was paid: a game that ends without quitting keeps it.
  LoopGame again(dir.path());
  // A plain LoopGame is used here because SkinsScreenGame would overwrite the coins, and the zero
  // below would then prove nothing about the save.
  again.Step(2);
  EXPECT_EQ(again.data->coins.Get(), 0);
  EXPECT_TRUE(again.skins->IsOwned(kGen, skin));
  EXPECT_EQ(again.skins->WornSkin(kGen), skin);
}

TEST(SkinsScreen, TooFewCoinsShowTheMessageAtTheTileAndChangeNothing) {
  SkinsScreenGame s;
  const int skin = s.FirstOf(kGen, SkinsManager::SkinUnlockType::coins);
  // One coin short, the nearest amount that must still be refused.
  s.game.data->coins = s.game.skins->SkinPrice(kGen, skin) - 1;
  SkinCase& tile = s.Tile(kGen, skin);
  s.Tap(tile);
  const int pulses = HapticsManager::Instance->heavyPulses;
  s.Act(tile);
  EXPECT_EQ(HapticsManager::Instance->heavyPulses, pulses + 1) << "a failure pulse";
  EXPECT_EQ(s.game.data->coins.Get(), s.game.skins->SkinPrice(kGen, skin) - 1);
  EXPECT_FALSE(s.game.skins->IsOwned(kGen, skin));
  EXPECT_EQ(s.game.skins->WornSkin(kGen), 0);
  EXPECT_FALSE(s.game.data->unlock_skinsChanged);
  EXPECT_EQ(s.game.audio->requests(AudioManager::Sound::noCurrency), 1);
  EXPECT_EQ(s.game.skinsScreen->anim_no_coins[kGen]->currentState(0), "show");
  EXPECT_EQ(s.game.skinsScreen->text_no_coins[kGen]->text(), "Not enough coins!");
  // At the tile: the popup's centre is over the tile's.
  s.game.Step();
  const UIRect popup = s.game.skinsScreen->rect_no_coins[kGen]->GetComponent<RectTransform>()->screenRect();
  const UIRect at = tile.node().GetComponent<RectTransform>()->screenRect();
  // The popup is centred on the tile to within a pixel. Upwards, its centre lies above the tile's
  // centre while its lower edge stays below the tile's top. For a tile from 400 to 600, that means
  // a centre above 500 and a lower edge under 600.
  EXPECT_NEAR(popup.center().x, at.center().x, 1.0f);
  EXPECT_GT(popup.center().y, at.center().y);
  EXPECT_LT(popup.y, at.y + at.height);
}

TEST(SkinsScreen, AFreeSkinIsTakenWithItsActionAndWornWithoutCoins) {
  SkinsScreenGame s(0);
  const int skin = s.FirstOf(kGen, SkinsManager::SkinUnlockType::ads);
  SkinCase& tile = s.Tile(kGen, skin);
  s.Tap(tile);
  // Selecting the tile changes its label from "Free" to the call to take it.
  EXPECT_EQ(tile.text->text(), "<sprite=2>Take");
  s.Act(tile);
  EXPECT_TRUE(s.game.skins->IsOwned(kGen, skin));
  EXPECT_EQ(s.game.skins->WornSkin(kGen), skin);
  EXPECT_EQ(s.game.data->coins.Get(), 0);
}

TEST(SkinsScreen, ALockedTabOnlyRefusesAndTheHandsAreNeverLocked) {
  SkinsScreenGame s;
  const int refused = s.Interface(1);
  s.game.skinsScreen->SelectType(kBlack);
  EXPECT_EQ(s.Interface(1), refused + 1);
  EXPECT_EQ(s.game.data->cur_skin_tab, kGen);
  EXPECT_TRUE(s.game.skinsScreen->isSkinsShow[kGen]);
  s.game.skinsScreen->SelectType(kGen);  // the open tab: refused too
  EXPECT_EQ(s.Interface(1), refused + 2);
  s.game.skinsScreen->SelectType(kHands);
  EXPECT_EQ(s.game.data->cur_skin_tab, kHands);
  // The flags change at once with the selection, while the screens' alphas need the simulated time
  // below to follow.
  EXPECT_TRUE(s.game.skinsScreen->isSkinsShow[kHands]);
  EXPECT_FALSE(s.game.skinsScreen->isSkinsShow[kGen]);
  s.game.Simulate(0.4f);
  EXPECT_GT(LoopGame::Alpha(id::SkinsHands), 0.99f);
  EXPECT_LT(LoopGame::Alpha(id::SkinsBombGen), 0.01f);
  EXPECT_EQ(s.game.skinsScreen->prt_skin->shownType(), kHands);
  // Once black is unlocked its tab opens.
  s.game.data->unlock_bombs[kBlack] = 1;
  s.game.skins->RefreshSkinsUnlock();
  EXPECT_EQ(s.game.skinsScreen->text_locked[kBlack]->text(), "");
  s.game.skinsScreen->SelectType(kBlack);
  EXPECT_EQ(s.game.data->cur_skin_tab, kBlack);
}

// Each position differs from the one it replaces, so a value that was lost or mixed up between
// tabs would show. The gen tab is left once by a tab change at 0.25 and once by closing the screen
// at 0.5, and the next game must find the later value.
TEST(SkinsScreen, EachTabKeepsItsScrollPositionForTheNextVisitAndTheNextGame) {
  TempDir dir;
  {
    SkinsScreenGame s(0, kGen, dir.path());
    s.game.skinsScreen->scrolls[kGen]->SetVerticalNormalizedPosition(0.25f);
    s.game.skinsScreen->SelectType(kHands);
    s.game.skinsScreen->scrolls[kHands]->SetVerticalNormalizedPosition(0.0f);
    s.game.skinsScreen->SelectType(kGen);
    EXPECT_FLOAT_EQ(s.game.skinsScreen->scrolls[kGen]->verticalNormalizedPosition(), 0.25f);
    s.game.skinsScreen->scrolls[kGen]->SetVerticalNormalizedPosition(0.5f);
    s.game.skins->CloseSkins();
    s.game.Simulate(0.4f);
    EXPECT_GT(LoopGame::Alpha(id::MenuMain), 0.99f) << "back to the menu";
    EXPECT_LT(LoopGame::Alpha(id::SkinsTypes), 0.01f);
  }
  SkinsScreenGame again(0, kGen, dir.path());
  EXPECT_FLOAT_EQ(again.game.skinsScreen->scrolls[kGen]->verticalNormalizedPosition(), 0.5f);
  again.game.skinsScreen->SelectType(kHands);
  EXPECT_FLOAT_EQ(again.game.skinsScreen->scrolls[kHands]->verticalNormalizedPosition(), 0.0f);
}

TEST(SkinsScreen, APreviewOfASkinTheCatalogueHasNotKeepsWhatItShows) {
  SkinsScreenGame s;
  // Skin 2 is shown first so that keeping it can be told apart from falling back to skin 0.
  s.game.skinsScreen->UpdateSkinUI(kGen, 2, false);
  LogCapture log;
  s.game.skinsScreen->UpdateSkinUI(kGen, 99, false);
  s.game.skinsScreen->UpdateSkinUI(9, 0, false);
  EXPECT_EQ(log.Count(LogLevel::warning, "to preview"), 2);
  EXPECT_EQ(s.game.skinsScreen->prt_skin->shownType(), kGen);
  EXPECT_EQ(s.game.skinsScreen->prt_skin->shownId(), 2);
  s.game.skinsScreen->UpdateSkinUI(-1, -1, false);  // the open tab's worn skin
  EXPECT_EQ(s.game.skinsScreen->prt_skin->shownId(), 0);
}

TEST(SkinsWorn, AWornSkinDressesTheHandsAndTheNextBombThrown) {
  LoopGame game;
  game.Step(2);
  SkinsManager& skins = *game.skins;
  const int glove = 1, gen = 1;  // both have a model change in the test content
  ASSERT_NE(skins.SkinDecor(kHands, glove), nullptr);
  ASSERT_NE(skins.SkinDecor(kGen, gen), nullptr);
  game.data->coins = 100000;
  // Buying also puts the skin on, so no separate step to wear it is needed before the round.
  ASSERT_EQ(skins.Action(kHands, glove), SkinsManager::ActionResult::bought);
  ASSERT_EQ(skins.Action(kGen, gen), SkinsManager::ActionResult::bought);
  // The next round: the menu resets the bombs and the round prepares the hands.
  game.bombs->ResetBombs();
  game.MakeLevel(100.0f, {{BombManager::BombType::gen, 3, 0}});
  game.ingame->BeginIngame();
  game.Step();
  HandsLogic* hands = HandsLogic::Instance;
  ASSERT_NE(hands, nullptr);
  ASSERT_EQ(hands->rends.size(), 2u);
  for (size_t i = 0; i < hands->rends.size(); ++i) {
    EXPECT_EQ(hands->rends[i]->sharedMaterial(), skins.skins[kHands].mat[glove].get());
    EXPECT_EQ(hands->rend_decors[i]->mesh(), skins.SkinDecor(kHands, glove));
    // The skin replaces only the first material of the hand's mesh. Slot 1 must stay different
    // from it.
    EXPECT_NE(hands->rends[i]->MaterialFor(1), skins.skins[kHands].mat[glove].get()) << "the cuff keeps its colour";
  }
  EXPECT_EQ(hands->rend_bombs[kGen]->sharedMaterial(), skins.skins[kGen].mat[gen].get());
  EXPECT_EQ(hands->rend_bomb_decors[kGen]->mesh(), skins.SkinDecor(kGen, gen));

  // The slot is read before the throw, because afterwards NextSlot may already point at another
  // bomb of the pool.
  const int slot = game.bombs->NextSlot(kGen);
  game.bombs->SetBomb(glm::vec3(0.0f, 0.0f, 1.0f));
  auto* thrown = dynamic_cast<Bomb*>(game.bombs->PoolBomb(kGen, slot));
  ASSERT_NE(thrown, nullptr);
  EXPECT_EQ(thrown->renderers().front()->sharedMaterial(), skins.skins[kGen].mat[gen].get());
  const MeshRenderer* decor = nullptr;
  // The decoration is found by its node's name, since a bomb has several renderers and only the
  // front one is taken as its body.
  for (const MeshRenderer* renderer : thrown->renderers()) {
    if (renderer->node().name() == BombFactory::kDecorNode) decor = renderer;
  }
  ASSERT_NE(decor, nullptr);
  EXPECT_EQ(decor->mesh(), skins.SkinDecor(kGen, gen));
}

}  // namespace
}  // namespace td
