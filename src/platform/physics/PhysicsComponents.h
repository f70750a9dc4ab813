// Registers the physics components with a template registry, so content can build them
// from JSON fields (see RegisterPhysicsComponents for the field names).
#pragma once

namespace td {

class ComponentRegistry;

/// "Rigidbody": mass, drag, angularDrag, isKinematic, interpolate, useGravity, continuous.
/// "BoxCollider": size [x,y,z], center. "SphereCollider": radius, center.
/// "CapsuleCollider": radius, height, direction (0/1/2 or "x"/"y"/"z"), center.
/// "MeshCollider": vertices [[x,y,z], ...]. Every collider: isTrigger, enabled.
void RegisterPhysicsComponents(ComponentRegistry& registry);

}  // namespace td
