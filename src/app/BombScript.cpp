/*
 * Plays back a fixed list of throws against the round's live bomb stacks, then fires the detonator
 * if asked. Begin() zeroes the clock and lets Update() act; until then Update() returns at once.
 * Each frame Update() makes the throws that have come due through ThrowNext(), which counts each
 * as thrown or skipped. The detonation waits until the list is used up.
 */
#include "app/BombScript.h"

#include "core/GameData.h"
#include "core/GameTypes.h"
#include "platform/scene/Time.h"
#include "platform/system/Log.h"
#include "round/IngameLogic.h"
#include "round/bombs/BombManager.h"

namespace td {
namespace {}  // namespace

BombScript::BombScript(std::vector<ThrowOption> throws, bool detonate)
    : throws_(std::move(throws)), detonate_(detonate) {}

void BombScript::Begin() {
  begun_ = true;
  timer_ = 0.0f;
}

bool BombScript::finished() const { return next_ >= throws_.size() && (!detonate_ || detonated_); }

void BombScript::Update() {
  if (!begun_ || finished()) return;
  timer_ += Time::deltaTime();
  while (next_ < throws_.size() && timer_ >= static_cast<float>(next_) * kThrowInterval) ThrowNext();
  if (next_ < throws_.size() || !detonate_ || detonated_) return;
  // Throw n is due at n * 0.25 s, so three throws end at 0.5 s and the detonation comes at 1.5 s.
  // With no throws it comes 1 s after Begin().
  const float lastThrow = throws_.empty() ? 0.0f : static_cast<float>(throws_.size() - 1) * kThrowInterval;
  if (timer_ < lastThrow + kDetonateDelay) return;
  detonated_ = true;
  if (BombManager::Instance != nullptr) BombManager::Instance->ExplodeBombs();
  Log::Info("round scene: detonator pressed with %d bombs placed",
            BombManager::Instance != nullptr ? BombManager::Instance->BombPlacedCount() : 0);
}

void BombScript::ThrowNext() {
  // The index moves on before anything can fail, so a skipped throw is not tried again and the
  // script still finishes.
  const ThrowOption& t = throws_[next_++];
  BombManager* bombs = BombManager::Instance;
  const char* name = t.kind >= 0 && t.kind < BombManager::kBombTypeCount ? kBombTypeNames[t.kind] : "?";
  int stack = -1;
  if (bombs != nullptr) {
    for (size_t i = 0; i < bombs->currentBombs.size() && stack < 0; ++i) {
      const BombManager::BombInfo& s = bombs->currentBombs[i];
      if (static_cast<int>(s.bombType) == t.kind && s.bombCount > 0) stack = static_cast<int>(i);
    }
  }
  if (stack < 0) {
    ++skipped_;
    Log::Warning("round scene: --throw %s: the level has no %s bomb left to throw; skipped", name, name);
    return;
  }
  if (IngameLogic::Instance != nullptr) {
    IngameLogic::Instance->SelectBombID(stack);
  } else if (GameData::data != nullptr) {
    GameData::data->CurrentBombStack = stack;
  }
  // SetBomb's outcome is read from the stack: a count that did not drop means nothing was thrown.
  const int before = bombs->currentBombs[static_cast<size_t>(stack)].bombCount;
  const glm::vec3 target(t.x, t.y, t.z);
  bombs->SetBomb(target - bombs->BombThrowStartPos());
  if (bombs->currentBombs[static_cast<size_t>(stack)].bombCount < before) {
    ++thrown_;
    Log::Info("round scene: threw %s toward %.1f,%.1f,%.1f", name, static_cast<double>(t.x), static_cast<double>(t.y),
              static_cast<double>(t.z));
  } else {
    ++skipped_;
    Log::Warning("round scene: --throw %s: the bomb manager threw nothing (no pools?)", name);
  }
}

}  // namespace td
