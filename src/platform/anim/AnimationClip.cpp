/*
 * Reads animation clips from JSON and works out a track's value at a given second. FromJson
 * reports problems as text in the caller's list and keeps the tracks that pass its checks. A kept
 * track has at least one key and its keys are in time order, which Sample relies on. Values of any
 * property travel in a vec4, whatever number of components the property uses.
 */
#include "platform/anim/AnimationClip.h"

#include <algorithm>
#include <array>
#include <glm/common.hpp>

namespace td {
namespace {

// Listed in the order of AnimProperty, because ParseProperty casts the index found here straight
// to the enum.
constexpr std::array<const char*, 6> kPropertyNames{"position", "rotation", "scale", "alpha", "color", "active"};

int ValueSize(AnimProperty property) {
  switch (property) {
    case AnimProperty::position:
    case AnimProperty::rotation:
    case AnimProperty::scale: return 3;
    case AnimProperty::color: return 4;
    case AnimProperty::alpha:
    case AnimProperty::active: return 1;
  }
  return 1;
}

}  // namespace

// The match is exact and case-sensitive; OUT is left untouched when the name is unknown.
bool AnimationClip::ParseProperty(const std::string& name, AnimProperty& out) {
  for (size_t i = 0; i < kPropertyNames.size(); ++i) {
    if (name == kPropertyNames[i]) {
      out = static_cast<AnimProperty>(i);
      return true;
    }
  }
  return false;
}

glm::vec4 AnimationTrack::Sample(float seconds) const {
  if (keys.empty()) return glm::vec4(0.0f);
  if (seconds <= keys.front().time) return keys.front().value;
  // Together with the check above, this guarantees that the scan below ends on a valid key.
  if (seconds >= keys.back().time) return keys.back().value;
  // Few keys per track: a linear scan is faster than a binary search here.
  size_t next = 1;
  while (next < keys.size() && keys[next].time < seconds) ++next;
  // Here a.time < seconds <= b.time. With keys at 0, 1 and 3, second 1.5 picks the keys at 1 and
  // 3, so t is 0.25.
  const Keyframe& a = keys[next - 1];
  const Keyframe& b = keys[next];
  if (property == AnimProperty::active) return a.value;
  const float span = b.time - a.time;
  const float t = span > 0.0f ? (seconds - a.time) / span : 1.0f;
  return glm::mix(a.value, b.value, t);
}

AnimationClip AnimationClip::FromJson(const nlohmann::json& json, const std::string& name,
                                      std::vector<std::string>& errors) {
  AnimationClip clip;
  clip.name = name;
  const std::string where = "clip '" + name + "'";
  if (!json.is_object()) {
    errors.push_back(where + ": must be an object");
    return clip;
  }
  if (json.contains("length")) {
    if (json["length"].is_number() && json["length"].get<float>() >= 0.0f) {
      clip.length = json["length"].get<float>();
    } else {
      errors.push_back(where + ": \"length\" must be a number of seconds >= 0");
    }
  }
  clip.loop = json.value("loop", false);
  if (!json.contains("tracks")) return clip;
  if (!json["tracks"].is_array()) {
    errors.push_back(where + ": \"tracks\" must be a list");
    return clip;
  }
  float lastKey = 0.0f;
  for (const auto& entry : json["tracks"]) {
    AnimationTrack track;
    track.path = entry.value("path", std::string());
    const std::string property = entry.value("property", std::string());
    if (!ParseProperty(property, track.property)) {
      errors.push_back(where + ": unknown property '" + property + "'");
      continue;
    }
    const int size = ValueSize(track.property);
    bool good = entry.contains("keys") && entry["keys"].is_array() && !entry["keys"].empty();
    if (good) {
      for (const auto& key : entry["keys"]) {
        if (!key.is_array() || key.size() != 2 || !key[0].is_number()) {
          good = false;
          break;
        }
        Keyframe frame;
        frame.time = key[0].get<float>();
        const auto& value = key[1];
        // A lone number gives a uniform scale or an opaque grey: 2 becomes (2, 2, 2, 1). Position
        // and rotation refuse it and need three components.
        if (value.is_number() || value.is_boolean()) {
          const float number = value.is_boolean() ? (value.get<bool>() ? 1.0f : 0.0f) : value.get<float>();
          frame.value = size == 1 ? glm::vec4(number, 0.0f, 0.0f, 0.0f) : glm::vec4(number, number, number, 1.0f);
          if (track.property == AnimProperty::position || track.property == AnimProperty::rotation) good = false;
        } else if (value.is_array() && (static_cast<int>(value.size()) == size ||
                                        (track.property == AnimProperty::color && value.size() == 3))) {
          // The last component starts at 1, so a colour given as three numbers is opaque.
          frame.value = glm::vec4(0.0f, 0.0f, 0.0f, 1.0f);
          for (size_t i = 0; i < value.size(); ++i) {
            if (!value[i].is_number())
              good = false;
            else
              frame.value[static_cast<int>(i)] = value[i].get<float>();
          }
        } else {
          good = false;
        }
        // One bad key drops the whole track, not just that key.
        if (!good) break;
        track.keys.push_back(frame);
      }
    }
    if (!good) {
      errors.push_back(where + ": track '" + track.path + "' " + property +
                       ": \"keys\" must be [[seconds, value], ...]");
      continue;
    }
    // A stable sort keeps keys of equal time in their written order, so a pair at one time makes a
    // jump: the first value holds up to that time, the second applies after it.
    std::stable_sort(track.keys.begin(), track.keys.end(),
                     [](const Keyframe& a, const Keyframe& b) { return a.time < b.time; });
    lastKey = std::max(lastKey, track.keys.back().time);
    clip.tracks.push_back(std::move(track));
  }
  // Only an absent length is taken from the latest key. A rejected one stays at 0, which makes the
  // clip a pose.
  if (!json.contains("length")) clip.length = lastKey;
  return clip;
}

}  // namespace td
