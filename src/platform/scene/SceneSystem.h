// SceneSystem: an engine facility the frame loop drives (input, physics, rendering).
// A scene owns its systems and destroys them after all of its nodes.
#pragma once

namespace td {

class SceneSystem {
 public:
  virtual ~SceneSystem() = default;
  /// First in the frame: read input.
  virtual void BeginFrame() {}
  /// Once per fixed step, after the components' FixedUpdate: step and report contacts.
  virtual void FixedStep(float fixedDeltaTime) { (void)fixedDeltaTime; }
  /// Once a frame after its fixed steps (none, one or more), before delayed calls, routines and
  /// LateUpdate: physics shows the poses between its last two steps here.
  virtual void AfterFixedSteps() {}
  /// After LateUpdate: draw.
  virtual void Render() {}
  /// Last, after deferred destroys.
  virtual void EndFrame() {}
};

}  // namespace td
