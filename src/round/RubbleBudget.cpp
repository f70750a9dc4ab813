#include "round/RubbleBudget.h"

#include <algorithm>
#include <glm/geometric.hpp>

#include "platform/physics/Rigidbody.h"
#include "platform/scene/Time.h"
#include "platform/system/Log.h"
#include "round/ObjectBreakCells.h"

namespace td {

RubbleBudget* RubbleBudget::Instance = nullptr;

void RubbleBudget::Awake() { Instance = this; }

void RubbleBudget::OnDestroy() {
  if (Instance == this) Instance = nullptr;
}

void RubbleBudget::Reserve(int cells) {
  reserved_ = std::max(reserved_, static_cast<int>(freeCells_.size()) + cells);
  freeCells_.reserve(static_cast<size_t>(reserved_));
  awake_.reserve(static_cast<size_t>(reserved_));
}

void RubbleBudget::Add(ObjectBreakCells& cell) {
  if (cell.budgetIndex >= 0) return;
  if (freeCells_.size() == freeCells_.capacity()) {
    Log::Warning("RubbleBudget: more free cells than reserved (%zu); the list grows", freeCells_.size());
  }
  cell.budgetIndex = static_cast<int>(freeCells_.size());
  cell.restTime = 0.0f;
  freeCells_.push_back(&cell);
}

void RubbleBudget::Remove(ObjectBreakCells& cell) {
  const int index = cell.budgetIndex;
  if (index < 0) return;
  ObjectBreakCells* last = freeCells_.back();
  freeCells_[static_cast<size_t>(index)] = last;
  last->budgetIndex = index;
  freeCells_.pop_back();
  cell.budgetIndex = -1;
}

void RubbleBudget::LateUpdate() {
  const float dt = Time::deltaTime();
  awake_.clear();
  for (ObjectBreakCells* cell : freeCells_) {
    Rigidbody* body = cell->body();
    if (body == nullptr || body->isKinematic() || body->IsSleeping()) continue;
    const float speed = glm::length(body->velocity());
    if (speed < kRestSpeed && glm::length(body->angularVelocity()) < kRestAngularSpeed) {
      cell->restTime += dt;
      if (cell->restTime >= kRestTime) {
        body->Sleep();
        ++sleepCount_;
        continue;
      }
    } else {
      cell->restTime = 0.0f;
    }
    awake_.emplace_back(speed, cell);
  }
  awakeCount_ = static_cast<int>(awake_.size());
  const int excess = awakeCount_ - maxAwake;
  if (excess <= 0) return;
  // The slowest go first: they add least to the show and settle into the costliest piles.
  std::nth_element(awake_.begin(), awake_.begin() + (excess - 1), awake_.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  for (int i = 0; i < excess; ++i) {
    // DestroyCell resets the cell, which takes it off freeCells_; awake_ is a copy.
    awake_[static_cast<size_t>(i)].second->DestroyCell();
    ++burstCount_;
  }
  awakeCount_ = maxAwake;
}

}  // namespace td
