// UILayout: screen layouts as content files (a node tree in JSON, see NodeTemplate), read and
// instantiated with every problem reported with the file's path.
#pragma once

#include <optional>
#include <string>

#include "platform/scene/Template.h"

namespace td {

class Node;
class Scene;

class UILayout {
 public:
  /// Reads PATH into a template; nullopt with a warning naming the path when it cannot be read
  /// or is not JSON. Field problems inside are warnings too (with their node path), and skipped.
  static std::optional<NodeTemplate> Read(const std::string& path);
  /// Reads and instantiates PATH under PARENT; nullptr when it could not be read.
  static Node* Instantiate(Scene& scene, const std::string& path, Node* parent);
};

}  // namespace td
