#include "media/WeatherManager.h"

#include <glm/geometric.hpp>

#include "media/WeatherAnimator.h"
#include "platform/render/CubeMap.h"
#include "platform/render/Light.h"
#include "platform/render/RenderSettings.h"
#include "platform/render/RenderSystem.h"
#include "platform/scene/Node.h"
#include "platform/scene/Scene.h"
#include "platform/system/Log.h"

namespace td {
namespace {

constexpr int kSkySize = 128;        // texels a face: smooth gradients, and a moon a few texels wide
constexpr int kReflectionSize = 16;  // reflections are blurred anyway
constexpr float kLoopSeconds = 24.0f;
constexpr float kDrift = 0.06f;  // how far the colours breathe over a loop

struct Look {
  GradientSky sky;
  WeatherAnimator::Pose pose;
  glm::vec4 fog{0.0f};    ///< the fog's colour; alpha 0: the sky's own along the view
  glm::vec4 night{0.0f};  ///< the lamps' and windows' light (rgb) and strength (a; 0 by day)
};

constexpr glm::vec4 kLampLight{1.0f, 0.74f, 0.36f, 1.0f};

Look LookOf(int weather) {
  Look look;
  GradientSky& s = look.sky;
  WeatherAnimator::Pose& p = look.pose;
  switch (weather) {
    case 1:  // evening: deep blue above a warm horizon
      s.zenith = {0.20f, 0.24f, 0.50f, 1.0f};
      s.horizon = {0.95f, 0.62f, 0.46f, 1.0f};
      s.nadir = {0.35f, 0.28f, 0.30f, 1.0f};
      s.sunColor = {1.0f, 0.65f, 0.40f, 1.0f};
      p = {{0.45f, 0.42f, 0.62f, 1.0f},
           {0.58f, 0.44f, 0.40f, 1.0f},
           {0.22f, 0.20f, 0.22f, 1.0f},
           {1.0f, 0.72f, 0.52f, 0.75f}};
      // The far land goes dusky under the bright horizon, and the lights come on.
      look.fog = {0.40f, 0.32f, 0.38f, 1.0f};
      look.night = glm::vec4(glm::vec3(kLampLight), 0.65f);
      break;
    case 2:  // midnight: a dark sky, moonlight
      s.zenith = {0.02f, 0.03f, 0.10f, 1.0f};
      s.horizon = {0.10f, 0.14f, 0.28f, 1.0f};
      s.nadir = {0.05f, 0.06f, 0.10f, 1.0f};
      s.sunColor = {0.65f, 0.72f, 1.0f, 1.0f};
      s.sunGlow = 0.0f;  // the light is the moon's, which shows where it can be seen
      s.moonRadius = 0.055f;
      s.moonDirection = glm::normalize(glm::vec3(-0.62f, 0.26f, 0.74f));  // low, so a level view catches it
      p = {{0.22f, 0.27f, 0.45f, 1.0f},
           {0.16f, 0.18f, 0.27f, 1.0f},
           {0.08f, 0.08f, 0.11f, 1.0f},
           {0.62f, 0.70f, 1.0f, 0.38f}};
      // Darker than the sky above it: the land fades into the night, not into a pale band.
      look.fog = {0.025f, 0.032f, 0.07f, 1.0f};
      look.night = kLampLight;
      break;
    case 3:  // morning: pale blue, a peach horizon
      s.zenith = {0.36f, 0.56f, 0.86f, 1.0f};
      s.horizon = {0.98f, 0.86f, 0.72f, 1.0f};
      s.nadir = {0.55f, 0.55f, 0.55f, 1.0f};
      s.sunColor = {1.0f, 0.90f, 0.74f, 1.0f};
      p = {{0.60f, 0.66f, 0.80f, 1.0f},
           {0.62f, 0.57f, 0.51f, 1.0f},
           {0.30f, 0.30f, 0.25f, 1.0f},
           {1.0f, 0.92f, 0.78f, 0.9f}};
      break;
    case 4:  // sunset: purple above a burning horizon
      s.zenith = {0.30f, 0.20f, 0.45f, 1.0f};
      s.horizon = {1.0f, 0.50f, 0.24f, 1.0f};
      s.nadir = {0.32f, 0.22f, 0.22f, 1.0f};
      s.sunColor = {1.0f, 0.50f, 0.25f, 1.0f};
      s.sunGlow = 0.5f;
      p = {{0.56f, 0.42f, 0.48f, 1.0f},
           {0.72f, 0.46f, 0.32f, 1.0f},
           {0.26f, 0.18f, 0.16f, 1.0f},
           {1.0f, 0.58f, 0.34f, 0.72f}};
      break;
    default:  // day
      s.zenith = {0.25f, 0.48f, 0.85f, 1.0f};
      s.horizon = {0.78f, 0.87f, 0.95f, 1.0f};
      s.nadir = {0.55f, 0.60f, 0.62f, 1.0f};
      p = {{0.55f, 0.66f, 0.82f, 1.0f},
           {0.50f, 0.52f, 0.52f, 1.0f},
           {0.30f, 0.33f, 0.24f, 1.0f},
           {1.0f, 0.96f, 0.88f, 1.0f}};
      break;
  }
  return look;
}

WeatherAnimator::Pose Brighter(const WeatherAnimator::Pose& pose, float by) {
  auto lift = [by](const glm::vec4& c) { return glm::vec4(glm::clamp(glm::vec3(c) * (1.0f + by), 0.0f, 1.0f), c.a); };
  return {lift(pose.sky), lift(pose.equator), lift(pose.ground), pose.sun};
}

}  // namespace

WeatherManager* WeatherManager::Instance = nullptr;

WeatherAnimator& WeatherManager::BuildAnimator(Node& node) {
  WeatherAnimator& animator = node.AddComponent<WeatherAnimator>();
  for (int w = 0; w < kWeatherCount; ++w) {
    const WeatherAnimator::Pose pose = LookOf(w).pose;
    // A slow breath of light over the loop, ending where it began so the loop has no seam.
    WeatherAnimator::State state;
    state.name = kStateNames[static_cast<size_t>(w)];
    state.length = kLoopSeconds;
    state.keys = {{0.0f, pose}, {kLoopSeconds * 0.5f, Brighter(pose, kDrift)}, {kLoopSeconds, pose}};
    animator.states.push_back(std::move(state));
  }
  return animator;
}

void WeatherManager::Awake() {
  Instance = this;
  anim = node().GetComponent<WeatherAnimator>();
  render_ = scene().GetSystem<RenderSystem>();
  const glm::vec3 toSun = sun != nullptr ? -sun->direction() : glm::normalize(glm::vec3(0.55f, 0.62f, -0.35f));
  if (sky_boxes.empty() || sky_boxes_fog.empty()) {
    sky_boxes.clear();
    sky_boxes_fog.clear();
    for (int w = 0; w < kWeatherCount; ++w) {
      GradientSky sky = LookOf(w).sky;
      sky.sunDirection = toSun;
      sky_boxes.push_back(CubeMap::Gradient(kSkySize, sky));
      // The reflection map: the same sky, hazier and without the sun's glow.
      GradientSky hazy = sky;
      hazy.zenith = (sky.zenith + sky.horizon) * 0.5f;
      hazy.sunGlow = 0.0f;
      sky_boxes_fog.push_back(CubeMap::Gradient(kReflectionSize, hazy));
    }
  }
}

void WeatherManager::OnDestroy() {
  if (Instance == this) Instance = nullptr;
}

void WeatherManager::RandomWeather() {
  SetWeather(fixed_ >= 0 ? static_cast<Weather>(fixed_)
                         : static_cast<Weather>(scene().random().Range(0, kWeatherCount)));
}

void WeatherManager::FixWeather(Weather weather) {
  fixed_ = static_cast<int>(weather);
  SetWeather(weather);
}

void WeatherManager::SetWeather(Weather weather_id) {
  const int index = static_cast<int>(weather_id);
  if (index < 0 || index >= kWeatherCount) {
    Log::Warning("weather: no weather %d", index);
    return;
  }
  weather_ = weather_id;
  if (anim != nullptr) {
    anim->SetEnabled(true);
    anim->Play(kStateNames[static_cast<size_t>(index)], 0, 0.0f);
  }
  ShowSky();
  UpdateColors();
}

void WeatherManager::ShowSky() {
  if (render_ == nullptr) return;
  const size_t index = static_cast<size_t>(weather_);
  RenderSettings& settings = render_->settings();
  if (index < sky_boxes.size()) settings.SetGlobalTexture(shader_globals::kSkybox, sky_boxes[index]);
  if (index < sky_boxes_fog.size()) settings.reflection = sky_boxes_fog[index];
  const Look look = LookOf(static_cast<int>(weather_));
  if (look.fog.a > 0.0f) {
    settings.SetGlobalVector(shader_globals::kFogColor, look.fog);
  } else {
    settings.ClearGlobal(shader_globals::kFogColor);
  }
  settings.SetGlobalVector(shader_globals::kNightLight, look.night);
}

void WeatherManager::ShowOverCountry() {
  if (render_ == nullptr) return;
  RenderSettings& settings = render_->settings();
  const Look look = LookOf(static_cast<int>(weather_));
  settings.SetGlobalVector(shader_globals::kNightLight, look.night);
  // By day the country keeps its own sky and fog.
  if (weather_ == Weather::day) return;
  const size_t index = static_cast<size_t>(weather_);
  if (index < sky_boxes.size()) settings.SetGlobalTexture(shader_globals::kSkybox, sky_boxes[index]);
  if (index < sky_boxes_fog.size()) settings.reflection = sky_boxes_fog[index];
  settings.SetGlobalVector(shader_globals::kFogColor, look.fog.a > 0.0f ? look.fog : look.sky.horizon);
}

void WeatherManager::UpdateColors() {
  if (render_ != nullptr) {
    RenderSettings& settings = render_->settings();
    settings.ambientSkyColor = skyColor;
    settings.ambientEquatorColor = equatorColor;
    settings.ambientGroundColor = groundColor;
  }
  if (sun != nullptr) {
    sun->color = glm::vec4(glm::vec3(sunColor), 1.0f);
    sun->intensity = sunColor.a;
  }
}

void WeatherManager::LateUpdate() { UpdateColors(); }

}  // namespace td
