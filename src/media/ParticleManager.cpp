#include "media/ParticleManager.h"

namespace td {

ParticleManager* ParticleManager::Instance = nullptr;

void ParticleManager::Awake() { Instance = this; }

void ParticleManager::OnDestroy() {
  if (Instance == this) Instance = nullptr;
}

void ParticleManager::PlayParticle(const glm::vec3& position, int id) {
  ++particleRequests;
  if (id >= 0 && id < kEffectCount) ++effectPlays[static_cast<size_t>(id)];
  lastParticlePosition = position;
}

void ParticleManager::PlayBoom(const glm::vec3& position, int id) {
  ++boomRequests;
  lastBoomId = id;
  lastBoomPosition = position;
}

void ParticleManager::PlayBreak(const glm::vec3& position, const glm::quat& rotation, const Material* mat,
                                const Mesh* mesh) {
  (void)rotation;
  (void)mat;
  (void)mesh;
  ++breakRequests;
  lastBreakPosition = position;
}

}  // namespace td
