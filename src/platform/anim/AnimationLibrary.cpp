/*
 * Loads animator controllers from JSON files, caches them by path, and lets templates build
 * Animator components. A template gives its controller inline or as a path, which goes through the
 * library found among the scene's systems. File problems are logged and still yield a controller,
 * while bad template fields return false with an error text.
 */
#include "platform/anim/AnimationLibrary.h"

#include <fstream>
#include <sstream>

#include "platform/anim/Animator.h"
#include "platform/scene/Node.h"
#include "platform/scene/Scene.h"
#include "platform/scene/Template.h"
#include "platform/system/Log.h"

namespace td {

// The cache key is PATH as given, without the content directory. Results of failed reads are
// cached too, so such a file warns once and is not tried again by this library.
std::shared_ptr<const AnimatorController> AnimationLibrary::Get(const std::string& path) {
  if (auto it = cache_.find(path); it != cache_.end()) return it->second;
  const std::string full = contentDirectory_.empty() ? path : contentDirectory_ + "/" + path;
  std::ifstream file(full, std::ios::binary);
  nlohmann::json document;
  if (!file) {
    Log::Warning("Animator controller %s: cannot be read", full.c_str());
  } else {
    std::stringstream text;
    text << file.rdbuf();
    // With exceptions turned off, malformed text gives a discarded value, which is swapped for an
    // empty object below.
    document = nlohmann::json::parse(text.str(), nullptr, false);
    if (document.is_discarded()) Log::Warning("Animator controller %s: not valid JSON", full.c_str());
  }
  std::shared_ptr<const AnimatorController> controller =
      AnimatorController::FromJson(document.is_discarded() ? nlohmann::json::object() : document, full);
  cache_[path] = controller;
  return controller;
}

void AnimationLibrary::RegisterComponents(ComponentRegistry& registry) {
  registry.Register("Animator", [](Node& node, const nlohmann::json& fields, std::string& error) {
    Animator& animator = node.AddComponent<Animator>();
    if (fields.contains("enabled") && fields["enabled"].is_boolean())
      animator.SetEnabled(fields["enabled"].get<bool>());
    animator.unscaledTime = fields.value("unscaledTime", false);
    const std::string culling = fields.value("culling", std::string("alwaysAnimate"));
    if (culling == "cullUpdateTransforms") {
      animator.cullingMode = Animator::Culling::cullUpdateTransforms;
    } else if (culling != "alwaysAnimate") {
      error = "unknown culling '" + culling + "'";
      return false;
    }
    if (!fields.contains("controller")) {
      error = "needs a \"controller\"";
      return false;
    }
    const nlohmann::json& controller = fields["controller"];
    if (controller.is_object()) {
      // An inline controller is built for this node alone and is not cached; it also works in a
      // scene without a library.
      animator.SetController(AnimatorController::FromJson(controller, node.name()));
      return true;
    }
    if (!controller.is_string()) {
      error = "\"controller\" must be a path or an object";
      return false;
    }
    AnimationLibrary* library = node.scene().GetSystem<AnimationLibrary>();
    if (library == nullptr) {
      error = "no animation library in this scene to read '" + controller.get<std::string>() + "'";
      return false;
    }
    animator.SetController(library->Get(controller.get<std::string>()));
    return true;
  });
}

}  // namespace td
