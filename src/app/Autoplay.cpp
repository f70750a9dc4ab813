#include "app/Autoplay.h"

#include <algorithm>
#include <cmath>
#include <glm/gtc/constants.hpp>

#include "analytics/ServiceManager.h"
#include "control/ControlManager.h"
#include "core/GameData.h"
#include "levels/LevelManager.h"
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
#include "rewards/GameResults.h"
#include "round/IngameLogic.h"
#include "round/LevelInfo.h"
#include "round/bombs/BombManager.h"
#include "screens/UIAnimation.h"
#include "screens/UIManager.h"
#include "ui/MainMenu.h"

namespace td {
namespace {

constexpr int kRoundInputMode = 0;

Node* ScreenNode(UIManager::id screen) {
  UIAnimation* anim = UIManager::Screen(screen);
  return anim != nullptr ? &anim->node() : nullptr;
}

/// The screen has finished showing (its group fully opaque).
bool Shown(UIManager::id screen) {
  const Node* node = ScreenNode(screen);
  const CanvasGroup* group = node != nullptr ? node->GetComponent<CanvasGroup>() : nullptr;
  return group != nullptr && group->alpha >= 0.999f;
}

/// A hint half faded in or more counts as seen.
constexpr float kHintSeen = 0.5f;

const Node* Find(const Node& node, uint32_t mask) {
  if (!node.activeInHierarchy()) return nullptr;
  if (((mask >> node.layer()) & 1u) != 0) return &node;
  for (int i = 0; i < node.childCount(); ++i) {
    if (const Node* found = Find(node.child(i), mask)) return found;
  }
  return nullptr;
}

}  // namespace

Autoplay::Autoplay(int rounds, TouchInput& input, uint64_t seed) : rounds_(rounds), input_(input), random_(seed) {}

void Autoplay::Start() {
  finishesAtStart_ = finishes_ = ServiceManager::Instance != nullptr ? ServiceManager::Instance->gameFinishes : 0;
  Log::Info("autoplay: playing %d rounds", rounds_);
}

Autoplay::Phase Autoplay::Look() const {
  const GameResults* results = GameResults::Instance;
  if (results != nullptr && results->isReadyToNext()) return Phase::results;
  const IngameLogic* round = IngameLogic::Instance;
  const ControlManager* control = ControlManager::Instance;
  const LevelManager* levels = LevelManager::Instance;
  if (round != nullptr && control != nullptr && levels != nullptr && levels->CurLvlInfo != nullptr &&
      control->input_id == kRoundInputMode && !round->IsFinished() && Shown(UIManager::id::IngameHUD)) {
    return Phase::round;
  }
  if (UpgradeManager::Instance != nullptr && Shown(UIManager::id::GameUpgrades)) return Phase::upgrades;
  const MainMenu* menu = MainMenu::Instance;
  if (menu != nullptr && !menu->blockStart && Shown(UIManager::id::MenuPlay)) return Phase::menu;
  return Phase::waiting;
}

void Autoplay::Tap(glm::vec2 pixel) {
  tapAt_ = pixel;
  input_.Push(TouchEvent{TouchEventKind::down, kScriptTouchSource, pixel});
  downFrames_ = 0;
  ++taps_;
}

bool Autoplay::TapWidget(const Node* widget) {
  const RectTransform* rect = widget != nullptr ? widget->GetComponent<RectTransform>() : nullptr;
  if (rect == nullptr) return false;
  Tap(rect->screenRect().center());
  return true;
}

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
  if (downFrames_ >= 0) {
    // A tap lifts where it went down: a press and a release on the same spot.
    if (++downFrames_ >= kTapFrames) {
      input_.Push(TouchEvent{TouchEventKind::up, kScriptTouchSource, tapAt_});
      downFrames_ = -1;
    }
    return;
  }
  if (Time::time() < nextAction_) return;
  switch (Look()) {
    case Phase::waiting: return;
    case Phase::menu: {
      if (!upgradesVisited_ && WantsUpgrades()) {
        const Node* menu = ScreenNode(UIManager::id::MenuMain);
        upgradesVisited_ = TapWidget(menu != nullptr ? menu->Find("Panel/Upgrades") : nullptr);
        nextAction_ = Time::time() + kThinkTime;
        return;
      }
      const Node* play = ScreenNode(UIManager::id::MenuPlay);
      if (TapWidget(play != nullptr ? play->Find("Panel/Play") : nullptr)) {
        throws_ = 0;
        upgradesVisited_ = false;
      }
      nextAction_ = Time::time() + kThinkTime;
      return;
    }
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
    case Phase::round: PlayRound(); return;
  }
}

