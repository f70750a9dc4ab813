// GlRenderer: the OpenGL 3.3 core back end. Draws a prepared view in three passes (sun
// shadow map, opaque then transparent surfaces, sky), keeps GL buffers and textures on the
// meshes, textures and targets it draws (re-uploading when their version changes), reads
// targets back and presents the screen target to the window. Needs a current GL context
// for its whole life; main thread only. The header stays free of GL's own so the shell and
// tests can hold one (GL names are unsigned int).
#pragma once

#include <memory>
#include <vector>

#include "platform/render/RenderBackend.h"

namespace td {

class CubeMap;
class Texture;

class GlRenderer : public RenderBackend {
 public:
  /// Builds the shaders; nullptr (and an error in the log) when the context cannot run them.
  static std::unique_ptr<GlRenderer> Create();
  ~GlRenderer() override;

  const char* name() const override { return "OpenGL 3.3"; }
  /// What the context reported when the renderer was made.
  GraphicsApi api() const override { return api_; }
  void BeginFrame() override;
  void DrawView(const RenderView& view) override;
  void Upload(const Mesh& mesh) override;
  void BeginOverlay(const RenderTexture& target) override;
  bool ReadPixels(const RenderTexture& target, Image& out) override;
  double gpuMilliseconds() const override { return gpuMilliseconds_; }
  /// Ends the GPU timing of the frame begun by BeginFrame.
  void EndFrame() override;

  /// Copies TARGET onto the window's framebuffer of WIDTH x HEIGHT pixels (scaled to fit).
  void PresentToWindow(const RenderTexture& target, int width, int height);

  /// The GL texture name of TEXTURE (uploaded if needed): for the UI's own drawing.
  unsigned int TextureName(const Texture& texture);
  /// On a software rasteriser (llvmpipe under Xvfb) targets draw without anti-aliasing, which
  /// costs it several times the frame; with FULL set they draw as asked (for screenshots).
  void SetFullQuality(bool full) { fullQuality_ = full; }
  bool softwareRasteriser() const { return softwareRasteriser_; }
  /// Waits until the GPU has done everything asked so far (benchmarks time whole frames with it).
  void Finish();
  /// Binds TARGET's framebuffer and viewport.
  void BindTarget(const RenderTexture& target);

 private:
  GlRenderer() = default;
  struct Programs;
  struct MeshBuffers;
  struct TargetBuffers;

  bool Init();
  MeshBuffers* Buffers(const Mesh& mesh);
  TargetBuffers* Target(const RenderTexture& target);
  void Resolve(TargetBuffers& buffers);
  int Samples(const RenderTexture& target) const;
  unsigned int CubeName(const CubeMap& cube);
  void EnsureShadowMap(int size);
  void DrawShadowPass(const RenderView& view);
  void DrawSurfaces(const std::vector<DrawItem>& items, bool transparent);
  void DrawSky(const RenderView& view, unsigned int sky);

  std::unique_ptr<Programs> programs_;
  std::shared_ptr<bool> contextAlive_ = std::make_shared<bool>(true);
  unsigned int whiteTexture_ = 0;
  unsigned int skyVao_ = 0;
  unsigned int shadowFbo_ = 0;
  unsigned int shadowMap_ = 0;
  int shadowSize_ = 0;
  unsigned int fallbackCube_ = 0;
  std::vector<unsigned char> scratch_;  ///< interleaved vertices while uploading; grows at load time only
  unsigned int timers_[3] = {0, 0, 0};
  int timerFrame_ = 0;
  bool timerRunning_ = false;
  double gpuMilliseconds_ = -1.0;
  int maxSamples_ = 1;
  bool softwareRasteriser_ = false;
  bool fullQuality_ = false;
  GraphicsApi api_;
};

}  // namespace td
