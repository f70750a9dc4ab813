// ClipReader: reads an animated WebP back (libwebp's demuxer): its size, its frames' count and
// times, and each frame as an image. For checking what ClipWriter made: the tests and the
// clip_frames tool.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/render/Image.h"

namespace td {

struct Clip {
  int width = 0;
  int height = 0;
  std::vector<int> timestamps;  ///< milliseconds at which each frame ends
  std::vector<Image> frames;    ///< decoded, row 0 at the bottom (empty unless asked for)
};

/// Reads the clip at PATH, decoding its frames when FRAMES. Nothing, with ERROR, when the file
/// is missing or not an animated WebP.
std::optional<Clip> ReadClip(const std::string& path, bool frames, std::string& error);

}  // namespace td
