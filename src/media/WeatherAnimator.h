// WeatherAnimator: the animator of the weather: one state a weather, each a looping clip of
// keyframed colours (sky, equator and ground ambient, the sun's colour and strength) that it
// writes into the WeatherManager on its node every frame while it is enabled. The states are
// made at creation; playing and stepping allocate nothing.
#pragma once

#include <array>
#include <glm/vec4.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "platform/scene/Component.h"

namespace td {

class WeatherManager;

class WeatherAnimator : public Component {
 public:
  /// The animated values at one moment.
  struct Pose {
    glm::vec4 sky{1.0f};
    glm::vec4 equator{1.0f};
    glm::vec4 ground{1.0f};
    glm::vec4 sun{1.0f};  ///< rgb colour, a the intensity
  };
  struct Key {
    float time = 0.0f;  ///< seconds into the state
    Pose pose;
  };
  struct State {
    std::string name;
    float length = 1.0f;    ///< seconds; the clip loops
    std::vector<Key> keys;  ///< sorted by time, at least one
  };

  std::vector<State> states;  ///< set in the scene; the first layer is the only one

  /// Jumps to STATE on LAYER (only 0 exists) at NORMALIZEDTIME (0 start .. 1 end) and writes the
  /// pose at once. An unknown state is a warning and changes nothing.
  void Play(std::string_view state, int layer = 0, float normalizedTime = 0.0f);
  const std::string& currentState() const;
  float normalizedTime() const;
  /// The pose of the current state now.
  Pose Sample() const;

  void Awake() override;
  void Update() override;

 private:
  void Write();

  WeatherManager* target_ = nullptr;
  int state_ = -1;
  float time_ = 0.0f;  ///< seconds into the state
};

}  // namespace td
