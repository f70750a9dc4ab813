// FrameStats: what the renderer did in one frame, for the benchmark and the run report.
#pragma once

namespace td {

struct FrameStats {
  int drawCalls = 0;  ///< every draw of every pass (shadow, opaque, transparent, sky)
  int shadowDrawCalls = 0;
  int triangles = 0;  ///< triangles submitted, all passes
  int cameras = 0;    ///< camera views drawn
  int visibleRenderers = 0;
  double gpuMilliseconds = -1.0;  ///< GPU time of an earlier frame where the back end can measure it, else -1
};

}  // namespace td
