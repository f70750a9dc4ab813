/*
 * Plays an animator controller's layers on the nodes below the animator. Each frame LateUpdate
 * calls Step, which advances every layer's clock, finishes or starts crossfades, and then has
 * Evaluate sample the clips and write the results to the nodes. Bind must run before sampling: it
 * resolves track paths to nodes and gives tracks that drive the same property of the same node one
 * shared binding, where the two sides of a crossfade meet. Triggers are bits shared by the layers,
 * set from outside and cleared by the transition that uses them.
 */
#include "platform/anim/Animator.h"

#include <cmath>
#include <glm/common.hpp>
#include <glm/gtc/quaternion.hpp>

#include "platform/scene/Node.h"
#include "platform/scene/Time.h"
#include "platform/system/Log.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/RectTransform.h"

namespace td {
namespace {
// currentState returns a reference, so its empty answer needs a string that outlives the call.
const std::string kNoState;
}  // namespace

// Restarts playback from the default states. Pending triggers are dropped and binding is redone
// because both are indexes into the old controller. Null stops the animator and leaves the nodes
// as last written.
void Animator::SetController(std::shared_ptr<const AnimatorController> controller) {
  controller_ = std::move(controller);
  bound_ = false;
  triggers_ = 0;
  if (controller_ == nullptr) {
    layers_.clear();
    bindings_.clear();
    return;
  }
  EnterDefaults();
  // Binding waits for Awake (or the first Play or Step): while a template is being built the
  // children the tracks name may not exist yet.
}

void Animator::Awake() {
  if (controller_ != nullptr && !bound_) {
    Bind();
    // Shows the default states' pose at once rather than at the first Step.
    Evaluate();
  }
}

void Animator::EnterDefaults() {
  layers_.assign(controller_->layers.size(), LayerState{});
  for (size_t i = 0; i < layers_.size(); ++i) {
    layers_[i].state = controller_->layers[i].defaultState;
    layers_[i].time = controller_->layers[i].defaultTime;
  }
}

// Flattens the tracks of all clips into one list: clipFirstTrack_ holds where each clip starts.
// With clips of 2 and 3 tracks the starts are 0 and 2, so track 1 of the second clip is entry 3.
// Paths are looked up only here, so nodes added or renamed later are not picked up until the next
// Bind.
void Animator::Bind() {
  bound_ = true;
  bindings_.clear();
  trackBindings_.clear();
  clipFirstTrack_.clear();
  for (const AnimationClip& clip : controller_->clips) {
    clipFirstTrack_.push_back(static_cast<int>(trackBindings_.size()));
    for (const AnimationTrack& track : clip.tracks) {
      Node* target = track.path.empty() ? &node() : node().Find(track.path);
      if (target == nullptr) {
        Log::Warning("Animator on %s: clip '%s' animates '%s', which is not there", node().name().c_str(),
                     clip.name.c_str(), track.path.c_str());
        // The placeholder keeps later tracks at their expected index; Sample skips it.
        trackBindings_.push_back(-1);
        continue;
      }
      int index = -1;
      for (size_t b = 0; b < bindings_.size(); ++b) {
        if (bindings_[b].node == target && bindings_[b].property == track.property) index = static_cast<int>(b);
      }
      if (index < 0) {
        Binding binding;
        binding.node = target;
        binding.property = track.property;
        binding.rect = target->GetComponent<RectTransform>();
        binding.group = target->GetComponent<CanvasGroup>();
        binding.graphic = target->GetComponent<Graphic>();
        index = static_cast<int>(bindings_.size());
        bindings_.push_back(binding);
      }
      trackBindings_.push_back(index);
    }
  }
}

// Jumps to a state without a fade and cancels a running one. A negative LAYER takes the first
// layer that has the state. An unknown state warns and changes nothing.
void Animator::Play(std::string_view state, int layer, float normalizedTime) {
  if (controller_ == nullptr) {
    Log::Warning("Animator on %s: Play('%.*s') without a controller", node().name().c_str(),
                 static_cast<int>(state.size()), state.data());
    return;
  }
  int found = -1;
  if (layer < 0) {
    for (int l = 0; l < static_cast<int>(layers_.size()) && found < 0; ++l) {
      found = controller_->FindState(l, state);
      if (found >= 0) layer = l;
    }
  } else {
    found = controller_->FindState(layer, state);
  }
  if (found < 0 || layer >= static_cast<int>(layers_.size())) {
    Log::Warning("Animator on %s: no state '%.*s'", node().name().c_str(), static_cast<int>(state.size()),
                 state.data());
    return;
  }
  LayerState& ls = layers_[static_cast<size_t>(layer)];
  ls.state = found;
  ls.time = std::isfinite(normalizedTime) ? normalizedTime : 0.0f;
  ls.next = -1;
  // On an inactive node binding is left for later; the chosen state and time are kept and apply
  // once bound.
  if (!bound_ && node().activeInHierarchy()) Bind();
  if (bound_ && isActiveAndEnabled()) Evaluate();
}

void Animator::SetTrigger(std::string_view name) {
  const int index = controller_ != nullptr ? controller_->FindTrigger(name) : -1;
  if (index < 0) {
    Log::Warning("Animator on %s: no trigger '%.*s'", node().name().c_str(), static_cast<int>(name.size()),
                 name.data());
    return;
  }
  // The bit stays set until a transition uses it or ResetTrigger clears it. The 64-bit mask has
  // room for trigger indexes 0 to 63.
  triggers_ |= uint64_t{1} << index;
}

void Animator::ResetTrigger(std::string_view name) {
  const int index = controller_ != nullptr ? controller_->FindTrigger(name) : -1;
  if (index >= 0) triggers_ &= ~(uint64_t{1} << index);
}

bool Animator::IsTriggerSet(std::string_view name) const {
  const int index = controller_ != nullptr ? controller_->FindTrigger(name) : -1;
  return index >= 0 && (triggers_ & (uint64_t{1} << index)) != 0;
}

bool Animator::IsInTransition(int layer) const {
  return layer >= 0 && layer < static_cast<int>(layers_.size()) && layers_[static_cast<size_t>(layer)].next >= 0;
}

// During a crossfade this still names the state being left; the target's name appears when the
// fade completes.
const std::string& Animator::currentState(int layer) const {
  if (controller_ == nullptr || layer < 0 || layer >= static_cast<int>(layers_.size())) return kNoState;
  return controller_->layers[static_cast<size_t>(layer)]
      .states[static_cast<size_t>(layers_[static_cast<size_t>(layer)].state)]
      .name;
}

// The value is not wrapped: 2.5 on a looping clip means halfway through its third pass.
float Animator::normalizedTime(int layer) const {
  if (layer < 0 || layer >= static_cast<int>(layers_.size())) return 0.0f;
  return layers_[static_cast<size_t>(layer)].time;
}

void Animator::LateUpdate() { Step(unscaledTime ? Time::unscaledDeltaTime() : Time::deltaTime()); }

// Converts seconds into a share of the clip: 0.1 s at speed 1.5 on a 2 s clip adds 0.075. A state
// without a clip, or with a clip of no length, reports 1 and so counts as finished at once for
// exit times up to 1.
float Animator::Advance(int layer, int state, float normalizedTime, float seconds) const {
  const AnimatorState& s = controller_->layers[static_cast<size_t>(layer)].states[static_cast<size_t>(state)];
  if (s.clip < 0) return 1.0f;
  const float length = controller_->clips[static_cast<size_t>(s.clip)].length;
  if (length <= 0.0f) return 1.0f;
  return normalizedTime + seconds * s.speed / length;
}

void Animator::Step(float seconds) {
  if (controller_ == nullptr) return;
  if (!bound_) Bind();
  for (int l = 0; l < static_cast<int>(layers_.size()); ++l) {
    LayerState& ls = layers_[static_cast<size_t>(l)];
    ls.time = Advance(l, ls.state, ls.time, seconds);
    if (ls.next >= 0) {
      ls.nextTime = Advance(l, ls.next, ls.nextTime, seconds);
      ls.elapsed += seconds;
      if (ls.elapsed >= ls.duration) {
        // The target keeps the time it gathered during the fade, so its clip continues instead of
        // restarting.
        ls.state = ls.next;
        ls.time = ls.nextTime;
        ls.next = -1;
      }
    }
    // No transition starts during a fade; triggers set meanwhile wait. A fade that ends in this
    // step can be followed by a new transition right away.
    if (ls.next < 0) CheckTransitions(l);
  }
  Evaluate();
}

// The first transition in list order whose conditions hold wins, and at most one is taken per
// call. A negative FROM matches any state and a negative TRIGGER needs none.
void Animator::CheckTransitions(int layer) {
  LayerState& ls = layers_[static_cast<size_t>(layer)];
  for (const AnimatorTransition& t : controller_->layers[static_cast<size_t>(layer)].transitions) {
    if (t.from >= 0 && t.from != ls.state) continue;
    if (t.trigger >= 0 && (triggers_ & (uint64_t{1} << t.trigger)) == 0) continue;
    if (t.hasExitTime && ls.time < t.exitTime) continue;
    // An any-state transition on exit time alone would restart its target every frame.
    if (t.from < 0 && t.trigger < 0 && t.to == ls.state) continue;
    // Cleared only once all the conditions hold, so a trigger waiting for an exit time is not
    // lost. Layers are checked in order, so a later layer no longer sees a trigger used by an
    // earlier one.
    if (t.trigger >= 0) triggers_ &= ~(uint64_t{1} << t.trigger);
    if (t.duration <= 0.0f) {
      ls.state = t.to;
      ls.time = 0.0f;
    } else {
      ls.next = t.to;
      ls.nextTime = 0.0f;
      ls.elapsed = 0.0f;
      ls.duration = t.duration;
    }
    return;
  }
}

// Stores a state's values in the bindings' first or second slot without touching the nodes. A
// state without a clip stores nothing, so its properties keep what they have.
void Animator::Sample(int state, int layer, float normalizedTime, bool second) {
  const AnimatorState& s = controller_->layers[static_cast<size_t>(layer)].states[static_cast<size_t>(state)];
  if (s.clip < 0) return;
  const AnimationClip& clip = controller_->clips[static_cast<size_t>(s.clip)];
  float t = normalizedTime;
  if (clip.loop) {
    // Only the fraction counts: 2.25 on a 2 s loop samples 0.5 s, and exactly 1 is the start
    // again.
    t = t - std::floor(t);
  } else {
    t = glm::clamp(t, 0.0f, 1.0f);
  }
  const float seconds = t * clip.length;
  const int first = clipFirstTrack_[static_cast<size_t>(s.clip)];
  for (size_t i = 0; i < clip.tracks.size(); ++i) {
    const int b = trackBindings_[static_cast<size_t>(first) + i];
    if (b < 0) continue;
    Binding& binding = bindings_[static_cast<size_t>(b)];
    const glm::vec4 value = clip.tracks[i].Sample(seconds);
    if (second) {
      binding.second = value;
      binding.hasSecond = true;
    } else {
      binding.first = value;
      binding.hasFirst = true;
    }
  }
}

void Animator::Evaluate() {
  if (controller_ == nullptr || !bound_) return;
  for (int l = 0; l < static_cast<int>(layers_.size()); ++l) {
    // Flags are cleared per layer, so a layer writes only what its own states drive. Layers are
    // written in order, so a later one overrides earlier ones on a shared property.
    for (Binding& binding : bindings_) binding.hasFirst = binding.hasSecond = false;
    const LayerState& ls = layers_[static_cast<size_t>(l)];
    Sample(ls.state, l, ls.time, false);
    float weight = 0.0f;
    if (ls.next >= 0) {
      Sample(ls.next, l, ls.nextTime, true);
      // 0.1 s into a 0.4 s fade gives 0.25, which takes a value going from 0 to 8 to 2.
      weight = ls.duration > 0.0f ? glm::clamp(ls.elapsed / ls.duration, 0.0f, 1.0f) : 1.0f;
    }
    for (Binding& binding : bindings_) {
      if (binding.hasFirst && binding.hasSecond) {
        // Active cannot be blended, so it switches at the middle of the fade. A property driven by
        // only one of the two states is written at full strength by the branches below.
        Write(binding, binding.property == AnimProperty::active ? (weight < 0.5f ? binding.first : binding.second)
                                                                : glm::mix(binding.first, binding.second, weight));
      } else if (binding.hasFirst) {
        Write(binding, binding.first);
      } else if (binding.hasSecond) {
        Write(binding, binding.second);
      }
    }
  }
}

void Animator::Write(Binding& binding, const glm::vec4& value) {
  Node& target = *binding.node;
  // Culling holds back only position, rotation and scale. Alpha, colour and active are still
  // written, and the clocks keep running in Step.
  const bool skipTransforms = cullingMode == Culling::cullUpdateTransforms && !visible;
  switch (binding.property) {
    case AnimProperty::position: {
      if (skipTransforms) return;
      if (binding.rect != nullptr) {
        // On a RectTransform x and y move the anchored position; only z goes to the node's local
        // position.
        binding.rect->anchoredPosition = {value.x, value.y};
        if (target.localPosition().z != value.z) {
          target.SetLocalPosition({target.localPosition().x, target.localPosition().y, value.z});
        }
      } else if (target.localPosition() != glm::vec3(value)) {
        target.SetLocalPosition(glm::vec3(value));
      }
      return;
    }
    case AnimProperty::rotation: {
      if (skipTransforms) return;
      // Keys hold euler degrees, while the quaternion is built from radians.
      const glm::quat rotation(glm::radians(glm::vec3(value)));
      if (target.localRotation() != rotation) target.SetLocalRotation(rotation);
      return;
    }
    case AnimProperty::scale:
      if (skipTransforms) return;
      if (target.localScale() != glm::vec3(value)) target.SetLocalScale(glm::vec3(value));
      return;
    case AnimProperty::alpha:
      // A CanvasGroup takes precedence; the graphic's own alpha is driven only without one.
      if (binding.group != nullptr) {
        binding.group->alpha = value.x;
      } else if (binding.graphic != nullptr) {
        binding.graphic->color.a = value.x;
      }
      return;
    case AnimProperty::color:
      if (binding.graphic != nullptr) binding.graphic->color = value;
      return;
    // Booleans were stored as 1 and 0, so the threshold sits midway.
    case AnimProperty::active: target.SetActive(value.x > 0.5f); return;
  }
}

}  // namespace td
