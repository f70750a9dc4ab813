// AnimationLibrary: animator controllers read from content by path (relative to the content
// directory), each read once and shared. It also registers the "Animator" component for
// templates: {"type": "Animator", "controller": "ui/anim/screen.json" or {inline}, "culling":
// "alwaysAnimate" | "cullUpdateTransforms", "unscaledTime": bool, "enabled": bool}.
#pragma once

#include <map>
#include <memory>
#include <string>

#include "platform/anim/AnimatorController.h"
#include "platform/scene/SceneSystem.h"

namespace td {

class ComponentRegistry;

class AnimationLibrary : public SceneSystem {
 public:
  explicit AnimationLibrary(std::string contentDirectory) : contentDirectory_(std::move(contentDirectory)) {}

  /// The controller at PATH; a missing or malformed file is a warning naming it, and gives a
  /// controller with one empty state (animators using it do nothing).
  std::shared_ptr<const AnimatorController> Get(const std::string& path);

  const std::string& contentDirectory() const { return contentDirectory_; }

  static void RegisterComponents(ComponentRegistry& registry);

 private:
  std::string contentDirectory_;
  std::map<std::string, std::shared_ptr<const AnimatorController>> cache_;
};

}  // namespace td
