/*
 * Loads a whole file into memory, then steps libwebp's animation decoder through it, noting each
 * frame's timestamp and, on request, a flipped copy of its pixels. A failure after the decoder
 * exists only clears a flag, so that one exit path deletes the decoder.
 */
#include "platform/render/ClipReader.h"

#include <webp/decode.h>
#include <webp/demux.h>

#include <cstring>
#include <fstream>
#include <iterator>

namespace td {

std::optional<Clip> ReadClip(const std::string& path, bool frames, std::string& error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = "cannot read '" + path + "'";
    return std::nullopt;
  }
  // The decoder reads from these bytes without copying them, so they must stay alive and unchanged
  // until it is deleted.
  const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  WebPData data{bytes.data(), bytes.size()};
  WebPAnimDecoderOptions options;
  if (!WebPAnimDecoderOptionsInit(&options)) {
    error = "the WebP decoder cannot start";
    return std::nullopt;
  }
  options.color_mode = MODE_RGBA;
  WebPAnimDecoder* decoder = WebPAnimDecoderNew(&data, &options);
  if (decoder == nullptr) {
    error = "'" + path + "' is not an animated WebP";
    return std::nullopt;
  }
  WebPAnimInfo info;
  Clip clip;
  bool ok = WebPAnimDecoderGetInfo(decoder, &info) != 0;
  if (ok) {
    clip.width = static_cast<int>(info.canvas_width);
    clip.height = static_cast<int>(info.canvas_height);
  }
  const size_t row = static_cast<size_t>(clip.width) * 4;
  while (ok && WebPAnimDecoderHasMoreFrames(decoder)) {
    uint8_t* pixels = nullptr;
    int timestamp = 0;
    if (!WebPAnimDecoderGetNext(decoder, &pixels, &timestamp)) {
      ok = false;
      break;
    }
    clip.timestamps.push_back(timestamp);
    // The frame has been decoded by now even when its pixels are not wanted, so damage is found
    // either way.
    if (!frames) continue;
    Image image;
    image.width = clip.width;
    image.height = clip.height;
    image.pixels.resize(row * static_cast<size_t>(clip.height));
    for (int y = 0; y < clip.height; ++y) {  // the decoder gives the top row first
      // The decoder owns its pixel buffer and reuses it for the next frame, hence the copy. With a
      // height of 4, row 0 is taken from decoder row 3.
      std::memcpy(image.pixels.data() + static_cast<size_t>(y) * row,
                  pixels + static_cast<size_t>(clip.height - 1 - y) * row, row);
    }
    clip.frames.push_back(std::move(image));
  }
  WebPAnimDecoderDelete(decoder);
  if (!ok) {
    error = "'" + path + "' is damaged (a frame cannot be decoded)";
    return std::nullopt;
  }
  return clip;
}

}  // namespace td
