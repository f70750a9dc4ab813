#include "meta/OfficeUpgrade.h"

#include "media/ParticleManager.h"
#include "platform/render/MeshRenderer.h"
#include "platform/scene/Node.h"

namespace td {

void OfficeUpgrade::Gather() {
  Position = node().position();
  rend.clear();
  node().GetComponentsInChildren<MeshRenderer>(rend, true);
  for (MeshRenderer* renderer : rend) renderer->SetEnabled(false);
  isActive = false;
}

void OfficeUpgrade::Activation(bool goEffect) {
  if (isActive) return;
  isActive = true;
  for (MeshRenderer* renderer : rend) renderer->SetEnabled(true);
  // Effects are optional: a check scene without them still furnishes the room.
  if (goEffect && ParticleManager::Instance != nullptr) ParticleManager::Instance->PlayBoom(Position, kBoomEffect);
}

}  // namespace td
