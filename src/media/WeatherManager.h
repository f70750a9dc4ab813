// WeatherManager: the time-of-day look of the scene. Five weathers, each an animator state
// that drives the sky, equator and ground ambient colours (and the sun's colour), with a sky
// cube map shown behind everything and a softer one used for reflections. The menu picks
// one at random on each visit; the ambient light follows the animated colours every frame.
#pragma once

#include <array>
#include <glm/vec4.hpp>
#include <memory>
#include <vector>

#include "platform/scene/Component.h"

namespace td {

class CubeMap;
class Light;
class RenderSystem;
class WeatherAnimator;

class WeatherManager : public Component {
 public:
  /// The live manager, set in Awake and cleared in OnDestroy. Main thread only.
  static WeatherManager* Instance;

  enum class Weather { day = 0, evening = 1, midnight = 2, morning = 3, sunset = 4 };
  static constexpr int kWeatherCount = 5;
  /// The animator state of each weather, by Weather.
  static constexpr std::array<const char*, kWeatherCount> kStateNames = {"day", "evening", "midnight", "morning",
                                                                         "sunset"};

  /// Adds the weather animator, with a state for each weather, to NODE (before it wakes).
  static WeatherAnimator& BuildAnimator(Node& node);

  /// SetWeather with a random weather, any of the five (or the fixed one, when there is one).
  void RandomWeather();
  /// Every later visit shows WEATHER instead of a random one, from now on (a check run's
  /// choice, for pictures of one time of day).
  void FixWeather(Weather weather);
  /// Plays the weather's animator state from its start and shows its sky and reflection maps.
  void SetWeather(Weather weather_id);
  /// Shows the sky and reflection maps of the current weather again (a country's load shows
  /// its own sky), leaving its animation where it is.
  void ShowSky();
  /// A round in a country at this time of day: the country keeps its fog's reach, and by day
  /// its sky and fog colour too; at any other time the weather's sky and fog colour replace
  /// them. The lamps and windows shine as the weather says, here and in ShowSky.
  void ShowOverCountry();
  /// The scene's ambient sky, equator and ground colours take the animated ones.
  void UpdateColors();

  void Awake() override;
  void OnDestroy() override;
  void LateUpdate() override;

  WeatherAnimator* anim = nullptr;  ///< found at creation
  glm::vec4 skyColor{0.55f, 0.66f, 0.82f, 1.0f};
  glm::vec4 equatorColor{0.50f, 0.52f, 0.52f, 1.0f};
  glm::vec4 groundColor{0.30f, 0.33f, 0.24f, 1.0f};
  glm::vec4 sunColor{1.0f};                             ///< rgb, a the intensity; given to SUN when set
  std::vector<std::shared_ptr<CubeMap>> sky_boxes;      ///< by weather; made at creation when empty
  std::vector<std::shared_ptr<CubeMap>> sky_boxes_fog;  ///< by weather; made at creation when empty
  Light* sun = nullptr;                                 ///< set in the scene: the light the weather tints (optional)

  Weather weather() const { return weather_; }

 private:
  RenderSystem* render_ = nullptr;
  Weather weather_ = Weather::day;
  int fixed_ = -1;  ///< the weather every visit shows, or -1 for a random one
};

}  // namespace td