bool Autoplay::WantsUpgrades() const {
  const UpgradeManager* upgrades = UpgradeManager::Instance;
  if (upgrades == nullptr || GameData::data == nullptr) return false;
  for (int kind = 0; kind < UpgradeManager::kKinds; ++kind) {
    if (GameData::data->unlock_bombs[static_cast<size_t>(kind)] >= 1 &&
        GameData::data->wrenches[static_cast<size_t>(kind)] > 0)
      return true;
  }
  return false;
}

void Autoplay::BuyUpgrades() {
  const UpgradeManager* upgrades = UpgradeManager::Instance;
  // The last tap went through when the row it hit shows the next level.
  if (upgradeTapKind_ >= 0) {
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

const Camera* Autoplay::RoundCamera() const {
  // The camera touch input casts its rays from.
  const ControlManager* control = ControlManager::Instance;
  if (control != nullptr && control->cameraMain != nullptr) return control->cameraMain;
  return Camera::Main(scene());
}

glm::vec2 Autoplay::AimPoint() {
  const LevelInfo* level = LevelManager::Instance->CurLvlInfo;
  const Camera* camera = RoundCamera();
  // The level height carries a margin above the top piece for the camera: aim at the building.
  const float height = std::max(level->LevelHeight() - LevelInfo::kHeightMargin, kMinStructureHeight);
  // Bombs spread over the lower part, where the supports are, a little left and right of the axis.
  Random& random = random_;
  const glm::vec3 target =
      level->node().position() + glm::vec3(random.Range(-kAimSpread, kAimSpread) * height,
                                           height * (kAimHeight + random.Range(-kAimSpread, kAimSpread)), 0.0f);
  if (camera != nullptr) {
    const glm::vec3 screen = camera->WorldToScreenPoint(target);
    if (screen.z > 0.0f) return {screen.x, screen.y};
  }
  const UISystem* ui = scene().GetSystem<UISystem>();
  return ui != nullptr ? ui->screenSize() * 0.5f : glm::vec2(0.0f);
}

const Node* Autoplay::FindDetonator() const {
  const uint32_t mask = LevelManager::Instance != nullptr ? LevelManager::Instance->layerDetonator : 0u;
  if (mask == 0) return nullptr;
  const Scene& s = scene();
  for (int i = 0; i < s.rootCount(); ++i) {
    if (const Node* found = Find(s.root(i), mask)) return found;
  }
  return nullptr;
}

Autoplay::Move Autoplay::NextMove(const BombManager& bombs, int current) {
  const bool valid = current >= 0 && static_cast<size_t>(current) < bombs.currentBombs.size();
  if (valid && bombs.currentBombs[static_cast<size_t>(current)].bombCount > 0) return Move::throwBomb;
  if (bombs.BombPlacedCount() > 0 && !bombs.IsExplosion()) return Move::detonate;
  return Move::wait;
}

bool Autoplay::AimHintShown() const {
  if (!Shown(UIManager::id::Help)) return false;
  const Node* help = ScreenNode(UIManager::id::Help);
  const Node* aim = help != nullptr ? help->Find("Panel/Aim") : nullptr;
  const CanvasGroup* group = aim != nullptr ? aim->GetComponent<CanvasGroup>() : nullptr;
  return group != nullptr && aim->activeInHierarchy() && group->alpha >= kHintSeen;
}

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
  dragAt_ = dragFrom_ + glm::vec2(0.0f, std::sin(phase) * kDragSweep * height);
  input_.Push(TouchEvent{TouchEventKind::move, kScriptTouchSource, dragAt_});
}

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
    if (!warnedDetonator_) Log::Warning("autoplay: bombs wait for a detonator the bot cannot find");
    warnedDetonator_ = true;
    return;
  }
  const glm::vec3 screen = camera->WorldToScreenPoint(detonator->position());
  Tap({screen.x, screen.y});
  nextAction_ = Time::time() + kThinkTime;
}

}  // namespace td
