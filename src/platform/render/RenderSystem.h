// RenderSystem: draws the scene's enabled MeshRenderers from each enabled Camera, lit by the
// first enabled Light, through a back end (GL or null). It gathers, culls and sorts the draws
// (the same work for both back ends, so the frame statistics match), keeps the scene's
// RenderSettings and static batches, and renders the screen into a render texture that
// screenshots read back.
//
// Each Render first calls the joined RenderFeeds (particles build their meshes there), then
// draws. Lists are reserved at start-up for kRendererCapacity renderers and kFeedCapacity
// feeds; nothing allocates per frame below that. Main thread only.
#pragma once

#include <memory>
#include <vector>

#include "platform/render/Bounds.h"
#include "platform/render/FrameStats.h"
#include "platform/render/Image.h"
#include "platform/render/Mesh.h"
#include "platform/render/RenderBackend.h"
#include "platform/render/RenderSettings.h"
#include "platform/render/RenderTexture.h"
#include "platform/scene/SceneSystem.h"

namespace td {

class Camera;
class Light;
class MeshRenderer;
class Node;
class RenderFeed;
class RenderOverlay;
class StaticBatch;

class RenderSystem : public SceneSystem {
 public:
  static constexpr int kRendererCapacity = 16384;
  static constexpr int kDrawCapacity = 16384;
  static constexpr int kFeedCapacity = 4096;

  /// Draws through BACKEND into a screen of WIDTH x HEIGHT pixels.
  RenderSystem(std::unique_ptr<RenderBackend> backend, int width, int height);
  ~RenderSystem() override;

  RenderBackend& backend() { return *backend_; }
  RenderSettings& settings() { return settings_; }
  const RenderSettings& settings() const { return settings_; }

  int screenWidth() const { return screen_.width(); }
  int screenHeight() const { return screen_.height(); }
  void SetScreenSize(int width, int height) { screen_.Resize(width, height); }
  /// The render texture the screen cameras draw into; the window shows it.
  const RenderTexture& screenTarget() const { return screen_; }

  /// Calls the joined feeds, then draws every enabled camera: those with a target texture
  /// first, then the screen ones, each group by depth; then the overlays.
  void Render() override;
  /// Wall-clock seconds the last Render took, feeds included (for profiling: game time never
  /// depends on it).
  double lastRenderSeconds() const { return lastRenderSeconds_; }
  /// Draws CAMERA now into its target (or the screen), as a forced render does.
  void RenderCamera(const Camera& camera);
  /// Reads a target back into OUT (row 0 at the bottom); false if the back end cannot.
  bool ReadPixels(const RenderTexture& target, Image& out);
  /// Reads what the screen cameras drew in the last frame.
  bool ReadScreen(Image& out) { return ReadPixels(screen_, out); }

  /// Merges the static meshes of the enabled renderers under ROOT (ROOT's own included) into
  /// batches by material; returns how many renderers joined. Batched renderers are drawn from
  /// the batch as they were when merged: moving them does not show, enabling and disabling does.
  int CombineStatic(Node& root);
  /// Hands the back end the mesh of every renderer under ROOT, hidden ones included, so that
  /// a mesh shown for the first time mid-play (a cell when its piece cracks, an effect's
  /// particles the first time it plays) is drawn from buffers made now. Returns the renderers
  /// seen.
  int UploadMeshes(Node& root);
  int staticBatchCount() const { return static_cast<int>(batches_.size()); }

  void AddOverlay(RenderOverlay& overlay);
  void RemoveOverlay(RenderOverlay& overlay);

  /// Statistics of the last Render (or RenderCamera calls since).
  const FrameStats& stats() const { return stats_; }

  Camera* mainCamera() const;
  Light* sun() const;
  int rendererCount() const { return static_cast<int>(renderers_.size()); }
  int feedCount() const { return static_cast<int>(feeds_.size()); }

  // Registration, called by the components as they are enabled, disabled and destroyed.
  void Add(MeshRenderer& renderer);
  void Remove(MeshRenderer& renderer);
  void Forget(MeshRenderer& renderer);  ///< removed and taken out of its batches
  void Add(Camera& camera);
  void Remove(Camera& camera);
  void Add(Light& light);
  void Remove(Light& light);
  /// Called by RenderFeed::JoinRender and LeaveRender; not while the feeds are being called.
  void AddFeed(RenderFeed& feed);
  void RemoveFeed(RenderFeed& feed);

 private:
  /// A renderer that may be drawn this frame, with what every camera reads of it, read once.
  struct Candidate {
    const MeshRenderer* renderer;
    const Mesh* mesh;
    const glm::mat4* model;  ///< the node's cached world matrix
    Bounds box;              ///< world bounds
    uint32_t layerBit;
    bool castShadows;
    // Most meshes have one sub-mesh: its range and material, so the cameras need not look.
    bool single;
    SubMesh range;
    const Material* material;
  };

  void CollectCandidates();
  void DrawCamera(const Camera& camera);
  void Gather(const Camera& camera, const glm::mat4& viewProjection);
  void PrepareShadows(const Camera& camera, RenderView& view);
  void DropEmptyBatches();
  template <class T>
  static void SwapRemove(std::vector<T*>& list, T& item);
  template <class T>
  static void Append(std::vector<T*>& list, T& item);

  std::unique_ptr<RenderBackend> backend_;
  RenderSettings settings_;
  RenderTexture screen_;
  FrameStats stats_;

  std::vector<MeshRenderer*> renderers_;  ///< enabled and active, not batched or batched
  std::vector<Camera*> cameras_;
  std::vector<Light*> lights_;
  std::vector<Camera*> cameraOrder_;  ///< scratch for Render
  std::vector<RenderOverlay*> overlays_;
  std::vector<RenderFeed*> feeds_;
  bool callingFeeds_ = false;
  std::vector<std::unique_ptr<StaticBatch>> batches_;

  std::vector<Candidate> candidates_;  ///< scratch: filled at the start of each Render
  std::vector<DrawItem> opaque_;
  std::vector<DrawItem> transparent_;
  std::vector<DrawItem> shadowCasters_;
  Bounds casterBounds_;               ///< around shadowCasters_, grown as Gather adds them
  float shadowReachLimit_ = 1000.0f;  ///< longest shadow kept in the map, world units
  bool drawOverflowWarned_ = false;
  double lastRenderSeconds_ = 0.0;
};

}  // namespace td
