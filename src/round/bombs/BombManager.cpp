#include "round/bombs/BombManager.h"

#include <algorithm>
#include <glm/geometric.hpp>

#include "core/GameData.h"
#include "core/StaticValues.h"
#include "media/AudioManager.h"
#include "media/HapticsManager.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/render/Camera.h"
#include "platform/scene/Node.h"
#include "platform/scene/Scene.h"
#include "platform/scene/Time.h"
#include "platform/system/Log.h"
#include "round/IBomb.h"
#include "round/IPlaceble.h"
#include "round/IngameLogic.h"
#include "round/LevelInfo.h"
#include "round/bombs/Bomb.h"
#include "round/bombs/BombFactory.h"
#include "round/bombs/BombTemplate.h"

namespace td {
namespace {

constexpr int kGen = static_cast<int>(BombManager::BombType::gen);

// Pooled bombs wait on a grid below the world, apart from one another (see Bomb::SetHideOffset):
// wider apart than the largest bomb with its touch sphere.
constexpr float kHideSpacing = 24.0f;
constexpr int kHideRow = 10;

glm::vec3 HideOffset(int kind, int slot) {
  const int rows = (BombManager::bombInstanceCount + kHideRow - 1) / kHideRow;
  return glm::vec3(static_cast<float>(slot % kHideRow) * kHideSpacing, 0.0f,
                   static_cast<float>(kind * rows + slot / kHideRow) * kHideSpacing);
}

}  // namespace

BombManager* BombManager::Instance = nullptr;

BombManager::BombManager() : BombManager(BombTemplate::Defaults()) {}

BombManager::BombManager(const std::array<BombTemplate, kBombTypeCount>& templates) : obj_bombs(&templates) {}

BombManager::~BombManager() = default;

void BombManager::Awake() {
  Instance = this;
  thisTransform = &node();
  currentBombs.reserve(kMaxStacks);
  bombsPlaced.reserve(kPlacedCapacity);
  BuildPools();
}

void BombManager::OnDestroy() {
  if (Instance == this) Instance = nullptr;
}

void BombManager::BuildPools() {
  if (scene().GetSystem<PhysicsWorld>() == nullptr) {
    Log::Warning("BombManager: the scene has no PhysicsWorld; no bombs are pooled and throws do nothing");
    return;
  }
  factory_ = std::make_unique<BombFactory>(*obj_bombs);
  for (int t = 0; t < kBombTypeCount; ++t) {
    std::vector<IBomb*>& pool = bombExplosions[static_cast<size_t>(t)];
    pool.reserve(bombInstanceCount);
    for (int i = 0; i < bombInstanceCount; ++i) {
      Node& bomb = factory_->Create(scene(), thisTransform, t, HideOffset(t, i));
      IBomb* contract = bomb.GetComponent<IBomb>();
      if (contract == nullptr) {
        Log::Warning("BombManager: template of bomb kind %d has no bomb component", t);
        break;
      }
      if (auto* pooled = dynamic_cast<Bomb*>(contract)) pooled->SetHideOffset(HideOffset(t, i));
      pool.push_back(contract);
    }
  }
  // Straight into the pooled state: hidden, frozen, powered.
  ResetBombs();
}

void BombManager::ForgetBomb(IBomb* bomb) {
  for (auto& pool : bombExplosions) std::replace(pool.begin(), pool.end(), bomb, static_cast<IBomb*>(nullptr));
  bombsPlaced.erase(std::remove(bombsPlaced.begin(), bombsPlaced.end(), bomb), bombsPlaced.end());
  // Expected only when a scene goes with bombs still stuck; in play the slot would be lost.
  Log::Info("BombManager: a pooled bomb was destroyed with the surface it stuck to; its pool slot is empty");
}

IBomb* BombManager::PoolBomb(int kind, int slot) const {
  if (kind < 0 || kind >= kBombTypeCount) return nullptr;
  const auto& pool = bombExplosions[static_cast<size_t>(kind)];
  if (slot < 0 || static_cast<size_t>(slot) >= pool.size()) return nullptr;
  return pool[static_cast<size_t>(slot)];
}

void BombManager::ResetBombs() {
  for (const auto& pool : bombExplosions) {
    for (IBomb* bomb : pool) {
      if (bomb != nullptr) bomb->ResetBomb();
    }
  }
  bombsPlaced.clear();
  isLast = false;
  isNoBombs = false;
}

void BombManager::PrepareBombs() {
  currentBombs.clear();
  const LevelInfo* level = IngameLogic::Instance != nullptr ? IngameLogic::Instance->CurrentLevel() : nullptr;
  if (level == nullptr) {
    masks_ = LayerMasks{};
    Log::Warning("BombManager: no current level; the round has no bomb stacks");
    return;
  }
  masks_ = level->masks;
  const size_t count = std::min(level->LevelBombs.size(), static_cast<size_t>(kMaxStacks));
  if (count < level->LevelBombs.size()) {
    Log::Warning("BombManager: level has %zu bomb stacks, keeping the first %d", level->LevelBombs.size(), kMaxStacks);
  }
  for (size_t i = 0; i < count; ++i) {
    BombInfo info = level->LevelBombs[i];
    info.bombLeft = info.bombCount;
    currentBombs.push_back(info);
  }
}

void BombManager::PrepareSurfaces(Node& levelRoot, int levelBombs) {
  // A bomb that sticks becomes a child of its surface: the room is made when the level is
  // prepared, not when a round starts (that frame is a round frame too). Every bomb of the
  // level may end on one surface.
  surfaces_.clear();
  levelRoot.GetComponentsInChildren<IPlaceble>(surfaces_, true);
  for (IPlaceble* surface : surfaces_) {
    if (auto* component = dynamic_cast<Component*>(surface))
      component->node().ReserveChildren(std::max(levelBombs, 0) + kStuckBombsPerSurface);
  }
}

int BombManager::CurrentStack() const { return GameData::data != nullptr ? GameData::data->CurrentBombStack : 0; }

glm::vec3 BombManager::BombThrowStartPos() const {
  if (throwOrigin_ != nullptr) {
    if (const Node* anchor = throwOrigin_->BombTransform()) {
      // The hands hold a bomb in miniature just in front of the lens; the bomb thrown is of
      // full size, so it starts out along the same line of sight, where it looks as big as the
      // one that left the hand (from right by the lens it would cover a third of the screen).
      const Camera* camera = Camera::Main(scene());
      if (camera == nullptr) return anchor->position();
      const glm::vec3 eye = camera->node().position();
      const glm::vec3 sight = anchor->position() - eye;
      const float length = glm::length(sight);
      return length > 1e-4f ? eye + sight * (kThrowStartDistance / length) : anchor->position();
    }
  }
  if (const Camera* camera = Camera::Main(scene())) return camera->node().position();
  return thisTransform->position();
}

glm::quat BombManager::BombThrowStartRot() const {
  if (throwOrigin_ != nullptr) {
    if (const Node* anchor = throwOrigin_->BombTransform()) return anchor->rotation();
  }
  if (const Camera* camera = Camera::Main(scene())) return camera->node().rotation();
  return thisTransform->rotation();
}

void BombManager::SetBomb(const glm::vec3& throw_direction) {
  const int id = CurrentStack();
  if (id < 0 || static_cast<size_t>(id) >= currentBombs.size()) return;
  BombInfo& s = currentBombs[static_cast<size_t>(id)];
  if (s.bombCount <= 0) return;
  const int type = static_cast<int>(s.bombType);
  if (type < 0 || type >= kBombTypeCount) {
    Log::Warning("BombManager: stack %d has an unknown bomb kind %d; nothing thrown", id, type);
    return;
  }
  IBomb* b = PoolBomb(type, bombID[static_cast<size_t>(type)]);
  // A slot emptied by a destroyed surface is passed over.
  for (int tries = 1; b == nullptr && tries < bombInstanceCount && !bombExplosions[static_cast<size_t>(type)].empty();
       ++tries) {
    IncreaseBombID(type);
    b = PoolBomb(type, bombID[static_cast<size_t>(type)]);
  }
  if (b == nullptr) return;  // no pools (warned when they were built)
  if (HapticsManager::Instance != nullptr) HapticsManager::Instance->Medium();
  bombThrown.Raise(static_cast<BombType>(type));
  b->ShootBomb(throw_direction);
  if (type == kGen) {
    if (bombsPlaced.size() < bombsPlaced.capacity()) {
      bombsPlaced.push_back(b);
    } else {
      Log::Warning("BombManager: %zu generic bombs are already waiting; this one will not be detonated",
                   bombsPlaced.size());
    }
    if (!isExplosion) detonatorDue.Raise();
  }
  IncreaseBombID(type);
  DeductBombs(id);
  if (IngameLogic::Instance != nullptr) IngameLogic::Instance->UpdateBombs(id);
}

void BombManager::IncreaseBombID(int kind) {
  int& slot = bombID[static_cast<size_t>(kind)];
  slot += 1;
  if (slot >= bombInstanceCount) slot = 0;
}

void BombManager::DeductBombs(int id) {
  BombInfo& s = currentBombs[static_cast<size_t>(id)];
  s.bombCount -= 1;
  // A generic stack that runs dry stays current: its placed bombs can still be detonated.
  if (s.bombCount <= 0 && s.bombType != BombType::gen) VerifyNoBombs();
}

void BombManager::VerifyNoBombs() {
  for (size_t i = 0; i < currentBombs.size(); ++i) {
    const BombInfo& s = currentBombs[i];
    if (s.bombCount > 0 || (s.bombType == BombType::gen && BombPlacedCount() > 0)) {
      if (IngameLogic::Instance != nullptr) {
        IngameLogic::Instance->SelectBombID(static_cast<int>(i));
      } else if (GameData::data != nullptr) {
        GameData::data->CurrentBombStack = static_cast<int>(i);
      }
      return;
    }
  }
  isLast = true;
  bombsUsedUp.Raise();
}

void BombManager::ExplodeBombs() {
  AudioManager* audio = AudioManager::Instance;
  if (isExplosion || bombsPlaced.empty()) {
    if (audio != nullptr) audio->PlayInterface(kRefusalSound);
    return;
  }
  if (audio != nullptr) audio->PlayInterface(kDetonateSound);
  detonationStarted.Raise();
  timer = kExplosionInterval;  // the first bomb goes off on the next frame
  timer_exp = kExplosionInterval;
  isExplosion = true;
  const int current = CurrentStack();
  if (current >= 0 && static_cast<size_t>(current) < currentBombs.size()) {
    const BombInfo& s = currentBombs[static_cast<size_t>(current)];
    // Its widget turns off now that its placed bombs are being used up.
    if (s.bombType == BombType::gen && s.bombCount == 0 && IngameLogic::Instance != nullptr) {
      IngameLogic::Instance->UpdateBombs(current);
    }
  }
}

void BombManager::DeductBombLeft(int bombType) {
  // The first stack of the kind that still has bombs out: with two stacks of one kind, always
  // counting the first would leave the second's bombs unfinished and the round without an end.
  BombInfo* first = nullptr;
  for (BombInfo& s : currentBombs) {
    if (static_cast<int>(s.bombType) != bombType) continue;
    if (s.bombLeft > 0) {
      s.bombLeft -= 1;
      return;
    }
    if (first == nullptr) first = &s;
  }
  if (first != nullptr) first->bombLeft -= 1;
}

void BombManager::Update() {
  if (isExplosion) {
    timer += Time::deltaTime();
    if (timer > timer_exp) {
      timer = 0.0f;
      if (!bombsPlaced.empty()) {
        IBomb* next = bombsPlaced.front();
        bombsPlaced.erase(bombsPlaced.begin());
        if (next != nullptr) next->ExplodeBomb();
      }
      // An empty list (a reset during the sequence, say) ends it as the last bomb would.
      if (bombsPlaced.empty()) {
        isExplosion = false;
        const int current = CurrentStack();
        if (current >= 0 && static_cast<size_t>(current) < currentBombs.size()) {
          const BombInfo& s = currentBombs[static_cast<size_t>(current)];
          if (s.bombType == BombType::gen && s.bombCount == 0) VerifyNoBombs();
        }
      }
    }
  }
  if (isLast && !isNoBombs) {
    // The bonus bomb never counts its stack down (it goes off at its first contact, and the
    // round's end timer waits for the last hit anyway): an empty bonus stack is finished.
    const bool allDone = std::all_of(currentBombs.begin(), currentBombs.end(), [](const BombInfo& s) {
      return s.bombLeft <= 0 || (s.bombType == BombType::bonus && s.bombCount <= 0);
    });
    if (allDone) {
      isNoBombs = true;
      if (IngameLogic::Instance != nullptr) IngameLogic::Instance->SetNoBobms();
    }
  }
  if (factory_ != nullptr) factory_->Blink(Time::time());
}

}  // namespace td
