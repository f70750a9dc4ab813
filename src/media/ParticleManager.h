// ParticleManager: the pooled particle effects. Drawing grows here with the effects; for now
// the requests are counted, with the latest place of each.
#pragma once

#include <array>
#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include "platform/scene/Component.h"

namespace td {

class Material;
class Mesh;

class ParticleManager : public Component {
 public:
  /// The live manager of the game scene, or nullptr. Main thread only.
  static ParticleManager* Instance;

  /// Effect ids of PlayParticle.
  static constexpr int kDust = 0;
  static constexpr int kGasExplosion = 1;
  static constexpr int kEffectCount = 8;

  void Awake() override;
  void OnDestroy() override;

  /// Plays effect ID (0: dust) at POSITION.
  void PlayParticle(const glm::vec3& position, int id);
  /// Plays explosion effect ID (a bomb kind) at POSITION.
  void PlayBoom(const glm::vec3& position, int id);
  /// Plays the next debris burst of the pool at the pose, emitting from MESH drawn with MAT
  /// (both owned by the caller's renderer; they outlive the burst).
  void PlayBreak(const glm::vec3& position, const glm::quat& rotation, const Material* mat, const Mesh* mesh);

  int particleRequests = 0;
  std::array<int, kEffectCount> effectPlays{};  ///< PlayParticle calls by effect id
  int breakRequests = 0;
  int boomRequests = 0;
  int lastBoomId = -1;
  glm::vec3 lastBoomPosition{0.0f};
  glm::vec3 lastParticlePosition{0.0f};
  glm::vec3 lastBreakPosition{0.0f};
};

}  // namespace td
