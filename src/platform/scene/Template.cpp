/*
 * Turns JSON into a tree of node templates, and such a tree into live nodes. FromJson does not
 * look up component types; it keeps each component's JSON, and Build later finds the type's
 * factory in the scene's registry and lets it read those fields. Factories must therefore be
 * registered before Instantiate runs.
 */
#include "platform/scene/Template.h"

#include "platform/scene/Node.h"
#include "platform/scene/Scene.h"
#include "platform/system/Log.h"

namespace td {
namespace {

bool ReadVec3(const nlohmann::json& value, glm::vec3& out) {
  // The size is checked first because indexing a const JSON array past its end is undefined.
  if (!value.is_array() || value.size() != 3) return false;
  for (int i = 0; i < 3; ++i) {
    if (!value[static_cast<size_t>(i)].is_number()) return false;
    out[i] = value[static_cast<size_t>(i)].get<float>();
  }
  return true;
}

Node& Build(Scene& scene, const NodeTemplate& tmpl, Node* parent, const char* source, const std::string& path) {
  Node& node = scene.CreateNode(tmpl.name, parent);
  node.SetLocalPose(tmpl.position, tmpl.rotation);
  node.SetLocalScale(tmpl.scale);
  node.SetLayer(tmpl.layer);
  for (const ComponentTemplate& component : tmpl.components) {
    const ComponentRegistry::Factory* factory = scene.registry().Find(component.type);
    if (factory == nullptr) {
      Log::Warning("%s: %s: unknown component type '%s' skipped", source, path.c_str(), component.type.c_str());
      continue;
    }
    std::string error;
    // A false return is only logged; the node stays and the next component is tried.
    if (!(*factory)(node, component.fields, error)) {
      Log::Warning("%s: %s: component '%s': %s", source, path.c_str(), component.type.c_str(), error.c_str());
    }
  }
  for (const NodeTemplate& child : tmpl.children) Build(scene, child, &node, source, path + "/" + child.name);
  // The node is switched off last, after its components and children are added but before
  // Instantiate calls FinishBuild, so waking sees the final active state.
  if (!tmpl.active) node.SetActive(false);
  return node;
}

}  // namespace

NodeTemplate NodeTemplate::FromJson(const nlohmann::json& json, std::vector<std::string>& errors,
                                    const std::string& where) {
  NodeTemplate result;
  if (!json.is_object()) {
    errors.push_back(where + ": a node must be an object");
    return result;
  }
  result.name = json.value("name", std::string("node"));
  // Paths grow by name: "Arm" read under "Root" gives "Root/Arm", which its own children then
  // receive as WHERE.
  const std::string here = where.empty() ? result.name : where + "/" + result.name;
  if (json.contains("position") && !ReadVec3(json["position"], result.position)) {
    errors.push_back(here + ": position must be [x, y, z]");
  }
  if (json.contains("scale") && !ReadVec3(json["scale"], result.scale)) {
    errors.push_back(here + ": scale must be [x, y, z]");
  }
  if (json.contains("rotation")) {
    const nlohmann::json& r = json["rotation"];
    glm::vec3 euler;
    if (r.is_array() && r.size() == 4 && r[0].is_number() && r[1].is_number() && r[2].is_number() && r[3].is_number()) {
      // The data holds x, y, z, w but the glm constructor takes w first, so [0, 0, 0, 1] becomes
      // the identity. Normalizing makes up for values rounded in the data.
      result.rotation =
          glm::normalize(glm::quat(r[3].get<float>(), r[0].get<float>(), r[1].get<float>(), r[2].get<float>()));
    } else if (ReadVec3(r, euler)) {
      // Angles are in degrees in the data and radians in glm: [0, 90, 0] becomes a quarter turn
      // about y.
      result.rotation = glm::quat(glm::radians(euler));
    } else {
      errors.push_back(here + ": rotation must be [x, y, z, w] or euler degrees [x, y, z]");
    }
  }
  if (json.contains("layer")) {
    const nlohmann::json& layer = json["layer"];
    if (!layer.is_number_integer() || layer.get<int>() < 0 || layer.get<int>() > 31) {
      errors.push_back(here + ": layer must be an integer 0..31");
    } else {
      result.layer = layer.get<int>();
    }
  }
  result.active = json.value("active", true);
  if (json.contains("components")) {
    for (const nlohmann::json& component : json["components"]) {
      if (!component.is_object() || !component.contains("type") || !component["type"].is_string()) {
        errors.push_back(here + ": a component needs a \"type\"");
        continue;
      }
      // The whole object is stored, so the factory sees "type" among its fields too.
      result.components.push_back(ComponentTemplate{component["type"].get<std::string>(), component});
    }
  }
  if (json.contains("children")) {
    for (const nlohmann::json& child : json["children"]) result.children.push_back(FromJson(child, errors, here));
  }
  return result;
}

// Registering a type again replaces its factory.
void ComponentRegistry::Register(const std::string& type, Factory factory) { factories_[type] = std::move(factory); }

// The pointer stays valid when other types are registered later, as std::map does not move its
// elements.
const ComponentRegistry::Factory* ComponentRegistry::Find(const std::string& type) const {
  auto it = factories_.find(type);
  return it != factories_.end() ? &it->second : nullptr;
}

Node& Instantiate(Scene& scene, const NodeTemplate& tmpl, Node* parent, const char* source) {
  scene.BeginBuild();
  Node& root = Build(scene, tmpl, parent, source, tmpl.name);
  scene.FinishBuild(root);
  return root;
}

}  // namespace td
