/*
 * Fires named calls on components and resumes coroutine routines, against clock values the caller
 * passes in. A cancel or stop only clears the entry's component pointer; the slot is removed once
 * no pass or running coroutine depends on its position. A callback or routine may add entries and
 * so move an array, so the code finds its entry again by index or id afterwards. Components are
 * held as plain pointers, so their calls and routines must be cancelled before they are destroyed.
 */
#include "platform/scene/Scheduler.h"

#include <algorithm>

#include "platform/system/Assert.h"
#include "platform/system/Log.h"

namespace td {
namespace {

// A tiny step past NOW: a call that repeats every frame waits for game time to move,
// so a paused game (time scale 0) fires nothing.
constexpr double kEveryFrame = 1e-9;
// A repeating call far behind (a huge frame) catches up at most this many times a pass.
constexpr int kMaxCatchUp = 10000;

}  // namespace

Scheduler::Scheduler(int callCapacity, int routineCapacity) {
  calls_.reserve(static_cast<size_t>(callCapacity));
  due_.reserve(static_cast<size_t>(callCapacity));
  routines_.reserve(static_cast<size_t>(routineCapacity));
}

Scheduler::~Scheduler() {
  for (RunningRoutine& routine : routines_) {
    if (routine.handle) routine.handle.destroy();
  }
}

template <class Vector>
void Scheduler::Reserve(Vector& vector, const char* what) {
  if (vector.size() == vector.capacity()) {
    Log::Warning("scheduler: more %s than reserved (%zu); growing", what, vector.capacity());
    vector.reserve(std::max<size_t>(16, vector.capacity() * 2));
  }
}

// A negative DELAY counts as zero. NAME is kept as a view, so its characters must outlive the
// entry; a string literal does.
void Scheduler::Invoke(Component& target, std::string_view name, Component::Method method, double now, float delay,
                       float period) {
  TD_ASSERT(method != nullptr);
  // Cancelled slots are dropped before the array has to grow, but not during a pass: erasing would
  // shift the entries that the indices in due_ point to.
  if (!firing_ && calls_.size() == calls_.capacity()) {
    std::erase_if(calls_, [](const Call& call) { return call.target == nullptr; });
  }
  Reserve(calls_, "pending calls");
  if (due_.capacity() < calls_.capacity()) due_.reserve(calls_.capacity());
  calls_.push_back(Call{&target, method, name, now + std::max(0.0f, delay), period, nextSequence_++});
}

void Scheduler::Cancel(const Component& target, std::string_view name) {
  for (Call& call : calls_) {
    if (call.target == &target && call.name == name) call.target = nullptr;
  }
}

void Scheduler::CancelAll(const Component& target) {
  for (Call& call : calls_) {
    if (call.target == &target) call.target = nullptr;
  }
}

int Scheduler::PendingCalls() const {
  return static_cast<int>(
      std::count_if(calls_.begin(), calls_.end(), [](const Call& call) { return call.target != nullptr; }));
}

// A one-time call is cleared before its method runs, so it no longer counts there; a repeating one
// counts until it is cancelled.
bool Scheduler::IsInvoking(const Component& target, std::string_view name) const {
  return std::any_of(calls_.begin(), calls_.end(),
                     [&](const Call& call) { return call.target == &target && call.name == name; });
}

bool Scheduler::IsInvoking(const Component& target) const {
  return std::any_of(calls_.begin(), calls_.end(), [&](const Call& call) { return call.target == &target; });
}

// Uses a heap rather than one sorted list because a repeating call that is behind goes back in
// with its next due time and must take its turn among the others.
void Scheduler::FireDueCalls(double now) {
  firing_ = true;
  // Min-heap on (due, sequence): std::*_heap builds a max-heap, so the order is reversed.
  auto later = [this](int a, int b) {
    const Call& x = calls_[static_cast<size_t>(a)];
    const Call& y = calls_[static_cast<size_t>(b)];
    return x.due != y.due ? x.due > y.due : x.sequence > y.sequence;
  };
  due_.clear();
  for (size_t i = 0; i < calls_.size(); ++i) {
    if (calls_[i].target != nullptr && calls_[i].due <= now) due_.push_back(static_cast<int>(i));
  }
  std::make_heap(due_.begin(), due_.end(), later);

  int catchUps = 0;
  while (!due_.empty()) {
    std::pop_heap(due_.begin(), due_.end(), later);
    const int index = due_.back();
    due_.pop_back();
    Call& call = calls_[static_cast<size_t>(index)];
    if (call.target == nullptr) continue;  // cancelled by an earlier call of this pass
    Component* target = call.target;
    const Component::Method method = call.method;
    if (call.period < 0.0f) {
      call.target = nullptr;
    } else {
      // The next time counts from the due time, not from NOW, so lateness does not add up. With
      // period 0.5, due 1.0 and NOW 2.2, the call fires for 1.0, 1.5 and 2.0 in this pass and is
      // left due at 2.5.
      call.due = call.period > 0.0f ? call.due + call.period : now + kEveryFrame;
    }
    (target->*method)();
    // The call may have cancelled itself or grown the array: look it up again.
    const Call& after = calls_[static_cast<size_t>(index)];
    // The counter is shared by all calls of the pass. Once it runs out, late calls are not queued
    // again but keep their past due time, so they go on catching up in the next pass.
    if (after.target != nullptr && after.period > 0.0f && after.due <= now && ++catchUps < kMaxCatchUp) {
      due_.push_back(index);
      std::push_heap(due_.begin(), due_.end(), later);
    }
  }
  firing_ = false;
  std::erase_if(calls_, [](const Call& call) { return call.target == nullptr; });
}

// Runs the coroutine up to its first suspension before returning, so the id may belong to a
// routine that has already finished. An empty routine gives 0, which is no routine's id since they
// count from 1.
RoutineId Scheduler::Start(Component& owner, Routine routine, double now, double realNow) {
  Routine::Handle handle = routine.Release();
  if (!handle) return 0;
  Reserve(routines_, "running routines");
  const RoutineId id = nextRoutineId_++;
  routines_.push_back(RunningRoutine{&owner, handle, id, frame_ + 1});
  const size_t index = routines_.size() - 1;
  Resume(routines_[index], now, realNow);
  // When a routine starts another, removal is left to the outer caller: it would shift entries
  // being walked and could destroy a frame still on the call stack.
  if (resumeDepth_ == 0) RemoveStoppedRoutines();
  return id;
}

void Scheduler::Resume(RunningRoutine& routine, double now, double realNow) {
  Routine::Handle handle = routine.handle;
  const RoutineId id = routine.id;
  ++resumeDepth_;
  handle.resume();
  --resumeDepth_;
  // The routine may have started others (growing the array): find it again by id.
  for (RunningRoutine& entry : routines_) {
    if (entry.id != id) continue;
    if (handle.done()) {
      entry.owner = nullptr;
    } else if (entry.owner != nullptr) {
      ArmWait(entry, now, realNow);
    }
    return;
  }
}

void Scheduler::ArmWait(RunningRoutine& routine, double now, double realNow) {
  Routine::promise_type& promise = routine.handle.promise();
  switch (promise.wait) {
    // Counts from the moment of arming: a 1 second wait armed at 2.0 is due at 3.0, and if resumed
    // at 3.02 the next one is due at 4.02. Unlike with repeating calls, lateness carries over.
    case RoutineWait::seconds: promise.wakeTime = now + promise.waitSeconds; break;
    case RoutineWait::realtimeSeconds: promise.wakeTime = realNow + promise.waitSeconds; break;
    case RoutineWait::nextFrame:
    // A routine that suspends in frame 10 is ready from frame 11, even if ResumeRoutines has yet
    // to run in frame 10.
    case RoutineWait::none: routine.readyFrame = frame_ + 1; break;
    case RoutineWait::endOfFrame: break;
  }
}

void Scheduler::ResumeRoutines(double now, double realNow) {
  const size_t count = routines_.size();
  for (size_t i = 0; i < count; ++i) {
    RunningRoutine& routine = routines_[i];
    if (routine.owner == nullptr) continue;
    const Routine::promise_type& promise = routine.handle.promise();
    bool due = false;
    switch (promise.wait) {
      case RoutineWait::seconds: due = now >= promise.wakeTime; break;
      case RoutineWait::realtimeSeconds: due = realNow >= promise.wakeTime; break;
      case RoutineWait::nextFrame:
      case RoutineWait::none: due = frame_ >= routine.readyFrame; break;
      case RoutineWait::endOfFrame: break;
    }
    if (due) Resume(routines_[i], now, realNow);
  }
  RemoveStoppedRoutines();
}

void Scheduler::ResumeEndOfFrame(double now, double realNow) {
  const size_t count = routines_.size();
  for (size_t i = 0; i < count; ++i) {
    RunningRoutine& routine = routines_[i];
    if (routine.owner == nullptr || routine.handle.promise().wait != RoutineWait::endOfFrame) continue;
    // Reset first, so a routine that suspends without setting a new wait gets a next-frame wait
    // instead of keeping the end-of-frame one.
    routine.handle.promise().wait = RoutineWait::none;
    Resume(routines_[i], now, realNow);
  }
  RemoveStoppedRoutines();
}

// A routine that stops itself still runs on to its next suspension or its end, and is removed
// after that.
void Scheduler::Stop(RoutineId id) {
  for (RunningRoutine& routine : routines_) {
    if (routine.id == id) routine.owner = nullptr;
  }
  if (resumeDepth_ == 0) RemoveStoppedRoutines();
}

void Scheduler::StopAll(const Component& owner) {
  for (RunningRoutine& routine : routines_) {
    if (routine.owner == &owner) routine.owner = nullptr;
  }
  if (resumeDepth_ == 0) RemoveStoppedRoutines();
}

bool Scheduler::IsRunning(RoutineId id) const {
  return std::any_of(routines_.begin(), routines_.end(),
                     [id](const RunningRoutine& r) { return r.id == id && r.owner != nullptr; });
}

int Scheduler::RunningRoutines() const {
  return static_cast<int>(
      std::count_if(routines_.begin(), routines_.end(), [](const RunningRoutine& r) { return r.owner != nullptr; }));
}

void Scheduler::RemoveStoppedRoutines() {
  // A stopped routine's frame is destroyed here, never while it is running.
  std::erase_if(routines_, [](RunningRoutine& routine) {
    if (routine.owner != nullptr) return false;
    routine.handle.destroy();
    return true;
  });
}

}  // namespace td
