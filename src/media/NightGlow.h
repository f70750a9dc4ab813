// NightGlow: a soft halo round each lamp head of a static mesh (its vertices of alpha 0), lit
// only in the night weathers (evening and midnight). The halos are made when the mesh is
// built at level load: three crossed quads a lamp with a round fading texture, added to the
// light behind them, so a lamp glows from any side with no work a frame but a weather check.
#pragma once

#include <glm/vec3.hpp>
#include <vector>

#include "media/WeatherManager.h"
#include "platform/scene/Component.h"

namespace td {

struct MeshData;
class MeshRenderer;
class Scene;

class NightGlow : public Component {
 public:
  /// Lamp heads beyond this many in one mesh get no halo (a level has four).
  static constexpr int kMaxLamps = 64;
  /// Vertices of alpha 0 this close to the middle of a head's vertices so far belong to that head (world units).
  static constexpr float kHeadReach = 1.5f;
  /// The halo's radius (world units).
  static constexpr float kRadius = 2.8f;

  /// The centres of the lamp heads of MESH, in its space, in the order their first vertex comes.
  static std::vector<glm::vec3> LampHeads(const MeshData& mesh);
  /// Whether the lamps glow in WEATHER.
  static bool GlowsIn(WeatherManager::Weather weather);
  /// Adds a "NightGlow" child to PARENT with a halo at each lamp head of MESH; nullptr when
  /// MESH has no lamps.
  static NightGlow* Build(Scene& scene, Node& parent, const MeshData& mesh);

  /// Shows the halos when the live weather is a night one.
  void LateUpdate() override;

  int lampCount() const { return lampCount_; }
  bool shown() const;

 private:
  MeshRenderer* renderer_ = nullptr;
  int lampCount_ = 0;
};

}  // namespace td
