// The scene's named delayed and repeating calls, and its running routines.
//
// Calls are kept in one flat array with a fixed capacity set at start-up. Each frame
// the due calls are gathered, ordered by due time and then by the order in which they
// were scheduled, and fired; a repeating call that fell several periods behind fires
// once for each period (so count-ups keep their pace on a slow frame). A call made
// from inside a firing call is never fired in the same pass. Nothing here allocates
// once the arrays are reserved.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/scene/Component.h"
#include "platform/scene/Routine.h"

namespace td {

class Scheduler {
 public:
  /// Capacities fixed at start-up: exceeding them grows the arrays with a warning.
  explicit Scheduler(int callCapacity = 4096, int routineCapacity = 1024);
  ~Scheduler();

  void Invoke(Component& target, std::string_view name, Component::Method method, double now, float delay,
              float period);
  void Cancel(const Component& target, std::string_view name);
  void CancelAll(const Component& target);
  bool IsInvoking(const Component& target, std::string_view name) const;
  bool IsInvoking(const Component& target) const;
  int PendingCalls() const;

  /// Fires every call due at scaled time NOW.
  void FireDueCalls(double now);

  RoutineId Start(Component& owner, Routine routine, double now, double realNow);
  void Stop(RoutineId id);
  void StopAll(const Component& owner);
  int RunningRoutines() const;
  bool IsRunning(RoutineId id) const;

  /// Called by the scene as a frame begins: "next frame" waits count from here.
  void BeginFrame(int64_t frame) { frame_ = frame; }
  /// Resumes routines waiting on seconds or the next frame.
  void ResumeRoutines(double now, double realNow);
  /// Resumes routines waiting for the end of the frame.
  void ResumeEndOfFrame(double now, double realNow);

 private:
  struct Call {
    Component* target;
    Component::Method method;
    std::string_view name;
    double due;
    float period;  ///< < 0: once; 0: every frame; > 0: seconds between calls
    uint64_t sequence;
  };
  struct RunningRoutine {
    Component* owner;  ///< nullptr once stopped; the slot is reclaimed after the pass
    Routine::Handle handle;
    RoutineId id;
    int64_t readyFrame;  ///< a next-frame wait is due from this frame on
  };

  void Resume(RunningRoutine& routine, double now, double realNow);
  void ArmWait(RunningRoutine& routine, double now, double realNow);
  void RemoveStoppedRoutines();
  template <class Vector>
  static void Reserve(Vector& vector, const char* what);

  std::vector<Call> calls_;
  std::vector<int> due_;  ///< scratch: indices of the due calls of one pass
  uint64_t nextSequence_ = 1;
  bool firing_ = false;  ///< inside FireDueCalls: cancelled calls are only marked, not removed

  std::vector<RunningRoutine> routines_;
  RoutineId nextRoutineId_ = 1;
  int64_t frame_ = 0;
  int resumeDepth_ = 0;
};

}  // namespace td
