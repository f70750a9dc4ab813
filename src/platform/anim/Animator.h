// Animator: runs an AnimatorController on its node: per layer a current state playing its
// clip, triggers that fire transitions (with a cross-fade), Play by state name at a normalized
// time, and an enable switch. Layers are evaluated in order; a later layer overrides the
// properties it drives. Properties are bound once, when the animator wakes; nothing allocates
// per frame.
#pragma once

#include <cstdint>
#include <glm/vec4.hpp>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/anim/AnimatorController.h"
#include "platform/scene/Component.h"

namespace td {

class CanvasGroup;
class Graphic;
class Node;
class RectTransform;

class Animator : public Component {
 public:
  enum class Culling : uint8_t {
    alwaysAnimate,
    cullUpdateTransforms,  ///< while not visible, time runs but position, rotation and scale are not written
  };

  Culling cullingMode = Culling::alwaysAnimate;
  bool unscaledTime = false;  ///< run on real time (menus that must move while the game is paused)
  /// Set by whoever knows whether the animated object is on screen (the UI layout for UI nodes).
  bool visible = true;

  const std::shared_ptr<const AnimatorController>& controller() const { return controller_; }
  /// Sets the controller; the animator binds and enters the default states (at once if awake).
  void SetController(std::shared_ptr<const AnimatorController> controller);

  /// Jumps to STATE on LAYER (-1: the first layer that has it) at NORMALIZEDTIME (0 start, 1 end),
  /// ending any transition, and poses the node at once when enabled. An unknown state is a warning.
  void Play(std::string_view state, int layer = -1, float normalizedTime = 0.0f);
  /// Triggers stay set until a transition uses them or they are reset.
  void SetTrigger(std::string_view name);
  void ResetTrigger(std::string_view name);
  bool IsTriggerSet(std::string_view name) const;
  bool IsInTransition(int layer) const;

  /// The current state's name on LAYER ("" without a controller) and its normalized time.
  const std::string& currentState(int layer) const;
  float normalizedTime(int layer) const;
  int layerCount() const { return static_cast<int>(layers_.size()); }

  /// Advances by SECONDS and writes the pose (LateUpdate calls it with the frame time).
  void Step(float seconds);

  void Awake() override;
  void LateUpdate() override;

  /// Binds the clips' tracks to their nodes now rather than at the first Play, which then
  /// allocates nothing: for animators first played in a round (pooled icons, effects).
  void BindNow() {
    if (controller_ != nullptr && !bound_) Bind();
  }

 private:
  struct Binding {
    Node* node = nullptr;
    RectTransform* rect = nullptr;
    CanvasGroup* group = nullptr;
    Graphic* graphic = nullptr;
    AnimProperty property = AnimProperty::position;
    glm::vec4 first{0.0f};   ///< the current state's value this evaluation
    glm::vec4 second{0.0f};  ///< the next state's value, during a cross-fade
    bool hasFirst = false;
    bool hasSecond = false;
  };
  struct LayerState {
    int state = 0;
    float time = 0.0f;  ///< normalized
    int next = -1;      ///< cross-fade target, -1: none
    float nextTime = 0.0f;
    float elapsed = 0.0f;
    float duration = 0.0f;
  };

  void Bind();
  void EnterDefaults();
  void Evaluate();
  void Sample(int state, int layer, float normalizedTime, bool second);
  float Advance(int layer, int state, float normalizedTime, float seconds) const;
  void CheckTransitions(int layer);
  void Write(Binding& binding, const glm::vec4& value);

  std::shared_ptr<const AnimatorController> controller_;
  std::vector<Binding> bindings_;
  std::vector<int> trackBindings_;   ///< per clip track, in clip order: binding index or -1
  std::vector<int> clipFirstTrack_;  ///< per clip: its first entry in trackBindings_
  std::vector<LayerState> layers_;
  uint64_t triggers_ = 0;
  bool bound_ = false;
};

}  // namespace td
