/*
 * Enters and leaves a render system's feed list; feedSystem_ outlives leaving, so repeated leaves
 * rely on RemoveFeed ignoring unlisted feeds.
 */
#include "platform/render/RenderFeed.h"

#include "platform/render/RenderSystem.h"

namespace td {

RenderFeed::~RenderFeed() { LeaveRender(); }

void RenderFeed::JoinRender(RenderSystem* system) {
  if (registryIndex_ >= 0 || system == nullptr) return;
  feedSystem_ = system;
  system->AddFeed(*this);
}

void RenderFeed::LeaveRender() {
  if (feedSystem_ != nullptr) feedSystem_->RemoveFeed(*this);
}

}  // namespace td
