#include "round/RubbleBudget.h"

#include <algorithm>
#include <glm/geometric.hpp>

#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"
#include "platform/scene/Scene.h"
#include "platform/scene/Time.h"
#include "platform/system/Log.h"
#include "round/ObjectBreakCells.h"

namespace td {

RubbleBudget* RubbleBudget::Instance = nullptr;

void RubbleBudget::Awake() {
  Instance = this;
  world_ = scene().GetSystem<PhysicsWorld>();
}

void RubbleBudget::OnDestroy() {
  if (Instance == this) Instance = nullptr;
}

void RubbleBudget::Reserve(int cells) {
  reserved_ = std::max(reserved_, static_cast<int>(freeCells_.size()) + cells);
  freeCells_.reserve(static_cast<size_t>(reserved_));
  awake_.reserve(static_cast<size_t>(reserved_));
  // Bullet's pools and arrays grow now to the most the level's rubble can ask of them, so that
  // play never reaches the heap. What they hold is pairs, and a moving cell pairs with the frozen
  // pile it falls on as well as with other moving cells: the warm-up's sheet of the awake
  // ceiling's size (four boxes a body, eight neighbours each) holds more pairs than the largest
  // level's collapses ask for, in a tenth of a second at the first load of the largest level.
  // Frozen rubble stays in the broadphase: room for every cell the level may release.
  const int ceiling = static_cast<int>(static_cast<float>(maxAwake) * kCeilingFactor);
  if (world_ != nullptr) world_->WarmUp(std::min(cells, ceiling), reserved_);
}

void RubbleBudget::Swap(int a, int b) {
  if (a == b) return;
  ObjectBreakCells* first = freeCells_[static_cast<size_t>(a)];
  ObjectBreakCells* second = freeCells_[static_cast<size_t>(b)];
  freeCells_[static_cast<size_t>(a)] = second;
  freeCells_[static_cast<size_t>(b)] = first;
  second->budgetIndex = a;
  first->budgetIndex = b;
}

void RubbleBudget::Add(ObjectBreakCells& cell) {
  if (cell.budgetIndex >= 0) {
    Thawed(cell);  // released again while it lay frozen
    return;
  }
  if (freeCells_.size() == freeCells_.capacity()) {
    Log::Warning("RubbleBudget: more free cells than reserved (%zu); the list grows", freeCells_.size());
  }
  ++released_;
  cell.budgetIndex = static_cast<int>(freeCells_.size());
  cell.restTime = 0.0f;
  freeCells_.push_back(&cell);
  // A released cell moves: into the part of the list the checks walk.
  Swap(cell.budgetIndex, simulated_);
  ++simulated_;
}

void RubbleBudget::Remove(ObjectBreakCells& cell) {
  int index = cell.budgetIndex;
  if (index < 0) return;
  if (index < simulated_) {
    Swap(index, simulated_ - 1);
    --simulated_;
    index = simulated_;
  }
  Swap(index, static_cast<int>(freeCells_.size()) - 1);
  freeCells_.pop_back();
  cell.budgetIndex = -1;
}

void RubbleBudget::Frozen(ObjectBreakCells& cell) {
  if (cell.budgetIndex < 0 || cell.budgetIndex >= simulated_) return;
  Swap(cell.budgetIndex, simulated_ - 1);
  --simulated_;
}

void RubbleBudget::Thawed(ObjectBreakCells& cell) {
  if (cell.budgetIndex < simulated_) return;
  cell.restTime = 0.0f;
  Swap(cell.budgetIndex, simulated_);
  ++simulated_;
}

void RubbleBudget::FixedUpdate() {
  // The last step simulated the cells this check left awake plus everything else awake; the
  // rest is the others' share, and it stays about the same into the coming step.
  // Pieces set falling since then (a blast between frames) are not in that count yet.
  if (world_ != nullptr) otherAwake_ = std::max(0, world_->awakeBodyCount() - awakeCount_) + piecesFreed_;
  piecesFreed_ = 0;
  const float dt = Time::fixedDeltaTime();
  awake_.clear();
  // Only the simulated cells: the frozen ones wait at the end of the list, costing nothing.
  // By index: a cell frozen here swaps with the last simulated one, which is looked at next.
  for (int i = 0; i < simulated_;) {
    ObjectBreakCells* cell = freeCells_[static_cast<size_t>(i)];
    Rigidbody* body = cell->body();
    if (body == nullptr || body->isKinematic()) {
      ++i;
      continue;
    }
    // A body Bullet put to sleep costs nothing now but wakes with its island: it is frozen
    // like any other resting cell, and does not count as awake meanwhile.
    const bool sleeping = body->IsSleeping();
    const float speed = sleeping ? 0.0f : glm::length(body->velocity());
    if (sleeping || (speed < kRestSpeed && glm::length(body->angularVelocity()) < kRestAngularSpeed)) {
      cell->restTime += dt;
      if (cell->restTime >= kRestTime) {
        // Frozen, not put to sleep: a sleeping body in a pile is woken by any neighbour that
        // still moves, and a big pile always has one.
        cell->Freeze();  // takes it off the simulated part (Frozen), and another takes slot i
        if (cell->IsFrozen()) ++frozenCount_;
        if (cell->budgetIndex == i && i < simulated_) ++i;  // it stayed: move on
        continue;
      }
    } else {
      cell->restTime = 0.0f;
    }
    ++i;
    if (sleeping) continue;
    const bool sweep = speed > kSweepSpeed;
    if (body->continuousCollision() != sweep) body->SetContinuousCollision(sweep);
    awake_.emplace_back(speed, cell);
  }
  awakeCount_ = static_cast<int>(awake_.size());
  const int room = std::max(0, maxAwake - otherAwake_);
  int excess = awakeCount_ - room;
  if (excess <= 0) return;
  // Over the limit, the rubble that is all but settled goes first, and it stays: cells lying
  // on something that does not move and barely moving themselves are frozen where they lie, as
  // they would be a moment later.
  const auto settling = std::partition(awake_.begin(), awake_.end(), [](const auto& entry) {
    const ObjectBreakCells& cell = *entry.second;
    return entry.first < kSettleSpeed && cell.IsSupported() &&
           glm::length(cell.body()->angularVelocity()) < kSettleAngularSpeed;
  });
  const int settled = std::min(excess, static_cast<int>(settling - awake_.begin()));
  for (int i = 0; i < settled; ++i) {
    awake_[static_cast<size_t>(i)].second->Freeze();
    ++frozenCount_;
  }
  excess -= settled;
  awakeCount_ -= settled;
  if (excess <= 0) return;
  // What is still over goes as dust: down to the ceiling at once, a few a step below it. The
  // slowest go first: they add least to the show and settle into the costliest piles.
  const auto moving = awake_.begin() + settled;
  const int ceiling = std::max(0, static_cast<int>(static_cast<float>(maxAwake) * kCeilingFactor) - otherAwake_);
  const int bursts = std::min(excess, std::max(kBurstsPerStep, awakeCount_ - ceiling));
  std::nth_element(moving, moving + (bursts - 1), awake_.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  for (int i = 0; i < bursts; ++i) {
    // Crumbling takes the cell off freeCells_ at once; awake_ is a copy.
    (moving + i)->second->Crumble();
  }
  awakeCount_ -= bursts;
}

void RubbleBudget::Burst(CellBurst cause) { ++bursts_[static_cast<size_t>(cause)]; }

int RubbleBudget::RestingCount() const {
  int resting = 0;
  for (const ObjectBreakCells* cell : freeCells_) {
    const Rigidbody* body = cell->body();
    if (body == nullptr) continue;
    resting +=
        cell->IsFrozen() || body->IsSleeping() ||
                (glm::length(body->velocity()) < kRestSpeed && glm::length(body->angularVelocity()) < kRestAngularSpeed)
            ? 1
            : 0;
  }
  return resting;
}

}  // namespace td
