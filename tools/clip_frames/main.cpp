// clip_frames: writes frames of a clip the game saved as PNG files, for looking at them:
//   clip_frames CLIP.webp OUTDIR [FRAME...]   (no FRAME: the first, the middle and the last)
#include <cstdio>
#include <string>
#include <vector>

#include "platform/render/ClipReader.h"

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: clip_frames CLIP.webp OUTDIR [FRAME...]\n");
    return 2;
  }
  std::string error;
  const std::optional<td::Clip> clip = td::ReadClip(argv[1], true, error);
  if (!clip) {
    std::fprintf(stderr, "clip_frames: %s\n", error.c_str());
    return 1;
  }
  const int count = static_cast<int>(clip->frames.size());
  std::printf("%s: %dx%d, %d frames, %d ms\n", argv[1], clip->width, clip->height, count,
              count > 0 ? clip->timestamps.back() : 0);
  std::vector<int> wanted;
  for (int i = 3; i < argc; ++i) wanted.push_back(std::atoi(argv[i]));
  if (wanted.empty() && count > 0) wanted = {0, count / 2, count - 1};
  for (int frame : wanted) {
    if (frame < 0 || frame >= count) continue;
    const std::string path = std::string(argv[2]) + "/frame-" + std::to_string(frame) + ".png";
    if (!clip->frames[static_cast<size_t>(frame)].SavePng(path)) return 1;
    std::printf("%s\n", path.c_str());
  }
  return 0;
}
