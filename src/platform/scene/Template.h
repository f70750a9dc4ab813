// Templates: node trees described as data (read from content) and instantiated
// through a registry of component types (type name -> factory that reads its fields).
#pragma once

#include <functional>
#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace td {

class Component;
class Node;
class Scene;

struct ComponentTemplate {
  std::string type;
  nlohmann::json fields;  ///< the type's own settings, read by its factory
};

struct NodeTemplate {
  std::string name;
  glm::vec3 position{0.0f};
  glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
  glm::vec3 scale{1.0f};
  int layer = 0;
  bool active = true;
  std::vector<ComponentTemplate> components;
  std::vector<NodeTemplate> children;

  /// Reads {"name", "position": [x,y,z], "rotation": [x,y,z,w] or euler degrees [x,y,z],
  /// "scale", "layer", "active", "components": [{"type": ..., ...}], "children": [...]}.
  /// Problems are appended to ERRORS with the path inside the document; returns what could be read.
  static NodeTemplate FromJson(const nlohmann::json& json, std::vector<std::string>& errors,
                               const std::string& where = "");
};

class ComponentRegistry {
 public:
  /// Adds the component described by FIELDS to NODE; returns false (and says why in ERROR) on bad fields.
  using Factory = std::function<bool(Node& node, const nlohmann::json& fields, std::string& error)>;

  void Register(const std::string& type, Factory factory);
  bool Has(const std::string& type) const { return factories_.count(type) != 0; }
  const Factory* Find(const std::string& type) const;

 private:
  std::map<std::string, Factory> factories_;
};

/// Builds TEMPLATE under PARENT (a root when nullptr). Components wake once the whole
/// tree exists, as the engine does. An unknown component type or bad fields are logged
/// with SOURCE (the template's resource path) and the node path, and skipped.
Node& Instantiate(Scene& scene, const NodeTemplate& tmpl, Node* parent, const char* source = "template");

}  // namespace td
