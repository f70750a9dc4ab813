/*
 * Holds a blob frozen at its start position until ActivateObject frees the body and enables
 * Update. Each update then measures the squared distance from the start and derives the scale from
 * it. PrepareObject undoes all of this, so the same blob can be used again.
 */
#include "round/Liquid.h"

#include <algorithm>
#include <glm/geometric.hpp>

#include "platform/physics/Rigidbody.h"
#include "platform/physics/SphereCollider.h"
#include "platform/render/MeshRenderer.h"
#include "platform/scene/Node.h"
#include "platform/system/Log.h"

namespace td {

void Liquid::Awake() {
  init_pos = node().localPosition();
  rb = node().GetComponent<Rigidbody>();
  if (rb != nullptr) {
    rb->SetMass(kMass);
    rb->SetDrag(kDrag);
  }
  col = node().GetComponent<SphereCollider>();
  rend = node().GetComponent<MeshRenderer>();
  if (rb == nullptr || col == nullptr) {
    Log::Warning("Liquid: blob '%s' needs a rigid body and a sphere collider", node().name().c_str());
  }
  // Must come last: it writes back the start position and uses the components found above.
  PrepareObject();
}

void Liquid::PrepareObject() {
  SetEnabled(false);
  finished = false;
  if (rend != nullptr) rend->SetEnabled(true);
  if (col != nullptr) col->SetEnabled(true);
  if (rb != nullptr) {
    rb->SetKinematic(true);
    rb->SetInterpolate(false);
  }
  node().SetLocalPosition(init_pos);
  prev_distance = 0.0f;
  scale = 1.0f;
  node().SetLocalScale(glm::vec3(1.0f));
}

void Liquid::ActivateObject() {
  if (rb != nullptr) {
    rb->SetKinematic(false);
    rb->SetInterpolate(true);
  }
  SetEnabled(true);
}

void Liquid::Update() { UpdateDistance(); }

void Liquid::UpdateDistance() {
  cur_pos = node().position();
  const Node* parent = node().parent();
  // The start is recomputed through the parent each time, so moving the whole structure does not
  // count as rolling away.
  const glm::vec3 start = parent != nullptr ? parent->TransformPoint(init_pos) : init_pos;
  vec_dist = start - cur_pos;
  distance = glm::dot(vec_dist, vec_dist);
  // Only a new farthest point shrinks it: rolling back never regrows the blob.
  if (distance <= prev_distance) return;
  prev_distance = distance;
  // A squared distance of 1650 gives scale 0.5. The vanishing scale of 0.1 is reached at 2730,
  // about 52 units from the start.
  scale = 1.0f - std::clamp((distance - fluid_min) / (fluid_max - fluid_min), 0.0f, 1.0f);
  if (scale <= kVanishScale) {
    finished = true;
    if (rend != nullptr) rend->SetEnabled(false);
    if (rb != nullptr) rb->SetKinematic(true);
    if (col != nullptr) col->SetEnabled(false);
    SetEnabled(false);
    return;
  }
  node().SetLocalScale(glm::vec3(scale));
}

}  // namespace td
