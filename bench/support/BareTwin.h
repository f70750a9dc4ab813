// BareTwin: a bare Bullet world that steps, after each of the game's physics steps, a copy of
// the bodies the game's world has live at that moment (every object with an enabled collider:
// moving, sleeping, kinematic and static alike), so that a benchmark can set the game's frame
// beside what Bullet alone takes for the same bodies. The twin uses the game's own shapes (the
// same objects), pool sizes, allocator, solver iterations, sleeping and bounding-box settings,
// the same pair rule (at least one side dynamic, layers that collide) and keeps kinematic bodies
// off Bullet's list of simulated bodies as the game does, so it is neither weaker nor stronger
// than the game's world. Only its step is timed; copying the state is not.
#pragma once

#include <memory>
#include <vector>

#include "platform/physics/PhysicsSettings.h"
#include "platform/scene/SceneSystem.h"

namespace td {
class PhysicsWorld;
}

namespace td::bench {

class BareTwin : public SceneSystem {
 public:
  /// Twins GAME (add it to the scene after GAME, so that it runs after GAME's step).
  BareTwin(PhysicsWorld& game, const PhysicsSettings& settings);
  ~BareTwin() override;

  void FixedStep(float fixedDeltaTime) override;

  /// Milliseconds of the bare steps taken so far (one a game step), and since the last Take.
  const std::vector<double>& stepMs() const { return stepMs_; }
  /// Wall milliseconds this system spent in the frame's steps, copying included: the part of a
  /// frame that is the twin's and not the game's. Reset by the caller.
  double spentMs = 0.0;
  /// Objects in the twin world after the last step, and dynamic ones awake.
  int objectCount() const;
  int awakeCount() const { return awake_; }

 private:
  struct State;
  std::unique_ptr<State> state_;
  std::vector<double> stepMs_;
  int awake_ = 0;
};

}  // namespace td::bench
