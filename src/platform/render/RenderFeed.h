// RenderFeed: something that prepares what it draws at the start of the render phase (a
// particle system merges its particles into its mesh), so that the work is counted as
// rendering and done once a frame, after every update and pose change.
#pragma once

namespace td {

class RenderSystem;

class RenderFeed {
 public:
  RenderFeed() = default;
  RenderFeed(const RenderFeed&) = delete;
  RenderFeed& operator=(const RenderFeed&) = delete;

  /// Called at the start of each RenderSystem::Render while this feed is joined, before the
  /// cameras gather their draws. It must not join or leave feeds. Returning false leaves the
  /// render system (as LeaveRender does): an idle feed costs nothing until it joins again.
  virtual bool BeforeDraw() = 0;

  /// Joined to a render system: BeforeDraw is called each frame.
  bool joinedRender() const { return registryIndex_ >= 0; }

 protected:
  /// Leaves the render system it joined, if it is still there.
  ~RenderFeed();
  /// Joins SYSTEM (nullptr: none); once joined, a second call does nothing. Allocates nothing
  /// below RenderSystem::kFeedCapacity feeds.
  void JoinRender(RenderSystem* system);
  void LeaveRender();

 private:
  friend class RenderSystem;
  RenderSystem* feedSystem_ = nullptr;  ///< cleared by the system if it goes first
  int registryIndex_ = -1;              ///< slot in the system's feed list while joined
};

}  // namespace td
