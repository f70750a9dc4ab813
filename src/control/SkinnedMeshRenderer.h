// SkinnedMeshRenderer: a mesh renderer that wears a skin (the hands' gloves): the hands give
// every one of these the worn hand skin's material, and leave other renderers as they are.
#pragma once

#include "platform/render/MeshRenderer.h"

namespace td {

class SkinnedMeshRenderer : public MeshRenderer {
 public:
  using MeshRenderer::MeshRenderer;
};

}  // namespace td
