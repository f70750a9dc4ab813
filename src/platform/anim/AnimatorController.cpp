/*
 * Turns controller JSON into the tables an Animator runs on, with names resolved to indices while
 * loading. Triggers and clips are read first because states look up clips and transitions look up
 * triggers; within a layer, states come before the default and the transitions that name them. An
 * index is a position in its vector, so reordering a table after loading would break the links.
 * Bad entries are mostly dropped or given a fallback with a warning, and a controller is returned
 * even for unusable JSON, so callers must not take a non-null result as success.
 */
#include "platform/anim/AnimatorController.h"

#include "platform/system/Log.h"

namespace td {

// Linear search; with duplicate names the first one wins, so a later duplicate is unreachable by
// name.
int AnimatorController::FindTrigger(std::string_view name) const {
  for (size_t i = 0; i < triggers.size(); ++i) {
    if (triggers[i] == name) return static_cast<int>(i);
  }
  return -1;
}

// State indices count within their own layer, so the same number means another state elsewhere. A
// layer out of range gives -1, the same answer as an unknown name.
int AnimatorController::FindState(int layer, std::string_view name) const {
  if (layer < 0 || layer >= static_cast<int>(layers.size())) return -1;
  const auto& states = layers[static_cast<size_t>(layer)].states;
  for (size_t i = 0; i < states.size(); ++i) {
    if (states[i].name == name) return static_cast<int>(i);
  }
  return -1;
}

int AnimatorController::FindClip(std::string_view name) const {
  for (size_t i = 0; i < clips.size(); ++i) {
    if (clips[i].name == name) return static_cast<int>(i);
  }
  return -1;
}

std::shared_ptr<AnimatorController> AnimatorController::FromJson(const nlohmann::json& json,
                                                                 const std::string& source) {
  auto controller = std::make_shared<AnimatorController>();
  auto warn = [&](const std::string& message) {
    Log::Warning("Animator controller %s: %s", source.c_str(), message.c_str());
  };
  // The controller returned here has no layers at all, unlike the fallback below for a missing
  // layer list.
  if (!json.is_object()) {
    warn("must be an object");
    return controller;
  }
  if (json.contains("triggers")) {
    for (const auto& trigger : json["triggers"]) {
      if (!trigger.is_string()) {
        warn("a trigger name must be a string");
      } else if (static_cast<int>(controller->triggers.size()) >= kMaxTriggers) {
        warn("more than 64 triggers; '" + trigger.get<std::string>() + "' skipped");
      } else {
        controller->triggers.push_back(trigger.get<std::string>());
      }
    }
  }
  std::vector<std::string> errors;
  if (json.contains("clips") && json["clips"].is_object()) {
    // nlohmann's default object type iterates in key order, so clip indices follow the sorted
    // names and not the order in the file.
    for (const auto& [name, clip] : json["clips"].items()) {
      controller->clips.push_back(AnimationClip::FromJson(clip, name, errors));
    }
  }
  for (const std::string& error : errors) warn(error);
  if (!json.contains("layers") || !json["layers"].is_array() || json["layers"].empty()) {
    warn("needs at least one layer");
    // One layer with one clipless state keeps defaultState 0 a valid index.
    controller->layers.push_back(AnimatorLayer{"Base", {AnimatorState{"empty", -1, 1.0f}}, {}, 0, 0.0f});
    return controller;
  }
  for (const auto& layerJson : json["layers"]) {
    AnimatorLayer layer;
    layer.name = layerJson.value("name", std::string("Base"));
    const std::string where = "layer '" + layer.name + "'";
    if (layerJson.contains("states") && layerJson["states"].is_array()) {
      for (const auto& stateJson : layerJson["states"]) {
        AnimatorState state;
        state.name = stateJson.is_string() ? stateJson.get<std::string>() : stateJson.value("name", std::string());
        if (state.name.empty()) {
          warn(where + ": a state needs a name");
          // A skipped state takes no index, so the states after it move up by one; this is
          // harmless because references are by name and resolved later.
          continue;
        }
        // A state plays the clip of its own name unless it names another one (or "" for none).
        const std::string clip = stateJson.is_object() ? stateJson.value("clip", state.name) : state.name;
        state.clip = controller->FindClip(clip);
        // Only an explicitly named clip that is missing gets a warning. A plain "idle" without a
        // clip of that name silently becomes an empty state, and "clip": "" asks for one.
        if (state.clip < 0 && stateJson.is_object() && stateJson.contains("clip") && !clip.empty()) {
          warn(where + ": state '" + state.name + "': unknown clip '" + clip + "'");
        }
        if (stateJson.is_object()) state.speed = stateJson.value("speed", 1.0f);
        layer.states.push_back(state);
      }
    }
    if (layer.states.empty()) {
      warn(where + ": has no states");
      layer.states.push_back(AnimatorState{"empty", -1, 1.0f});
    }
    // The layer has to be in the controller before its default and transitions are read, since
    // FindState searches controller->layers. The local is moved from here, so later writes go
    // through the reference, which lasts until the next layer is pushed.
    controller->layers.push_back(std::move(layer));
    AnimatorLayer& added = controller->layers.back();
    const int layerIndex = static_cast<int>(controller->layers.size()) - 1;
    if (layerJson.contains("default")) {
      const std::string name = layerJson.value("default", std::string());
      const int state = controller->FindState(layerIndex, name);
      if (state < 0) warn(where + ": unknown default state '" + name + "'");
      // An unknown default gives -1, which becomes 0, the layer's first state.
      added.defaultState = std::max(state, 0);
    }
    added.defaultTime = layerJson.value("defaultTime", 0.0f);
    if (!layerJson.contains("transitions")) continue;
    for (const auto& t : layerJson["transitions"]) {
      AnimatorTransition transition;
      const std::string from = t.value("from", std::string("any"));
      const std::string to = t.value("to", std::string());
      transition.from = from == "any" ? -1 : controller->FindState(layerIndex, from);
      transition.to = controller->FindState(layerIndex, to);
      // The text of "from" must be tested too, because -1 stands both for "any" and for a name
      // that was not found.
      if ((from != "any" && transition.from < 0) || transition.to < 0) {
        warn(where + ": transition " + from + " -> " + to + " names an unknown state; skipped");
        continue;
      }
      if (t.contains("trigger")) {
        const std::string trigger = t.value("trigger", std::string());
        transition.trigger = controller->FindTrigger(trigger);
        if (transition.trigger < 0) {
          warn(where + ": transition " + from + " -> " + to + ": unknown trigger '" + trigger + "'; skipped");
          continue;
        }
      }
      if (t.contains("exitTime") && t["exitTime"].is_number()) {
        transition.hasExitTime = true;
        transition.exitTime = t["exitTime"].get<float>();
      }
      // Without either condition nothing would say when to take the transition. An exitTime that
      // is not a number counts as absent.
      if (transition.trigger < 0 && !transition.hasExitTime) {
        warn(where + ": transition " + from + " -> " + to + " needs a trigger or an exit time; skipped");
        continue;
      }
      transition.duration = std::max(0.0f, t.value("duration", 0.0f));
      added.transitions.push_back(transition);
    }
  }
  return controller;
}

}  // namespace td
