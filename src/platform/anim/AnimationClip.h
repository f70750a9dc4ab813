// AnimationClip: keyframed tracks over a fixed length, each driving one property of a node
// found by path below the animator: local position, rotation (euler degrees), scale, UI alpha,
// colour, or active. Values interpolate linearly; active steps at each key.
#pragma once

#include <glm/vec4.hpp>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

namespace td {

enum class AnimProperty : uint8_t { position, rotation, scale, alpha, color, active };

struct Keyframe {
  float time = 0.0f;  ///< seconds from the clip's start
  glm::vec4 value{0.0f};
};

struct AnimationTrack {
  std::string path;  ///< below the animator's node ("" the node itself, "a/b" a descendant)
  AnimProperty property = AnimProperty::position;
  std::vector<Keyframe> keys;  ///< sorted by time, at least one

  /// The value at SECONDS (held before the first key and after the last).
  glm::vec4 Sample(float seconds) const;
};

struct AnimationClip {
  std::string name;
  float length = 0.0f;  ///< seconds; 0 makes a pose (normalized time is then always 1)
  bool loop = false;
  std::vector<AnimationTrack> tracks;

  /// Reads {"length", "loop", "tracks": [{"path", "property", "keys": [[t, v], ...]}]} where v is a
  /// number or an array sized for the property (3 for position, rotation and scale, 4 or 3 for
  /// colour, 1 for alpha and active). Problems are appended to ERRORS; bad tracks are skipped.
  static AnimationClip FromJson(const nlohmann::json& json, const std::string& name, std::vector<std::string>& errors);

  static bool ParseProperty(const std::string& name, AnimProperty& out);
};

}  // namespace td
