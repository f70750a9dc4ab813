/*
 * Passes its node to the render system's static batching; without a render system, Bake returns 0.
 */
#include "media/StaticCombine.h"

#include "platform/render/RenderSystem.h"
#include "platform/scene/Scene.h"

namespace td {

void StaticCombine::Awake() { Bake(); }

int StaticCombine::Bake() {
  RenderSystem* render = scene().GetSystem<RenderSystem>();
  return render != nullptr ? render->CombineStatic(node()) : 0;
}

}  // namespace td
