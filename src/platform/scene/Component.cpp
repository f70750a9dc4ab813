/*
 * Routes a component's requests to its node's scene and that scene's scheduler, and runs the
 * enable and disable transitions. Scene access goes through node_, so a component must be attached
 * before it schedules calls or starts routines.
 */
#include "platform/scene/Component.h"

#include "platform/scene/Node.h"
#include "platform/scene/Scene.h"

namespace td {

Scene& Component::scene() const { return node_->scene(); }

// Reaching this base version clears the callback's bit, and the scene's RunCallback then empties
// the slot, so an override that calls it drops out too.
void Component::Update() { DropCallback(kUpdate); }
void Component::FixedUpdate() { DropCallback(kFixedUpdate); }
void Component::LateUpdate() { DropCallback(kLateUpdate); }

bool Component::isActiveAndEnabled() const { return enabled_ && node_ != nullptr && node_->activeInHierarchy(); }

void Component::SetEnabled(bool enabled) {
  if (enabled_ == enabled) return;
  enabled_ = enabled;
  if (registered_) scene().RefreshRunnable(*this);
  // An unattached component stops here: awoken_ is false, so node_ is not dereferenced.
  if (!awoken_ || !node_->activeInHierarchy() || destroyRequested_) return;
  // RunStarts drops disabled components from its queue, so enabling one must queue its Start
  // again.
  if (enabled) scene().QueueStart(*this);
  if (enabled) {
    OnEnable();
  } else {
    scene().scheduler().StopAll(*this);
    OnDisable();
  }
}

void Component::InvokeRaw(std::string_view name, Method method, float delay, float period) {
  Scene& owner = scene();
  owner.scheduler().Invoke(*this, name, method, owner.time().time, delay, period);
}

void Component::CancelInvoke(std::string_view name) { scene().scheduler().Cancel(*this, name); }
void Component::CancelInvoke() { scene().scheduler().CancelAll(*this); }
bool Component::IsInvoking(std::string_view name) const { return scene().scheduler().IsInvoking(*this, name); }
bool Component::IsInvoking() const { return scene().scheduler().IsInvoking(*this); }

RoutineId Component::StartRoutine(Routine routine) {
  if (!isActiveAndEnabled() || destroyRequested_) return 0;  // as the engine: no routines on inactive objects
  Scene& owner = scene();
  return owner.scheduler().Start(*this, std::move(routine), owner.time().time, owner.time().unscaledTime);
}

void Component::StopRoutine(RoutineId id) { scene().scheduler().Stop(id); }
void Component::StopAllRoutines() { scene().scheduler().StopAll(*this); }

}  // namespace td
