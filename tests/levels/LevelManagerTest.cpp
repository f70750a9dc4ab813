// Level loading and selection on real content and the real asynchronous loader: the loading
// chain and what it leaves in the scene, the slots and their overlay, the choice of new level
// ids, and every fallback with its warning.
#include <gtest/gtest.h>

#include <algorithm>
#include <glm/geometric.hpp>
#include <set>

#include "levels/LevelFixture.h"
#include "round/ObjectBreak.h"
#include "round/ObjectBreakCells.h"
#include "round/RubbleBudget.h"
#include "support/LogCapture.h"

namespace td::test {
namespace {

using id = UIManager::id;

/// Country 0 with all its 35 levels (generic bombs only unless told), country 1 as the test set
/// has it: three levels.
void FullCountry0(ContentTree& tree, const std::vector<BombStackData>& laterBombs = kGenOnly) {
  // Levels 0 to 2 keep generic bombs whatever laterBombs says, so the three ids a fresh game shows
  // in its slots stay playable while the rest can be made to need a locked kind.
  tree.AddLevels(0, 0, 2);
  // The range includes its last id, hence the minus one: with 35 levels this writes 3 to 34.
  tree.AddLevels(0, 3, LevelManager::LevelCount(0) - 1, laterBombs);
  tree.AddLevels(1, 0, 2);
}

TEST(LevelLoading, AFreshGameLoadsWorld00ThenLevel0AndItsMeshAndShowsItOnce) {
  LogCapture log;
  ContentTree tree;
  FullCountry0(tree);
  LevelGame g(tree.root());
  LevelManager& m = *g.manager;
  ASSERT_TRUE(g.Load());
  EXPECT_EQ(m.resourceRequestCountry.path, "Worlds/world00");
  EXPECT_EQ(m.resourceRequestLvl.path, "Levels/cntr00/lvl0");
  EXPECT_EQ(m.resourceRequestLvlMesh.path, "Levels/cntr00/lvl0_mesh");
  // A ticket of 1 with nothing pending means each step of the chain was requested exactly once and
  // has finished.
  for (const auto* request : {&m.resourceRequestCountry, &m.resourceRequestLvl, &m.resourceRequestLvlMesh}) {
    EXPECT_EQ(request->ticket, 1) << request->path;
    EXPECT_FALSE(request->pending) << request->path;
  }
  EXPECT_EQ(m.loaded_country, 0);
  EXPECT_EQ(m.loaded_lvl_id, 0);
  EXPECT_EQ(m.loaded_stack_id, 0);
  EXPECT_EQ(m.loading_stack_id, -1);
  ASSERT_NE(m.obj_cur_country, nullptr);
  // The scenery hangs under the manager, the level under its slot's anchor and the mesh under the
  // level. Later tests count children of these parents to prove that nothing old was left
  // standing.
  EXPECT_EQ(m.obj_cur_country->parent(), &m.node());
  ASSERT_NE(m.obj_cur_level[0], nullptr);
  EXPECT_EQ(m.obj_cur_level[0]->parent(), g.anchors[0]);
  EXPECT_EQ(g.LevelName(0), "lvl0");
  ASSERT_NE(m.obj_cur_level_mesh[0], nullptr);
  EXPECT_EQ(m.obj_cur_level_mesh[0]->parent(), m.obj_cur_level[0]);
  ASSERT_NE(m.CurLvlInfo, nullptr);
  EXPECT_EQ(&m.CurLvlInfo->node(), m.obj_cur_level[0]);
  EXPECT_EQ(m.CurLvlInfo->LevelBombs.size(), TestContent::Get().levels[0][0].bombs.size());
  // A count of exactly one catches both a level that was not registered for the reset and one
  // registered twice.
  EXPECT_EQ(std::count(m.resetables.begin(), m.resetables.end(), static_cast<IResetable*>(m.CurLvlInfo)), 1);
  EXPECT_EQ(m.CurLvlInfo->scale_tar, 1.0f) << "shown";
  EXPECT_TRUE(m.stackFrw);
  EXPECT_EQ(m.levelShows, 1);
  // A second is well past the quarter-second delay of a repeated show, so a stray second show
  // would have been counted by now.
  g.Simulate(1.0f);
  EXPECT_EQ(m.levelShows, 1) << "one load, one show";
  // The six masks are the content's.
  const LayerTable& layers = TestContent::Get().layers;
  EXPECT_EQ(m.layerMaskPutBomb, layers.layerMaskPutBomb);
  EXPECT_EQ(m.layerMaskObject, layers.layerMaskObject);
  EXPECT_EQ(m.layerMaskTerrain, layers.layerMaskTerrain);
  EXPECT_EQ(m.layerMaskDamage, layers.layerMaskDamage);
  EXPECT_EQ(m.layerMenuItem, layers.layerMenuItem);
  EXPECT_EQ(m.layerDetonator, layers.layerDetonator);
  // The comparisons above would also pass if the content and the manager both held nothing but
  // zeros; these two lines rule that out.
  EXPECT_NE(m.layerMaskObject, 0u);
  EXPECT_NE(m.layerMenuItem, m.layerDetonator);
  EXPECT_EQ(g.loader->cachedCount(), 0) << "released once loaded";
  EXPECT_EQ(log.Count(LogLevel::warning), 0) << (log.lines().empty() ? "" : log.lines().front());
}

TEST(LevelLoading, TheGameStateIsSavedOnceShownOnlyWhenAskedFor) {
  for (bool save : {false, true}) {
    ContentTree tree;
    FullCountry0(tree);
    LevelGame g(tree.root());
    // The edit goes to slot 2 while slot 0 is the one loaded, so it cannot influence which level
    // comes up. The changed flag is raised by hand along with the direct write.
    g.data->cur_lvl_ids(0, 2) = 7;
    g.data->cur_lvl_idsChanged = true;
    ASSERT_TRUE(g.Load(save));
    // The buffer starts at -5, a value the test stores nowhere, so a grid that was not found
    // cannot be mistaken for the 7.
    std::vector<int32_t> stored(static_cast<size_t>(GameData::maxCountries * GameData::kLevelSlots), -5);
    const bool found =
        g.data->saveStore().LoadGrid("cur_lvl_ids", GameData::maxCountries, GameData::kLevelSlots, stored);
    // Index 2 is country 0, slot 2. Without a save, both a missing grid and one that holds another
    // value are accepted; only the 7 would be wrong.
    EXPECT_EQ(found && stored[2] == 7, save) << save;
  }
}

TEST(LevelLoading, TheSameCountryAndLevelReloadNothingAndAreShownAgainAfterAQuarterSecond) {
  ContentTree tree;
  FullCountry0(tree);
  LevelGame g(tree.root());
  LevelManager& m = *g.manager;
  ASSERT_TRUE(g.Load());
  g.Simulate(1.0f);
  Node* level = m.obj_cur_level[0];
  Node* world = m.obj_cur_country;
  const int nodes = g.scene.liveNodes();
  // The three tickets are summed so that a new request on any one of them shows up as a change.
  const int tickets = m.resourceRequestCountry.ticket + m.resourceRequestLvl.ticket + m.resourceRequestLvlMesh.ticket;
  const int shows = m.levelShows;
  g.bombs->isLast = g.bombs->isNoBombs = true;  // as a round leaves them
  // PrepareGame is called directly instead of through Load, because the next checks must see the
  // state before a single frame has run.
  m.PrepareGame(false);
  EXPECT_FALSE(g.bombs->isLast) << "the level and its bombs are reset at once";
  EXPECT_FALSE(g.bombs->isNoBombs);
  EXPECT_EQ(g.loader->pending(), 0) << "nothing requested";
  EXPECT_EQ(m.resourceRequestCountry.ticket + m.resourceRequestLvl.ticket + m.resourceRequestLvlMesh.ticket, tickets);
  // 14 and then 16 frames bracket the quarter second from both sides. Frame 15 would land on 0.25
  // s itself, where rounding could decide either way, so nothing is asserted there.
  g.Step(14);  // 0.233 s
  EXPECT_EQ(m.levelShows, shows);
  g.Step(2);  // 0.267 s
  EXPECT_EQ(m.levelShows, shows + 1);
  EXPECT_EQ(m.obj_cur_level[0], level);
  EXPECT_EQ(m.obj_cur_country, world);
  // An unchanged node count shows that nothing was built beside the level and scenery that were
  // kept.
  EXPECT_EQ(g.scene.liveNodes(), nodes);
  EXPECT_EQ(m.CurLvlInfo->scale_tar, 1.0f);
}

TEST(LevelLoading, ACountryChangeReplacesTheSceneryAndTheLevelAndOnlyOneLevelStands) {
  ContentTree tree;
  FullCountry0(tree);
  LevelGame g(tree.root());
  LevelManager& m = *g.manager;
  ASSERT_TRUE(g.Load());
  g.data->cur_country = 1;
  // The slots of a country not yet visited hold -1, so they are filled by hand. Slot 2 is selected
  // to make the new level land under another anchor than the old one, which leaves slot 0 to be
  // found empty.
  g.data->cur_lvl_ids(1, 0) = 0;
  g.data->cur_lvl_ids(1, 1) = 1;
  g.data->cur_lvl_ids(1, 2) = 2;
  g.data->cur_stack_id[1] = 2;
  ASSERT_TRUE(g.Load());
  EXPECT_EQ(m.resourceRequestCountry.path, "Worlds/world01");
  EXPECT_EQ(m.resourceRequestLvl.path, "Levels/cntr01/lvl2");
  EXPECT_EQ(m.loaded_country, 1);
  EXPECT_EQ(m.obj_cur_level[0], nullptr);
  EXPECT_EQ(g.LevelName(2), "lvl2");
  EXPECT_EQ(m.obj_cur_level[2]->parent(), g.anchors[2]);
  EXPECT_EQ(m.CurLvlInfo->LevelBombs.size(), TestContent::Get().levels[1][2].bombs.size());
  int worlds = 0, levels = 0;
  // The scenery node is called World whatever its path, so a leftover from country 0 would raise
  // this count to 2.
  for (int i = 0; i < m.node().childCount(); ++i) worlds += m.node().child(i).name() == "World" ? 1 : 0;
  for (Node* anchor : g.anchors) levels += anchor->childCount();
  EXPECT_EQ(worlds, 1);
  EXPECT_EQ(levels, 1);
}

struct SlotCase {
  int from;
  bool forward;
  int to;
};

TEST(LevelSlots, NextAndPreviousWrapWithTheOverlayUpUntilTheNewLevelIsShown) {
  // The first two cases cross the ends of the three slots, 2 forward to 0 and 0 back to 2; the
  // third is a plain step from 0 to 1.
  for (const SlotCase c : {SlotCase{2, true, 0}, SlotCase{0, false, 2}, SlotCase{0, true, 1}}) {
    LogCapture log;
    ContentTree tree;
    FullCountry0(tree);
    LevelGame g(tree.root(), true);
    LevelManager& m = *g.manager;
    g.data->cur_stack_id[0] = c.from;
    // The loading screen is raised by hand, as hiding it at the end of the load can only be
    // observed if it was up.
    UIManager::ShowUI(id::Loading, true);  // the caller covers a full load
    ASSERT_TRUE(g.Load());
    g.Simulate(1.6f);
    EXPECT_FLOAT_EQ(g.Alpha(id::Loading), 0.0f) << "the load hid the loading screen";
    EXPECT_FALSE(g.control->IsPaused());
    // This pointer is followed only before the next frame runs. Once the new level is shown the
    // old slot is empty, and the object behind the pointer can no longer be relied on.
    LevelInfo* old = m.CurLvlInfo;
    g.data->cur_stack_idChanged = false;
    c.forward ? m.NextStack() : m.PrevStack();
    EXPECT_EQ(g.data->cur_stack_id[0], c.to) << c.from;
    EXPECT_TRUE(g.data->cur_stack_idChanged);
    EXPECT_TRUE(m.stackChanged);
    EXPECT_EQ(m.stackFrw, c.forward);
    EXPECT_EQ(old->scale_tar, 0.0f) << "the old level slides out";
    EXPECT_TRUE(g.control->IsPaused()) << "the overlay stops input";
    // The count is taken after the change was asked for, so the wait below ends with the show that
    // belongs to this change.
    const int shows = m.levelShows;
    ASSERT_TRUE(g.StepUntil([&] { return m.levelShows > shows; }));
    // The flag lasts from the request until the new level is shown; the direction in stackFrw
    // outlives it and decides the side checked below.
    EXPECT_FALSE(m.stackChanged);
    EXPECT_EQ(g.LevelName(c.to), "lvl" + std::to_string(c.to));
    EXPECT_EQ(m.obj_cur_level[static_cast<size_t>(c.from)], nullptr);
    EXPECT_EQ(m.obj_cur_level[static_cast<size_t>(c.to)]->parent(), g.anchors[c.to]);
    EXPECT_EQ(m.CurLvlInfo->scale_tar, 1.0f);
    // Shown from the side the change points to.
    EXPECT_EQ(m.CurLvlInfo->pos.x > 0.0f, c.forward);
    g.Simulate(1.6f);
    EXPECT_FLOAT_EQ(g.Alpha(id::Overlay), 0.0f);
    EXPECT_FALSE(g.control->IsPaused()) << "input comes back after the overlay";
    EXPECT_EQ(log.Count(LogLevel::warning), 0) << (log.lines().empty() ? "" : log.lines().front());
  }
}

TEST(LevelSlots, TwoSlotsShowingTheSameIdEachGetTheLevelInTheirOwnSlot) {
  ContentTree tree;
  FullCountry0(tree);
  LevelGame g(tree.root());
  LevelManager& m = *g.manager;
  // The level id stays 4 across the change, so comparing ids alone would take slot 1 for already
  // loaded. The slot has to count as well.
  g.data->cur_lvl_ids(0, 0) = 4;
  g.data->cur_lvl_ids(0, 1) = 4;
  ASSERT_TRUE(g.Load());
  ASSERT_TRUE(g.ChangeSlot(true));
  EXPECT_EQ(g.LevelName(1), "lvl4");
  EXPECT_EQ(m.obj_cur_level[0], nullptr);
  ASSERT_NE(m.CurLvlInfo, nullptr);
  EXPECT_EQ(&m.CurLvlInfo->node(), m.obj_cur_level[1]);
}

// Two loads are started with no frame between them, so the first is still under way when the
// second is asked for. Whichever finishes first, only the slot asked for last may end up with a
// level.
TEST(LevelSlots, OnlyTheLastAskedLevelStandsWhenLoadsOverlap) {
  struct Case {
    int second;  // the slot asked for while slot 1's level is still on its way
    const char* stands;
  };
  // With 2 a newer request overtakes slot 1's. With 0 the wanted level already stands, so slot 1's
  // load has nothing newer to replace it and must still be dropped when it arrives.
  for (const Case c : {Case{2, "lvl2"}, Case{0, "lvl0"}}) {
    ContentTree tree;
    FullCountry0(tree);
    LevelGame g(tree.root());
    LevelManager& m = *g.manager;
    ASSERT_TRUE(g.Load());
    g.data->cur_stack_id[0] = 1;
    m.LoadLevel();
    g.data->cur_stack_id[0] = c.second;
    m.LoadLevel();  // slot 0: the level that stands is kept
    const int shows = m.levelShows;
    // Waiting for the show alone would not be enough: in the slot 0 case it may come while slot
    // 1's load is still pending, and a late arrival is just what could put a second level in the
    // scene.
    ASSERT_TRUE(g.StepUntil([&] { return m.levelShows > shows && g.loader->pending() == 0; }));
    g.Simulate(0.5f);
    EXPECT_EQ(g.LevelName(c.second), c.stands) << c.second;
    EXPECT_EQ(m.obj_cur_level[1], nullptr) << c.second;
    ASSERT_NE(m.CurLvlInfo, nullptr);
    EXPECT_EQ(&m.CurLvlInfo->node(), m.obj_cur_level[static_cast<size_t>(c.second)]);
    int levels = 0;
    for (Node* anchor : g.anchors) levels += anchor->childCount();
    EXPECT_EQ(levels, 1) << c.second;
  }
}

TEST(LevelSlots, ReplacingALevelWhoseRubbleLiesFreeLeavesNoCellBehindAndReservesNoMore) {
  ContentTree tree;
  FullCountry0(tree);
  LevelGame g(tree.root());
  LevelManager& m = *g.manager;
  ASSERT_TRUE(g.Load());
  g.Simulate(1.5f);
  m.CurLvlInfo->Begin();
  g.Simulate(1.2f);  // the round's objects go live a second after it begins
  for (ObjectBreak* piece : m.CurLvlInfo->breaks) piece->Damage(1000.0f);
  g.Simulate(0.5f);
  // Without this precondition the zero expected after the changes would prove nothing, as there
  // might have been no free cells at all.
  ASSERT_GT(RubbleBudget::Instance->freeCount(), 0) << "the round left rubble lying";
  // Three steps forward go 0, 1, 2 and back to 0, so the broken level has been replaced and the
  // same slot stands again.
  for (int change = 0; change < 3; ++change) ASSERT_TRUE(g.ChangeSlot(true));
  EXPECT_EQ(RubbleBudget::Instance->freeCount(), 0) << "cells of the destroyed level are still listed";
  g.Simulate(1.0f);  // the budget's checks walk the list every frame
  // The reservation is read with slot 0 standing and compared after another full turn, again with
  // slot 0 standing. Both numbers therefore belong to the same level, and growth can only come
  // from room that was not given back.
  const int reserved = RubbleBudget::Instance->reserved();
  for (int change = 0; change < 3; ++change) ASSERT_TRUE(g.ChangeSlot(true));
  EXPECT_EQ(RubbleBudget::Instance->reserved(), reserved) << "one level stands at a time: room for one";
}

TEST(LevelSlots, FrozenRubbleLiesWhereItFellUntilTheNextRoundIsPrepared) {
  ContentTree tree;
  FullCountry0(tree);
  LevelGame g(tree.root());
  LevelManager& m = *g.manager;
  ASSERT_TRUE(g.Load());
  g.Simulate(1.5f);
  m.CurLvlInfo->Begin();
  g.Simulate(1.2f);
  for (ObjectBreak* piece : m.CurLvlInfo->breaks) piece->Damage(1000.0f);
  // The pile settles: every free cell comes to rest and is frozen a second later.
  RubbleBudget& budget = *RubbleBudget::Instance;
  // Counts the cells that are both free and frozen, going through the current level's pieces
  // afresh on every call.
  auto frozen = [&] {
    int count = 0;
    for (const ObjectBreak* piece : m.CurLvlInfo->breaks) {
      for (const ObjectBreakCells* cell : piece->BreakCells()) count += cell->IsFree() && cell->IsFrozen() ? 1 : 0;
    }
    return count;
  };
  // The limit is 1800 frames, 30 seconds; the loop leaves as soon as every free cell is frozen.
  // With no free cells it would end at once, which the size check below turns into a failure.
  for (int frame = 0; frame < 1800 && frozen() < budget.freeCount(); ++frame) g.Step();
  // The cell pointers are read again after the next Load. That works because loading the same
  // country and level keeps the nodes and only resets them.
  std::vector<std::pair<const ObjectBreakCells*, glm::vec3>> pile;
  for (const ObjectBreak* piece : m.CurLvlInfo->breaks) {
    for (const ObjectBreakCells* cell : piece->BreakCells()) {
      if (cell->IsFree()) pile.emplace_back(cell, cell->node().position());
    }
  }
  ASSERT_GT(pile.size(), 0u);
  ASSERT_EQ(frozen(), static_cast<int>(pile.size())) << "the whole pile froze";
  g.Simulate(10.0f);  // the results and a replay's time
  for (const auto& [cell, at] : pile) {
    ASSERT_TRUE(cell->IsFree() && cell->IsFrozen()) << "frozen rubble stays";
    // A thousandth of a unit allows for rounding but not for a cell that woke up and slid.
    EXPECT_LT(glm::distance(cell->node().position(), at), 1e-3f) << "where it fell";
  }
  EXPECT_EQ(budget.burstCount(CellBurst::budget), 0) << "a pile at rest is never taken";
  ASSERT_TRUE(g.Load());  // the next round's level
  for (const auto& [cell, at] : pile) EXPECT_FALSE(cell->IsFree()) << "gone with the round";
  EXPECT_EQ(budget.freeCount(), 0);
}

TEST(LevelIds, WinningInOrderRefillsTheSlotsWith3Then4Then5) {
  LogCapture log;
  ContentTree tree;
  FullCountry0(tree);
  LevelGame g(tree.root());
  for (int slot = 0; slot < 3; ++slot) {
    g.data->cur_lvl_idsChanged = false;
    // Each slot gets the lowest id that is neither done nor in a slot. After the first win the
    // slots hold 3, 1, 2; winning level 1 then passes over 2 and 3 and gives 4, and winning level
    // 2 gives 5.
    EXPECT_EQ(g.WinAndRefill(0, slot), 3 + slot);
    EXPECT_TRUE(g.data->cur_lvl_idsChanged);
  }
  EXPECT_EQ(g.data->cur_lvl_ids(0, 0), 3);
  EXPECT_EQ(g.data->cur_lvl_ids(0, 1), 4);
  EXPECT_EQ(g.data->cur_lvl_ids(0, 2), 5);
  EXPECT_EQ(log.Count(LogLevel::warning), 0) << (log.lines().empty() ? "" : log.lines().front());
}

TEST(LevelIds, TheCallbackComesOnceAndOnlyAfterTheIdIsStored) {
  ContentTree tree;
  FullCountry0(tree);
  LevelGame g(tree.root());
  // With level 0 done and levels 1 and 2 standing in the other slots, 3 is the id to expect.
  g.data->lvls_done(0, 0) = 1;
  int seen = -1, calls = 0;
  // The callback reads the slot itself, so it sees 3 only if the id was stored before the call.
  g.manager->CalculateNewLevelID(0, 0, [&] {
    seen = g.data->cur_lvl_ids(0, 0);
    ++calls;
  });
  EXPECT_EQ(calls, 0) << "never inside the call: the candidate loads first";
  ASSERT_TRUE(g.StepUntil([&] { return calls > 0; }));
  // Another half second gives a second, unwanted call the chance to show up in the count.
  g.Simulate(0.5f);
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(seen, 3);
}

TEST(LevelIds, ALevelNeedingALockedBombIsSkippedAndOfferedAgainOnceItIsUnlocked) {
  ContentTree tree;
  FullCountry0(tree);
  tree.AddLevel(0, 3, kNeedsBlack);
  LevelGame g(tree.root());
  // The test depends on bomb kind 1 being locked at the start; otherwise level 3 would be accepted
  // straight away.
  ASSERT_EQ(g.data->unlock_bombs[1], 0);
  EXPECT_EQ(g.WinAndRefill(0, 0), 4);
  EXPECT_EQ(g.manager->noBombUnlockLvls, std::vector<int>{3});
  // The first attempt was level 3, refused for its bomb, and the second was level 4.
  EXPECT_EQ(g.manager->newLevelIdAttempt, 2);
  g.data->unlock_bombs[1] = 1;
  // Level 3 is again the lowest id that is neither done nor shown. The list of refused ids starts
  // empty for each calculation, so the earlier refusal does not hold it back.
  EXPECT_EQ(g.WinAndRefill(0, 1), 3) << "the skip was only for that calculation";
  EXPECT_TRUE(g.manager->noBombUnlockLvls.empty());
}

TEST(LevelIds, ACompletedCountryGivesRandomIdsNeverShownInItsSlotsNorLocked) {
  ContentTree tree;
  FullCountry0(tree);
  tree.AddLevel(0, 7, kNeedsBlack);
  LevelGame g(tree.root(), false, 99);
  const int count = LevelManager::LevelCount(0);
  // With every level done there is no next one in order, and the choice turns random.
  for (int k = 0; k < count; ++k) g.data->lvls_done(0, k) = 1;
  g.data->cur_lvl_ids(0, 0) = 5;
  g.data->cur_lvl_ids(0, 1) = 9;
  g.data->cur_lvl_ids(0, 2) = 20;
  std::set<int> seen;
  for (int round = 0; round < 30; ++round) {
    const int slot = round % 3;
    std::set<int> before;
    // The set includes the id of the slot being refilled, so the same level may not come straight
    // back either.
    for (int s = 0; s < 3; ++s) before.insert(g.data->cur_lvl_ids(0, s));
    const int next = g.NewId(0, slot);
    ASSERT_GE(next, 0);
    ASSERT_LT(next, count);
    EXPECT_EQ(before.count(next), 0u) << "round " << round << " gave " << next;
    EXPECT_NE(next, 7) << "needs a locked bomb kind";
    seen.insert(next);
  }
  // Each draw has 31 ids to choose from: 35 less the three in the slots and less level 7. Thirty
  // draws should pass ten different ids easily, while a generator stuck on a few would not.
  EXPECT_GT(seen.size(), 10u) << "random, not the same few";
}

TEST(LevelIds, ANewlyBoughtCountryGets0And1And2OneSlotAfterAnother) {
  for (bool queued : {false, true}) {
    ContentTree tree;
    FullCountry0(tree);
    LevelGame g(tree.root());
    int filled = 0;
    // The map's way: each callback asks for the next slot.
    std::function<void()> next = [&] {
      if (++filled < 3) g.manager->CalculateNewLevelID(1, filled, next);
    };
    if (queued) {
      // Asked all at once: each waits for the one before.
      for (int slot = 0; slot < 3; ++slot) g.manager->CalculateNewLevelID(1, slot, [&] { ++filled; });
    } else {
      g.manager->CalculateNewLevelID(1, 0, next);
    }
    ASSERT_TRUE(g.StepUntil([&] { return filled == 3; })) << queued;
    for (int slot = 0; slot < 3; ++slot) EXPECT_EQ(g.data->cur_lvl_ids(1, slot), slot) << queued;
  }
}

// ---- Failures ------------------------------------------------------------------------------

TEST(LevelFallbacks, AMissingCountryIsReplacedByWorld00) {
  LogCapture log;
  ContentTree tree;
  FullCountry0(tree);
  tree.AddLevels(3, 0, 2);  // country 3 has levels but no scenery
  LevelGame g(tree.root());
  g.data->cur_country = 3;
  g.data->cur_lvl_ids(3, 0) = 1;
  ASSERT_TRUE(g.Load());
  EXPECT_EQ(log.Count(LogLevel::warning, "COUNTRY IS EMPTY: Worlds/world03"), 1);
  EXPECT_EQ(g.manager->resourceRequestCountry.path, "Worlds/world00");
  EXPECT_NE(g.manager->obj_cur_country, nullptr);
  // The loaded country is the one asked for, not the one whose scenery stands in, and the level
  // path goes on using 3.
  EXPECT_EQ(g.manager->loaded_country, 3);
  EXPECT_EQ(g.manager->resourceRequestLvl.path, "Levels/cntr03/lvl1");
  EXPECT_EQ(g.LevelName(0), "lvl1");
}

TEST(LevelFallbacks, AMissingLevelFallsBackToItsCountrysLevel0AndStoresIt) {
  LogCapture log;
  ContentTree tree;
  FullCountry0(tree);
  LevelGame g(tree.root());
  // Id 40 lies beyond the 35 levels, as a damaged or outdated save might hold it.
  g.data->cur_lvl_ids(0, 0) = 40;
  g.data->cur_lvl_idsChanged = false;
  ASSERT_TRUE(g.Load());
  EXPECT_EQ(log.Count(LogLevel::warning, "LEVEL IS EMPTY: Levels/cntr00/lvl40"), 1);
  EXPECT_EQ(g.data->cur_lvl_ids(0, 0), 0);
  // The raised flag marks the corrected id as something to save, so the missing level is not asked
  // for again next time.
  EXPECT_TRUE(g.data->cur_lvl_idsChanged);
  EXPECT_EQ(g.LevelName(0), "lvl0");
  EXPECT_EQ(g.manager->loaded_lvl_id, 0);
  EXPECT_NE(g.manager->obj_cur_level_mesh[0], nullptr);
}

TEST(LevelFallbacks, ACountryWithoutLevelsPlaysLevel0OfCountry0InItsOwnScenery) {
  LogCapture log;
  ContentTree tree;
  FullCountry0(tree);
  tree.AddWorld(2);
  LevelGame g(tree.root());
  g.data->cur_country = 2;  // slots -1, -1, -1: never filled
  ASSERT_TRUE(g.Load());
  EXPECT_EQ(log.Count(LogLevel::warning, "COUNTRY IS EMPTY"), 0);
  // The fallback goes in steps: the slot's id -1, then level 0 of the same country, then level 0
  // of country 0. The first two fail with one warning each and the third loads.
  EXPECT_EQ(log.Count(LogLevel::warning, "LEVEL IS EMPTY: Levels/cntr02/lvl-1"), 1);
  EXPECT_EQ(log.Count(LogLevel::warning, "LEVEL IS EMPTY: Levels/cntr02/lvl0"), 1);
  EXPECT_EQ(g.manager->resourceRequestLvl.path, "Levels/cntr00/lvl0");
  EXPECT_EQ(g.manager->resourceRequestLvlMesh.path, "Levels/cntr00/lvl0_mesh");
  EXPECT_EQ(g.data->cur_lvl_ids(2, 0), 0);
  ASSERT_NE(g.manager->CurLvlInfo, nullptr);
  EXPECT_EQ(g.manager->CurLvlInfo->scale_tar, 1.0f);
}

TEST(LevelFallbacks, WithNoLevelAtAllTheLoadStillCompletesAndDropsTheLoadingScreen) {
  LogCapture log;
  ContentTree tree;  // scenery only
  LevelGame g(tree.root(), true);
  UIManager::ShowUI(id::Loading, true);
  ASSERT_TRUE(g.Load());
  // The slot already asks for level 0 of country 0, the last step of the fallback, so there is one
  // warning and no further try.
  EXPECT_EQ(log.Count(LogLevel::warning, "LEVEL IS EMPTY: Levels/cntr00/lvl0"), 1);
  EXPECT_EQ(g.manager->CurLvlInfo, nullptr);
  g.Simulate(1.6f);
  EXPECT_FLOAT_EQ(g.Alpha(id::Loading), 0.0f);
}

TEST(LevelFallbacks, AMissingMeshIsWarnedAndTheLevelIsPlayedWithoutIt) {
  LogCapture log;
  ContentTree tree;
  FullCountry0(tree);
  tree.Remove("Levels/cntr00/lvl1_mesh");
  LevelGame g(tree.root());
  g.data->cur_stack_id[0] = 1;
  ASSERT_TRUE(g.Load());
  EXPECT_EQ(log.Count(LogLevel::warning, "LEVEL MESH IS EMPTY: Levels/cntr00/lvl1"), 1);
  EXPECT_EQ(g.manager->obj_cur_level_mesh[1], nullptr);
  EXPECT_EQ(g.manager->loaded_lvl_id, 1);
  ASSERT_NE(g.manager->CurLvlInfo, nullptr);
  EXPECT_EQ(g.manager->CurLvlInfo->scale_tar, 1.0f);
}

TEST(LevelFallbacks, AMissingCandidateIsCheckedAsLevel0AndLoadsAsLevel0) {
  LogCapture log;
  ContentTree tree;
  FullCountry0(tree);  // country 1 has only levels 0 to 2 of its 35
  LevelGame g(tree.root());
  g.data->cur_country = 1;
  for (int slot = 0; slot < 3; ++slot) g.data->cur_lvl_ids(1, slot) = slot;
  // Level 3 has no content, so the bombs of level 0 are checked in its place and found usable. The
  // slot still stores 3; only the real load below finds the level missing and corrects the slot to
  // 0.
  EXPECT_EQ(g.WinAndRefill(1, 0), 3) << "the missing id stays the candidate";
  EXPECT_EQ(log.Count(LogLevel::warning, "LEVEL TEMP IS EMPTY: Levels/cntr01/lvl3"), 1);
  EXPECT_EQ(g.manager->resourceRequestCheckLvl.path, "Levels/cntr01/lvl0");
  ASSERT_TRUE(g.Load());
  EXPECT_EQ(log.Count(LogLevel::warning, "LEVEL IS EMPTY: Levels/cntr01/lvl3"), 1);
  EXPECT_EQ(g.data->cur_lvl_ids(1, 0), 0);
  EXPECT_EQ(g.LevelName(0), "lvl0");
}

TEST(LevelFallbacks, MoreThan32CandidatesGiveUpWithAPlayableLevelAndTheCallback) {
  LogCapture log;
  ContentTree tree;
  FullCountry0(tree, kNeedsBlack);
  // Levels 0 to 2 are overwritten too, so all 35 need a locked bomb. With the slots emptied below,
  // none is ruled out for being shown, and the candidates outnumber the 32 attempts.
  for (int id = 0; id < 3; ++id) tree.AddLevel(0, id, kNeedsBlack);
  LevelGame g(tree.root());
  for (int slot = 0; slot < 3; ++slot) g.data->cur_lvl_ids(0, slot) = -1;
  int calls = 0;
  EXPECT_EQ(g.NewId(0, 0, &calls), 0);
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(log.Count(LogLevel::warning, "LEVEL ATTEMPT IS OUT"), 1);
  // All 32 attempts were refused and recorded; the counter stands at 33 because the next one is
  // where the search gives up.
  EXPECT_EQ(g.manager->newLevelIdAttempt, LevelManager::kMaxLevelIdAttempts + 1);
  EXPECT_EQ(g.manager->noBombUnlockLvls.size(), static_cast<size_t>(LevelManager::kMaxLevelIdAttempts));
  EXPECT_EQ(g.NewId(0, 1), 1) << "never the id another slot shows";
}

TEST(LevelFallbacks, WhenEveryOtherLevelNeedsALockedBombTheSlotKeepsItsLevel) {
  LogCapture log;
  ContentTree tree;
  FullCountry0(tree, kNeedsBlack);
  LevelGame g(tree.root());
  int calls = 0;
  g.data->lvls_done(0, 0) = 1;
  EXPECT_EQ(g.NewId(0, 0, &calls), 0);
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(log.Count(LogLevel::warning, "every level of country 00 is in a slot or needs a locked bomb kind"), 1);
  EXPECT_EQ(log.Count(LogLevel::warning, "LEVEL ATTEMPT IS OUT"), 0);
  // 35 levels less the three in slots leave 32 candidates, exactly the number of attempts allowed.
  // The search therefore ends for want of candidates, with its own warning, and not by the limit.
  EXPECT_EQ(g.manager->newLevelIdAttempt, LevelManager::LevelCount(0) - 3);
}

TEST(LevelFallbacks, CountriesWithoutALevelCountOrOutOfRangeAreNeverReadOutOfBounds) {
  LogCapture log;
  ContentTree tree;
  FullCountry0(tree);
  LevelGame g(tree.root());
  ASSERT_EQ(LevelManager::LevelCount(5), 0);
  int calls = 0;
  EXPECT_EQ(g.NewId(5, 1, &calls), 0) << "no level count: the fallback level";
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(log.Count(LogLevel::warning, "country 05 has no level count"), 1);
  for (int country : {-1, 30, 1000}) {
    int called = 0;
    g.manager->CalculateNewLevelID(country, 0, [&] { ++called; });
    // This is the one case here where the callback runs inside the call itself. Callers have to
    // cope with both timings.
    EXPECT_EQ(called, 1) << country;  // nothing to store: the caller goes on at once
  }
  g.data->cur_country = 5;  // neither scenery nor levels nor a level count: never played
  ASSERT_TRUE(g.Load());
  EXPECT_EQ(log.Count(LogLevel::warning, "country 5 has no levels; country 0 is loaded"), 1);
  // The country is corrected in the game data itself, not just for this load.
  EXPECT_EQ(g.data->cur_country, 0);
  EXPECT_EQ(g.manager->resourceRequestLvl.path, "Levels/cntr00/lvl0");
  g.data->cur_country = 45;
  ASSERT_TRUE(g.Load());
  EXPECT_EQ(g.data->cur_country, 0);
  EXPECT_EQ(g.manager->loaded_country, 0);
  EXPECT_EQ(g.LevelName(0), "lvl0");
}

TEST(LevelLoading, LoadsStillOnTheirWayWhenTheManagerGoesTouchNothing) {
  ContentTree tree;
  FullCountry0(tree);
  LevelGame g(tree.root());
  g.manager->PrepareGame(true);
  // The callback fails the test if it runs at all; the calculation is left unfinished on purpose
  // when the manager is destroyed.
  g.manager->CalculateNewLevelID(0, 0, [] { FAIL() << "called back from a destroyed manager"; });
  g.scene.DestroyImmediate(g.manager->node());
  EXPECT_EQ(LevelManager::Instance, nullptr);
  // Finishing the loader now delivers results whose requester is gone, and the frames after it run
  // anything that was put off.
  EXPECT_TRUE(g.loader->Finish());
  g.Step(3);
}

}  // namespace
}  // namespace td::test
