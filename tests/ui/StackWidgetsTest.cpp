// The round's stack widgets and the menu's stack panel with the bomb icons: each round sets the
// widgets' icons (the kinds in their worn skins), their row's layout state and their triggers
// afresh, also after a level with as many stacks of other kinds.
#include <gtest/gtest.h>

#include <cstdio>

#include "platform/anim/Animator.h"
#include "platform/render/Sprite.h"
#include "platform/scene/Node.h"
#include "platform/ui/UIImage.h"
#include "ui/LoopFixture.h"

namespace td {
namespace {

using test::LoopGame;
using BombType = BombManager::BombType;
using Stacks = std::vector<BombManager::BombInfo>;

Node* InRound(const std::string& path) { return UIManager::Screen(UIManager::id::IngameHUD)->node().Find(path); }
Node* Stack(int i) {
  char path[32];
  std::snprintf(path, sizeof path, "Panel/Stacks/Stack%d", i);
  return InRound(path);
}
const Sprite* IconOf(int i) { return Stack(i)->Find("Icon")->GetComponent<UIImage>()->textureSprite().get(); }

/// A game in its menu once the icons are photographed.
struct IconGame {
  IconGame() : game("", true) {
    game.data->cur_lvl_number = 3;
    for (int kind = 1; kind < 5; ++kind) game.data->unlock_bombs[static_cast<size_t>(kind)] = 1;
    EXPECT_TRUE(game.StepUntil([&] { return LoopGame::Alpha(UIManager::id::MenuMain) > 0.99f; }));
  }
  const Sprite* Worn(int kind) const { return game.skins->spr_bombs[static_cast<size_t>(kind)].get(); }
  /// A round on a level with STACKS, shown on the screen.
  void Round(const Stacks& stacks) {
    game.MakeLevel(100.0f, stacks);
    game.ingame->BeginIngame();
    game.Step();
  }
  LoopGame game;
};

TEST(StackWidgets, EveryRoundShowsItsOwnKindsInTheirWornSkins) {
  IconGame g;
  g.Round({{BombType::gen, 3, 0}, {BombType::black, 2, 0}, {BombType::mul, 2, 0}});
  for (int i = 0; i < 3; ++i) EXPECT_EQ(IconOf(i), g.Worn(i)) << i;
  EXPECT_EQ(InRound("Panel/Stacks")->GetComponent<Animator>()->currentState(0), "3");
  EXPECT_EQ(Stack(0)->GetComponent<Animator>()->currentState(0), "selected");
  EXPECT_EQ(Stack(1)->GetComponent<Animator>()->currentState(0), "on");
  g.game.ingame->SelectBombID(2);
  g.game.Step();
  EXPECT_EQ(Stack(0)->GetComponent<Animator>()->currentState(0), "on");
  EXPECT_EQ(Stack(2)->GetComponent<Animator>()->currentState(0), "selected");

  // The next round: as many stacks, other kinds, and a gen skin worn in between.
  g.game.data->coins = 100000;
  ASSERT_EQ(g.game.skins->Action(0, 2), SkinsManager::ActionResult::bought);
  g.Round({{BombType::ball, 2, 0}, {BombType::rocket, 2, 0}, {BombType::gen, 1, 0}});
  EXPECT_EQ(IconOf(0), g.Worn(3));
  EXPECT_EQ(IconOf(1), g.Worn(4));
  EXPECT_EQ(IconOf(2), g.game.sprites->Skin(0, 2)) << "the gen skin worn now";
  EXPECT_NE(IconOf(2), g.game.sprites->Skin(0, 0));

  // Fewer stacks: the row lays out two and the third widget goes.
  g.Round({{BombType::black, 2, 0}, {BombType::mul, 2, 0}});
  EXPECT_EQ(InRound("Panel/Stacks")->GetComponent<Animator>()->currentState(0), "2");
  EXPECT_EQ(IconOf(0), g.Worn(1));
  EXPECT_FALSE(Stack(2)->activeSelf());
}

TEST(StackWidgets, TheMenusPanelShowsTheNextLevelsKindsInTheirWornSkins) {
  IconGame g;
  g.game.MakeLevel(10.0f, {{BombType::gen, 4, 0}, {BombType::rocket, 2, 0}});
  g.game.hud->SetLevelBombs(&g.game.level->LevelBombs);
  g.game.hud->UpdateBombs();
  EXPECT_EQ(g.game.hud->img_bombs_icons[0]->textureSprite().get(), g.Worn(0));
  EXPECT_EQ(g.game.hud->img_bombs_icons[1]->textureSprite().get(), g.Worn(4));
  EXPECT_EQ(g.game.hud->img_bombs_icons[1]->color, glm::vec4(1.0f)) << "no tint over a picture";
}

}  // namespace
}  // namespace td
