/*
 * Plays the game unattended by pushing scripted touches into TouchInput, for a set number of
 * finished rounds. Each update first completes a tap or drag already under way. Once the pause
 * after the last action is over, it reads the live managers and screens to decide which situation
 * the game is in, and hands over to the routine for it: menu, announcement, upgrades, map, chests,
 * round or results. Touches are the only way it acts on the game, so a purchase is confirmed on a
 * later update, by looking whether the level or the country's state has changed. The visit flags
 * live from one press of Play to the next and keep the menu from sending the bot back to the same
 * screen.
 */
#include "app/Autoplay.h"

#include <algorithm>
#include <cmath>
#include <glm/gtc/constants.hpp>

#include "analytics/ServiceManager.h"
#include "control/CameraManager.h"
#include "control/ControlManager.h"
#include "core/GameData.h"
#include "flow/UnlockLogic.h"
#include "levels/LevelManager.h"
#include "levels/MapManager.h"
#include "meta/UpgradeManager.h"
#include "platform/input/TouchInput.h"
#include "platform/render/Camera.h"
#include "platform/scene/Node.h"
#include "platform/scene/Scene.h"
#include "platform/system/Log.h"
#include "platform/ui/Button.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UISystem.h"
#include "rewards/Chest.h"
#include "rewards/ChestManager.h"
#include "rewards/GameResults.h"
#include "rewards/RewardManager.h"
#include "round/IngameLogic.h"
#include "round/LevelInfo.h"
#include "round/bombs/BombManager.h"
#include "screens/UIAnimation.h"
#include "screens/UIManager.h"
#include "ui/MainMenu.h"

