/*
 * Turns a layout file into a NodeTemplate and, on request, into nodes in a scene. An unreadable
 * file or invalid JSON stops the load, while errors found inside the template are only logged.
 */
#include "platform/ui/UILayout.h"

#include <fstream>
#include <sstream>

#include "platform/system/Log.h"

namespace td {

std::optional<NodeTemplate> UILayout::Read(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  if (!file) {
    Log::Warning("UI layout %s: cannot be read", path.c_str());
    return std::nullopt;
  }
  std::stringstream text;
  text << file.rdbuf();
  // The last argument turns exceptions off, so bad JSON comes back as a discarded value.
  const nlohmann::json document = nlohmann::json::parse(text.str(), nullptr, false);
  if (document.is_discarded()) {
    Log::Warning("UI layout %s: not valid JSON", path.c_str());
    return std::nullopt;
  }
  std::vector<std::string> errors;
  NodeTemplate tmpl = NodeTemplate::FromJson(document, errors);
  for (const std::string& error : errors) Log::Warning("UI layout %s: %s", path.c_str(), error.c_str());
  return tmpl;
}

Node* UILayout::Instantiate(Scene& scene, const std::string& path, Node* parent) {
  std::optional<NodeTemplate> tmpl = Read(path);
  if (!tmpl) return nullptr;
  // The td:: prefix is needed because the plain name would find this class's own Instantiate
  // first.
  return &td::Instantiate(scene, *tmpl, parent, path.c_str());
}

}  // namespace td
