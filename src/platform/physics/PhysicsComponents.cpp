/*
 * Builds physics components on a node from JSON fields. Each Make function starts from default
 * values, lets the Read helpers overwrite those the JSON names, and adds its component only once
 * every field it reads has passed. A bad field therefore returns false with a message in the error
 * string and leaves the node without a half-configured component. RegisterPhysicsComponents ties
 * the functions to the type names that content uses.
 */
#include "platform/physics/PhysicsComponents.h"

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "platform/physics/BoxCollider.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/MeshCollider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/SphereCollider.h"
#include "platform/scene/Node.h"
#include "platform/scene/Template.h"

namespace td {
namespace {

using nlohmann::json;

/// Reads FIELD into OUT when present; false (with ERROR) when present and not a number.
bool ReadFloat(const json& fields, const char* field, float& out, std::string& error) {
  // An absent field is no error: the caller's initial value stands as the default. The test must
  // also come first because operator[] on a const json may not be given a missing key. A field
  // that is present but null does fail the type check.
  if (!fields.contains(field)) return true;
  if (!fields[field].is_number()) {
    error = std::string("\"") + field + "\" must be a number";
    return false;
  }
  out = fields[field].get<float>();
  return true;
}

bool ReadBool(const json& fields, const char* field, bool& out, std::string& error) {
  if (!fields.contains(field)) return true;
  if (!fields[field].is_boolean()) {
    error = std::string("\"") + field + "\" must be true or false";
    return false;
  }
  out = fields[field].get<bool>();
  return true;
}

bool ToVec3(const json& value, glm::vec3& out) {
  if (!value.is_array() || value.size() != 3) return false;
  for (size_t i = 0; i < 3; ++i) {
    if (!value[i].is_number()) return false;
    // Written element by element, so [1, "a", 3] fails with x already overwritten; callers must
    // drop the vector when this returns false.
    out[static_cast<int>(i)] = value[i].get<float>();
  }
  return true;
}

bool ReadVec3(const json& fields, const char* field, glm::vec3& out, std::string& error) {
  if (!fields.contains(field)) return true;
  if (!ToVec3(fields[field], out)) {
    error = std::string("\"") + field + "\" must be [x, y, z]";
    return false;
  }
  return true;
}

/// The fields every collider has.
struct ColliderFields {
  // These defaults describe a collider with no fields given: centred on its node, solid and
  // enabled.
  glm::vec3 center{0.0f};
  bool isTrigger = false;
  bool enabled = true;
};

bool ReadColliderFields(const json& fields, ColliderFields& out, std::string& error) {
  // The && chain stops at the first bad field, so the error names that one and later fields stay
  // unread.
  return ReadVec3(fields, "center", out.center, error) && ReadBool(fields, "isTrigger", out.isTrigger, error) &&
         ReadBool(fields, "enabled", out.enabled, error);
}

// Runs on a collider that already exists. The centre is not set here, since the box, sphere and
// capsule take it in their constructors.
void ApplyColliderFields(Collider& collider, const ColliderFields& fields) {
  collider.SetTrigger(fields.isTrigger);
  collider.SetEnabled(fields.enabled);
}

bool MakeRigidbody(Node& node, const json& fields, std::string& error) {
  float mass = 1.0f;
  float drag = 0.0f;
  float angularDrag = 0.05f;
  bool kinematic = false;
  bool interpolate = false;
  bool useGravity = true;
  bool continuous = true;
  if (!ReadFloat(fields, "mass", mass, error) || !ReadFloat(fields, "drag", drag, error) ||
      !ReadFloat(fields, "angularDrag", angularDrag, error) || !ReadBool(fields, "isKinematic", kinematic, error) ||
      !ReadBool(fields, "interpolate", interpolate, error) || !ReadBool(fields, "useGravity", useGravity, error) ||
      !ReadBool(fields, "continuous", continuous, error)) {
    return false;
  }
  // Zero is refused too, even for a kinematic body. The check sits before AddComponent so that a
  // refusal leaves the node untouched.
  if (mass <= 0.0f) {
    error = "\"mass\" must be above 0";
    return false;
  }
  auto& body = node.AddComponent<Rigidbody>();
  body.SetMass(mass);
  body.SetDrag(drag);
  body.SetAngularDrag(angularDrag);
  body.SetKinematic(kinematic);
  body.SetInterpolate(interpolate);
  body.SetUseGravity(useGravity);
  body.SetContinuousCollision(continuous);
  return true;
}

bool MakeBox(Node& node, const json& fields, std::string& error) {
  ColliderFields common;
  glm::vec3 size(1.0f);
  if (!ReadColliderFields(fields, common, error) || !ReadVec3(fields, "size", size, error)) return false;
  ApplyColliderFields(node.AddComponent<BoxCollider>(size, common.center), common);
  return true;
}

bool MakeSphere(Node& node, const json& fields, std::string& error) {
  ColliderFields common;
  float radius = 0.5f;
  if (!ReadColliderFields(fields, common, error) || !ReadFloat(fields, "radius", radius, error)) return false;
  ApplyColliderFields(node.AddComponent<SphereCollider>(radius, common.center), common);
  return true;
}

bool MakeCapsule(Node& node, const json& fields, std::string& error) {
  ColliderFields common;
  float radius = 0.5f;
  float height = 2.0f;
  int direction = 1;
  if (!ReadColliderFields(fields, common, error) || !ReadFloat(fields, "radius", radius, error) ||
      !ReadFloat(fields, "height", height, error)) {
    return false;
  }
  if (fields.contains("direction")) {
    const json& value = fields["direction"];
    // The integer test comes before get<int>, so 1.0 is refused although it equals 1. An integer
    // outside 0 to 2, such as 3, falls through to the string comparisons, matches none and ends in
    // the error.
    if (value.is_number_integer() && value.get<int>() >= 0 && value.get<int>() <= 2) {
      direction = value.get<int>();
    } else if (value == "x" || value == "y" || value == "z") {
      // The letters are consecutive, so subtracting 'x' gives the axis index: "x" is 0, "y" is 1,
      // "z" is 2.
      direction = value.get<std::string>()[0] - 'x';
    } else {
      error = "\"direction\" must be 0, 1, 2 or \"x\", \"y\", \"z\"";
      return false;
    }
  }
  ApplyColliderFields(node.AddComponent<CapsuleCollider>(radius, height, direction, common.center), common);
  return true;
}

bool MakeMesh(Node& node, const json& fields, std::string& error) {
  ColliderFields common;
  if (!ReadColliderFields(fields, common, error)) return false;
  // An empty array passes; SetMesh then warns and makes a box of minimum size.
  if (!fields.contains("vertices") || !fields["vertices"].is_array()) {
    error = "\"vertices\" must be an array of [x, y, z]";
    return false;
  }
  std::vector<glm::vec3> vertices;
  vertices.reserve(fields["vertices"].size());
  for (const json& vertex : fields["vertices"]) {
    glm::vec3 v;
    // One bad vertex rejects the whole mesh, as skipping it would silently change the hull.
    if (!ToVec3(vertex, v)) {
      error = "\"vertices\" must be an array of [x, y, z]";
      return false;
    }
    vertices.push_back(v);
  }
  // MeshCollider keeps its own centred copies or just the box extents, so the local vector may go
  // when this returns.
  ApplyColliderFields(node.AddComponent<MeshCollider>(vertices), common);
  return true;
}

}  // namespace

void RegisterPhysicsComponents(ComponentRegistry& registry) {
  // The names are the lookup keys for content: renaming one breaks the templates that use it.
  registry.Register("Rigidbody", &MakeRigidbody);
  registry.Register("BoxCollider", &MakeBox);
  registry.Register("SphereCollider", &MakeSphere);
  registry.Register("CapsuleCollider", &MakeCapsule);
  registry.Register("MeshCollider", &MakeMesh);
}

}  // namespace td