namespace td {
namespace {

// Look reports a round only while ControlManager's input_id holds this value; in another input
// mode the bot throws nothing.
constexpr int kRoundInputMode = 0;

// Null when UIManager has no such screen, so callers test the result before they search it for a
// button.
Node* ScreenNode(UIManager::id screen) {
  UIAnimation* anim = UIManager::Screen(screen);
  return anim != nullptr ? &anim->node() : nullptr;
}

/// The screen has finished showing (its group fully opaque).
bool Shown(UIManager::id screen) {
  const Node* node = ScreenNode(screen);
  const CanvasGroup* group = node != nullptr ? node->GetComponent<CanvasGroup>() : nullptr;
  // The threshold sits just under 1 so that a fade ending a rounding error short still counts as
  // complete.
  return group != nullptr && group->alpha >= 0.999f;
}

/// How far the screen has faded in (0 when it is not there).
float Alpha(UIManager::id screen) {
  const Node* node = ScreenNode(screen);
  const CanvasGroup* group = node != nullptr ? node->GetComponent<CanvasGroup>() : nullptr;
  return group != nullptr ? group->alpha : 0.0f;
}

/// A hint half faded in or more counts as seen.
constexpr float kHintSeen = 0.5f;

// Searches depth first, a node before its children, and returns the first whose layer bit is set
// in MASK: layer 5 matches a mask containing 32. An inactive node ends the search of its whole
// branch, so hidden objects are not found.
const Node* Find(const Node& node, uint32_t mask) {
  if (!node.activeInHierarchy()) return nullptr;
  if (((mask >> node.layer()) & 1u) != 0) return &node;
  for (int i = 0; i < node.childCount(); ++i) {
    if (const Node* found = Find(node.child(i), mask)) return found;
  }
  return nullptr;
}

}  // namespace

// The random numbers serve only the aim, so the same seed draws the same sequence of aim offsets.
Autoplay::Autoplay(int rounds, TouchInput& input, uint64_t seed) : rounds_(rounds), input_(input), random_(seed) {}

void Autoplay::Start() {
  // Both counts start from the manager's present total, not from zero, so finishes made before
  // this call can be told from the bot's own.
  finishesAtStart_ = finishes_ = ServiceManager::Instance != nullptr ? ServiceManager::Instance->gameFinishes : 0;
  Log::Info("autoplay: playing %d rounds", rounds_);
}

// The first match wins, so the order is a priority: results ready to go on come before a reward
// flow, and that before the round and the menu screens. Screens must have finished fading in to
// count, so a transition reads as waiting. The routines rely on the checks made here:
// TakeAnnouncement, BuyUpgrades, VisitMap and AimPoint use their managers without testing them
// again, and must run in the same update as the look that chose them.
Autoplay::Phase Autoplay::Look() const {
  const GameResults* results = GameResults::Instance;
  if (results != nullptr && results->isReadyToNext()) return Phase::results;
  if (RewardManager::Instance != nullptr && RewardManager::Instance->flow() != RewardManager::Flow::none) {
    return Phase::chest;
  }
  const IngameLogic* round = IngameLogic::Instance;
  const ControlManager* control = ControlManager::Instance;
  const LevelManager* levels = LevelManager::Instance;
  if (round != nullptr && control != nullptr && levels != nullptr && levels->CurLvlInfo != nullptr &&
      control->input_id == kRoundInputMode && !round->IsFinished() && Shown(UIManager::id::IngameHUD)) {
    return Phase::round;
  }
  const UnlockLogic* unlocks = UnlockLogic::Instance;
  if (unlocks != nullptr && unlocks->announcing() && Shown(unlocks->announcement())) return Phase::unlock;
  if (UpgradeManager::Instance != nullptr && Shown(UIManager::id::GameUpgrades)) return Phase::upgrades;
  if (MapManager::Instance != nullptr && MapManager::Instance->IsOpened() && Shown(UIManager::id::GameMap)) {
    return Phase::map;
  }
  const MainMenu* menu = MainMenu::Instance;
  if (menu != nullptr && !menu->blockStart && Shown(UIManager::id::MenuPlay)) return Phase::menu;
  return Phase::waiting;
}

// Sends only the press. Setting downFrames_ to 0 marks the finger as down, and Update sends the
// release later; until then it starts no other action.
void Autoplay::Tap(glm::vec2 pixel) {
  tapAt_ = pixel;
  input_.Push(TouchEvent{TouchEventKind::down, kScriptTouchSource, pixel});
  downFrames_ = 0;
  ++taps_;
}

// Returns whether a touch was sent, not whether the widget reacted. Callers set their visited or
// pending marks from it, so a missing button leaves those marks unset and is tried again.
bool Autoplay::TapWidget(const Node* widget) {
  const RectTransform* rect = widget != nullptr ? widget->GetComponent<RectTransform>() : nullptr;
  if (rect == nullptr) return false;
  Tap(rect->screenRect().center());
  return true;
}

// The order of the early returns matters: a drag or a held tap is completed before the pause is
// tested and before a new action is chosen, so two presses never overlap on the one scripted touch
// source.
void Autoplay::Update() {
  if (ServiceManager::Instance != nullptr) finishes_ = ServiceManager::Instance->gameFinishes;
  if (done_) return;
  if (roundsPlayed() >= rounds_) {
    done_ = true;
    Log::Info("autoplay: %d rounds played", roundsPlayed());
    return;
  }
  if (dragging_) {
    ContinueDrag();
    return;
  }
  // Zero or more means a finger is down, -1 that none is. The count goes up once an update, so the
  // release follows in the kTapFrames-th update after the press.
  if (downFrames_ >= 0) {
    // A tap lifts where it went down: a press and a release on the same spot.
    if (++downFrames_ >= kTapFrames) {
      input_.Push(TouchEvent{TouchEventKind::up, kScriptTouchSource, tapAt_});
      downFrames_ = -1;
    }
    return;
  }
  // Only new actions wait for this time; the release of a tap and the moves of a drag are handled
  // above it and are not held back.
  if (Time::time() < nextAction_) return;
  switch (Look()) {
    case Phase::waiting: return;
    case Phase::menu: {
      const Node* menu = ScreenNode(UIManager::id::MenuMain);
      // One visit for each stay in the menu. WantsUpgrades looks at wrenches but not at prices, so
      // without the flag leftover wrenches too few for any upgrade would send the bot back here
      // forever.
      if (!upgradesVisited_ && WantsUpgrades()) {
        upgradesVisited_ = TapWidget(menu != nullptr ? menu->Find("Panel/Upgrades") : nullptr);
        nextAction_ = Time::time() + kThinkTime;
        return;
      }
      // The map is worth opening only when some locked country can be paid for. The browse count
      // starts again with the visit, since VisitMap uses it to know when to give up.
      const Node* mapButton = menu != nullptr ? menu->Find("Panel/Map") : nullptr;
      const Button* map = mapButton != nullptr ? mapButton->GetComponent<Button>() : nullptr;
      if (!mapVisited_ && map != nullptr && map->IsInteractable() && mapButton->activeInHierarchy() &&
          AffordableCountry() >= 0) {
        mapVisited_ = TapWidget(mapButton);
        mapBrowses_ = 0;
        nextAction_ = Time::time() + kThinkTime;
        return;
      }
      const Node* play = ScreenNode(UIManager::id::MenuPlay);
      // Pressing Play ends this stay in the menu: the throw count starts over, and the upgrades
      // and the map may each be visited again next time.
      if (TapWidget(play != nullptr ? play->Find("Panel/Play") : nullptr)) {
        throws_ = 0;
        upgradesVisited_ = false;
        mapVisited_ = false;
      }
      nextAction_ = Time::time() + kThinkTime;
      return;
    }
    case Phase::unlock:
      TakeAnnouncement();
      nextAction_ = Time::time() + kThinkTime;
      return;
    case Phase::map:
      VisitMap();
      nextAction_ = Time::time() + kThinkTime;
      return;
    case Phase::upgrades:
      BuyUpgrades();
      nextAction_ = Time::time() + kThinkTime;
      return;
    case Phase::results: {
      const Node* results = ScreenNode(UIManager::id::GameResults);
      TapWidget(results != nullptr ? results->Find("Panel/Card/Next") : nullptr);
      nextAction_ = Time::time() + kThinkTime;
      return;
    }
    // PlayRound sets its own pause, because throws are spaced differently from other taps. When it
    // only waits it sets none, and the next update looks again.
    case Phase::round: PlayRound(); return;
    case Phase::chest:
      OpenChests();
      nextAction_ = Time::time() + kThinkTime;
      return;
  }
}

// Chests are objects in the world, not widgets, so the tap goes through the projection of
// ControlManager's cameraUI. The height offset follows the chest's scale: at a vertical scale of 2
// the tap aims 1.6 units above its position. False means no touch was sent.
bool Autoplay::TapChest(const Node& chest) {
  const CameraManager* rig = CameraManager::Instance;
  const ControlManager* control = ControlManager::Instance;
  const Camera* view = control != nullptr ? control->cameraUI : nullptr;
  if (rig == nullptr || view == nullptr || !view->enabled() || !chest.activeInHierarchy()) return false;
  // The middle of the chest's front, as it shows in the reward view.
  const glm::vec3 screen =
      view->WorldToScreenPoint(chest.position() + glm::vec3(0.0f, 0.8f, 0.0f) * chest.lossyScale().y);
  // A point that is not in front of the camera has no usable place on the screen.
  if (screen.z <= 0.0f) return false;
  Tap({screen.x, screen.y});
  ++chestsTapped_;
  return true;
}

// Takes at most one step a call. A running reveal and a pending OK are dealt with before the
// reward flow is read, so no further chest is tapped while the last one is still being shown.
void Autoplay::OpenChests() {
  const ChestManager* chests = ChestManager::Instance;
  const RewardManager* rewards = RewardManager::Instance;
  if (chests == nullptr || rewards == nullptr) return;
  if (chests->isRevealing()) return;
  if (chests->isWaitingForOk()) {
    // The OK shows once the last case has.
    if (Shown(UIManager::id::RewardOpenChest)) {
      const Node* screen = ScreenNode(UIManager::id::RewardOpenChest);
      TapWidget(screen != nullptr ? screen->Find("Panel/Ok") : nullptr);
    }
    return;
  }
  auto ready = [](const Chest* chest) { return chest != nullptr && chest->isReadyToOpen; };
  switch (rewards->flow()) {
    case RewardManager::Flow::gift:
      if (Shown(UIManager::id::RewardGiftChest) && ready(rewards->chest_gift)) TapChest(rewards->chest_gift->node());
      return;
    case RewardManager::Flow::country:
    case RewardManager::Flow::bonus: {
      const bool country = rewards->flow() == RewardManager::Flow::country;
      const UIManager::id id = country ? UIManager::id::RewardCountryChests : UIManager::id::RewardBonusChests;
      if (!Shown(id)) return;
      const auto& row = country ? rewards->chests_country : rewards->chests_bonus;
      // The first closed chest of the row; once one is opened the row is locked: go on.
      for (const Chest* chest : row) {
        if (ready(chest)) {
          TapChest(chest->node());
          return;
        }
      }
      // Reached only when no chest in the row is ready to open.
      const Node* screen = ScreenNode(id);
      TapWidget(screen != nullptr ? screen->Find("Panel/Continue") : nullptr);
      return;
    }
    case RewardManager::Flow::retention: {
      if (!Shown(UIManager::id::RewardRetentionChest)) return;
      if (ready(rewards->chest_retention)) {
        TapChest(rewards->chest_retention->node());
        return;
      }
      const Node* screen = ScreenNode(UIManager::id::RewardRetentionChest);
      TapWidget(screen != nullptr ? screen->Find("Panel/Done") : nullptr);
      return;
    }
    // The offer is closed without buying.
    case RewardManager::Flow::buy: {
      const Node* screen = ScreenNode(UIManager::id::RewardBuyChest);
      if (Shown(UIManager::id::RewardBuyChest)) TapWidget(screen != nullptr ? screen->Find("Panel/Close") : nullptr);
      return;
    }
    case RewardManager::Flow::none: return;
  }
}

// Tells whether a trip to the upgrades could pay off: some kind must be both unlocked and have
// wrenches. Wrenches of a kind that is still locked do not count.
bool Autoplay::WantsUpgrades() const {
  const UpgradeManager* upgrades = UpgradeManager::Instance;
  if (upgrades == nullptr || GameData::data == nullptr) return false;
  // As a player sees it: the button is there and lit once the upgrades' announcement is taken.
  const Node* menu = ScreenNode(UIManager::id::MenuMain);
  const Node* node = menu != nullptr ? menu->Find("Panel/Upgrades") : nullptr;
  const Button* button = node != nullptr ? node->GetComponent<Button>() : nullptr;
  if (button == nullptr || !button->IsInteractable() || !node->activeInHierarchy()) return false;
  for (int kind = 0; kind < UpgradeManager::kKinds; ++kind) {
    if (GameData::data->unlock_bombs[static_cast<size_t>(kind)] >= 1 &&
        GameData::data->wrenches[static_cast<size_t>(kind)] > 0)
      return true;
  }
  return false;
}

// Each call first settles the previous tap, then taps one button: the first upgrade on offer, or
// Close when there is none. Several upgrades therefore take several calls, each reading the rows
// afresh.
void Autoplay::BuyUpgrades() {
  const UpgradeManager* upgrades = UpgradeManager::Instance;
  // The last tap went through when the row it hit shows the next level.
  if (upgradeTapKind_ >= 0) {
    // A tap made at level 2 counts as bought only if the row now shows 3 or more. Either way the
    // pending mark is cleared, so one tap is never counted twice.
    if (upgrades->RowView(upgradeTapKind_).level > upgradeTapLevel_) {
      ++upgradesBought_;
      Log::Info("autoplay: bomb kind %d upgraded to level %d", upgradeTapKind_,
                upgrades->RowView(upgradeTapKind_).level);
    }
    upgradeTapKind_ = -1;
  }
  const Node* screen = ScreenNode(UIManager::id::GameUpgrades);
  if (screen == nullptr) return;
  // As a player reads the rows: an open kind whose price shows green and whose button sells it.
  for (int kind = 0; kind < UpgradeManager::kKinds; ++kind) {
    const UpgradeManager::Row row = upgrades->RowView(kind);
    if (row.locked || row.button != UpgradeManager::ButtonState::coins || row.wrenches < row.price) continue;
    if (TapWidget(screen->Find("Panel/Card/Bombs/Bomb" + std::to_string(kind) + "/Info/Button"))) {
      upgradeTapKind_ = kind;
      upgradeTapLevel_ = row.level;
      return;
    }
  }
  TapWidget(screen->Find("Panel/Card/Close"));
}

void Autoplay::TakeAnnouncement() {
  const UnlockLogic* unlocks = UnlockLogic::Instance;
  const UIManager::id screen = unlocks->announcement();
  const Node* card = ScreenNode(screen);
  if (card == nullptr) return;
  // Announcements not named below are put off with Later.
  const char* button = "Panel/Card/Later";
  switch (screen) {
    case UIManager::id::GameBombsUnlocked: button = "Panel/Card/Ok"; break;
    case UIManager::id::GameUpgradesUnlocked: button = "Panel/Card/Go"; break;
    case UIManager::id::GameMapUnlocked: button = "Panel/Card/Go"; break;
    default: break;
  }
  if (TapWidget(card->Find(button))) {
    ++announcementsTaken_;
    // The offset skips "Panel/Card/", which is 11 characters, so "Panel/Card/Go" is logged as
    // "Go". Each button path here has to keep that prefix.
    Log::Info("autoplay: announcement %s taken (%s)", UIManager::Name(screen), button + 11);
  }
  // This counts as the map visit of the current menu stay, so the menu does not open the map a
  // second time before the next Play.
  if (screen == UIManager::id::GameMapUnlocked) {
    mapVisited_ = true;
    mapBrowses_ = 0;
  }
}

// Returns the lowest id that is locked and affordable, or -1 when there is none. The loop stops at
// the smaller of country_max and the number of spots, so View is not asked for a spot beyond
// either.
int Autoplay::AffordableCountry() const {
  const MapManager* map = MapManager::Instance;
  if (map == nullptr) return -1;
  for (int id = 0; id < map->country_max && id < map->SpotCount(); ++id) {
    const MapManager::SpotView view = map->View(id);
    if (view.stat == MapManager::CountryStat::locked && view.affordable) return id;
  }
  return -1;
}

// One step a call: settle the last purchase, wait while the screen is busy, then buy the target if
// it is selected, move on toward it, or close the map.
void Autoplay::VisitMap() {
  const MapManager* map = MapManager::Instance;
  // The last buy went through when its country is owned.
  if (boughtCountry_ >= 0) {
    if (map->View(boughtCountry_).stat != MapManager::CountryStat::locked) {
      ++countriesBought_;
      Log::Info("autoplay: country %d bought", boughtCountry_);
    }
    boughtCountry_ = -1;
  }
  // A purchase fills its country's level slots under the overlay: wait for it.
  if (map->isPurchasing() || !Shown(UIManager::id::GameMap) || Alpha(UIManager::id::Overlay) > 0.01f) return;
  // Not null here: the wait above has already returned unless the map screen exists and is fully
  // shown.
  const Node* screen = ScreenNode(UIManager::id::GameMap);
  const int target = AffordableCountry();
  if (target >= 0 && map->SelectedSpot() == target) {
    // The purchase is only pending at this point; a later call counts it once the country is no
    // longer locked.
    if (TapWidget(screen->Find("Panel/Bottom/Action"))) boughtCountry_ = target;
    return;
  }
  // Browse toward it (once round the board at most), else back to the menu.
  if (target >= 0 && mapBrowses_ < map->SpotCount()) {
    // The limit stops an endless search: on a board of 6 spots the bot presses Next at most 6
    // times in a visit, and then closes the map even if the target was never selected.
    ++mapBrowses_;
    TapWidget(screen->Find("Panel/Next"));
    return;
  }
  TapWidget(screen->Find("Panel/Bottom/Close"));
}

const Camera* Autoplay::RoundCamera() const {
  // The camera touch input casts its rays from.
  const ControlManager* control = ControlManager::Instance;
  if (control != nullptr && control->cameraMain != nullptr) return control->cameraMain;
  return Camera::Main(scene());
}

// Picks a random point on the building and returns its pixel. The level must be loaded, which Look
// has checked before a round is played.
glm::vec2 Autoplay::AimPoint() {
  const LevelInfo* level = LevelManager::Instance->CurLvlInfo;
  const Camera* camera = RoundCamera();
  // The level height carries a margin above the top piece for the camera: aim at the building.
  const float height = std::max(level->LevelHeight() - LevelInfo::kHeightMargin, kMinStructureHeight);
  // Bombs spread over the lower part, where the supports are, a little left and right of the axis.
  Random& random = random_;
  // Both offsets grow with the building. At a height of 10, the point lies up to 10 * kAimSpread
  // to either side of the level's position, and within the same distance of 10 * kAimHeight above
  // it.
  const glm::vec3 target =
      level->node().position() + glm::vec3(random.Range(-kAimSpread, kAimSpread) * height,
                                           height * (kAimHeight + random.Range(-kAimSpread, kAimSpread)), 0.0f);
  if (camera != nullptr) {
    const glm::vec3 screen = camera->WorldToScreenPoint(target);
    if (screen.z > 0.0f) return {screen.x, screen.y};
  }
  // With no camera, or a target not in front of it, the bot taps the middle of the screen.
  const UISystem* ui = scene().GetSystem<UISystem>();
  return ui != nullptr ? ui->screenSize() * 0.5f : glm::vec2(0.0f);
}

const Node* Autoplay::FindDetonator() const {
  // The detonator is recognised by its layer alone. An empty mask could match nothing, so the
  // scene is not walked for it.
  const uint32_t mask = LevelManager::Instance != nullptr ? LevelManager::Instance->layerDetonator : 0u;
  if (mask == 0) return nullptr;
  const Scene& s = scene();
  for (int i = 0; i < s.rootCount(); ++i) {
    if (const Node* found = Find(s.root(i), mask)) return found;
  }
  return nullptr;
}

// Only the current stack matters, and an index out of range counts as an empty one. With stacks of
// 2, 0 and 1 bombs, stack 0 gives a throw; stack 1 gives detonate if bombs are placed and no
// explosion is running, although stack 2 still holds one. Otherwise the bot waits.
Autoplay::Move Autoplay::NextMove(const BombManager& bombs, int current) {
  const bool valid = current >= 0 && static_cast<size_t>(current) < bombs.currentBombs.size();
  if (valid && bombs.currentBombs[static_cast<size_t>(current)].bombCount > 0) return Move::throwBomb;
  if (bombs.BombPlacedCount() > 0 && !bombs.IsExplosion()) return Move::detonate;
  return Move::wait;
}

// The help screen must be fully shown, while the aim hint inside it needs only to be active and
// half faded in.
bool Autoplay::AimHintShown() const {
  if (!Shown(UIManager::id::Help)) return false;
  const Node* help = ScreenNode(UIManager::id::Help);
  const Node* aim = help != nullptr ? help->Find("Panel/Aim") : nullptr;
  const CanvasGroup* group = aim != nullptr ? aim->GetComponent<CanvasGroup>() : nullptr;
  return group != nullptr && aim->activeInHierarchy() && group->alpha >= kHintSeen;
}

// Presses the finger and leaves the rest to ContinueDrag, which Update calls from then on in place
// of everything else. On a 1080 x 1920 screen the drag starts at (540, 864).
void Autoplay::StartDrag() {
  const UISystem* ui = scene().GetSystem<UISystem>();
  const glm::vec2 screen = ui != nullptr ? ui->screenSize() : glm::vec2(0.0f);
  // From the middle of the screen, a little below it: clear of the bars and the stack buttons.
  dragFrom_ = dragAt_ = glm::vec2(screen.x * 0.5f, screen.y * 0.45f);
  input_.Push(TouchEvent{TouchEventKind::down, kScriptTouchSource, dragFrom_});
  dragging_ = true;
  dragStart_ = Time::time();
  ++drags_;
}

void Autoplay::ContinueDrag() {
  const double elapsed = Time::time() - dragStart_;
  if (elapsed >= kDragSeconds) {
    // The release is sent where the last move ended, so letting go adds no jump to the camera's
    // motion.
    input_.Push(TouchEvent{TouchEventKind::up, kScriptTouchSource, dragAt_});
    dragging_ = false;
    nextAction_ = Time::time() + kThinkTime;
    return;
  }
  const UISystem* ui = scene().GetSystem<UISystem>();
  const float height = ui != nullptr ? ui->screenSize().y : 0.0f;
  // Looking up and down, a slow sweep about where the finger went down. Up and down, not left
  // and right: the round's start sets the camera's height again but not its way round the
  // building, so a sideways look would carry into the bot's later rounds.
  const float phase = glm::two_pi<float>() * static_cast<float>(elapsed) / kDragPeriod;
  // The offset is measured from the starting point, not from the last one, so errors do not add
  // up. It is zero at the start, kDragSweep of the screen height after a quarter of kDragPeriod,
  // and zero again at the half.
  dragAt_ = dragFrom_ + glm::vec2(0.0f, std::sin(phase) * kDragSweep * height);
  input_.Push(TouchEvent{TouchEventKind::move, kScriptTouchSource, dragAt_});
}

// Makes one move of the round: answer the aim hint, throw, or press the detonator. It returns
// without a touch while the game is paused.
void Autoplay::PlayRound() {
  const ControlManager* control = ControlManager::Instance;
  if (control != nullptr && control->IsPaused()) return;
  // The aim hint asks for a drag first; in the first level nothing else gets through.
  if (AimHintShown()) {
    StartDrag();
    return;
  }
  const BombManager* bombs = BombManager::Instance;
  if (bombs == nullptr || GameData::data == nullptr) return;
  const Move move = NextMove(*bombs, GameData::data->CurrentBombStack);
  if (move == Move::wait) return;
  if (move == Move::throwBomb) {
    Tap(AimPoint());
    ++throws_;
    nextAction_ = Time::time() + kThrowInterval;
    return;
  }
  const Node* detonator = FindDetonator();
  const Camera* camera = RoundCamera();
  if (detonator == nullptr || camera == nullptr) {
    // Logged once only, since this branch sets no pause and is tried again on the next update
    // while the detonator stays missing.
    if (!warnedDetonator_) Log::Warning("autoplay: bombs wait for a detonator the bot cannot find");
    warnedDetonator_ = true;
    return;
  }
  // The detonator is found and projected afresh for each press, so the tap follows it when it or
  // the camera has moved.
  const glm::vec3 screen = camera->WorldToScreenPoint(detonator->position());
  Tap({screen.x, screen.y});
  nextAction_ = Time::time() + kThinkTime;
}

}  // namespace td
