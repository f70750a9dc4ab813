/*
 * Passes frames from the main thread to an encoding worker through a fixed ring of slots. Add and
 * the worker each walk the ring in the same order with an index of their own, and a slot's full
 * flag says whose it is. Close lets the worker drain the ring, assemble the clip and write it in
 * one go, while destroying an unclosed writer makes it give up. The worker sets done_ last, after
 * which its error can be read.
 */
#include "platform/render/ClipWriter.h"

#include <webp/encode.h>
#include <webp/mux.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "platform/render/Image.h"
#include "platform/system/Log.h"

namespace td {
namespace {

// Lossy frames: a collapse is dust and rubble, which lossless coding makes ten times larger.
constexpr float kQuality = 70.0f;
constexpr int kMethod = 2;  ///< 0 fastest .. 6 smallest: a clip is made while the player waits
constexpr int kKeyFrameMax = 24;

}  // namespace

std::unique_ptr<ClipWriter> ClipWriter::Start(const std::string& path, int width, int height, int frameMilliseconds,
                                              int expectedFrames, std::string& error) {
  // Checked before the file is opened, because opening it for writing would empty an existing file
  // even for a size that is then refused.
  if (width <= 0 || height <= 0 || width > WEBP_MAX_DIMENSION || height > WEBP_MAX_DIMENSION) {
    error = "a clip of " + std::to_string(width) + "x" + std::to_string(height) + " pixels cannot be made";
    return nullptr;
  }
  // Created now, so a folder that cannot be written is known before any frame is drawn.
  std::FILE* probe = std::fopen(path.c_str(), "wb");
  if (probe == nullptr) {
    error = "cannot write '" + path + "': " + std::strerror(errno);
    return nullptr;
  }
  std::fclose(probe);
  std::unique_ptr<ClipWriter> writer(new ClipWriter());
  writer->path_ = path;
  writer->width_ = width;
  writer->height_ = height;
  // At least 1 ms, so that timestamps keep increasing from frame to frame.
  writer->frameMilliseconds_ = std::max(frameMilliseconds, 1);
  writer->expected_ = std::max(expectedFrames, 1);
  writer->slots_.resize(kQueueFrames);
  // All pixel memory is taken here: at 540 x 960 a slot holds 2,073,600 bytes, so the six take
  // about 12 MB.
  for (Slot& slot : writer->slots_) slot.rgba.resize(static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
  // Started last, when every field the worker reads is set. The plain pointer stays valid because
  // the destructor joins the thread.
  writer->worker_ = std::thread([w = writer.get()] { w->Work(); });
  return writer;
}

ClipWriter::~ClipWriter() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // Only an unclosed clip is aborted. After Close, the join below waits until the queued frames
    // are encoded and the file is written.
    if (!closed_) abort_ = true;
    closed_ = true;
  }
  wake_.notify_all();
  if (worker_.joinable()) worker_.join();
}

bool ClipWriter::Add(const Image& frame) {
  if (frame.width != width_ || frame.height != height_) return false;
  Slot& slot = slots_[static_cast<size_t>(nextFill_)];
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // nextFill_ has not moved, so the same frame can be offered again and keeps its place in the
    // order.
    if (closed_ || slot.full) return false;
  }
  // The slot is the main thread's while it is not full: filled outside the lock.
  const size_t row = static_cast<size_t>(width_) * 4;
  for (int y = 0; y < height_; ++y) {
    std::memcpy(slot.rgba.data() + static_cast<size_t>(y) * row,
                frame.pixels.data() + static_cast<size_t>(height_ - 1 - y) * row, row);
  }
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // Setting the flag under the lock is what makes the copied pixels visible to the worker.
    slot.full = true;
  }
  wake_.notify_all();
  nextFill_ = (nextFill_ + 1) % kQueueFrames;
  ++added_;
  return true;
}

void ClipWriter::Close() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    closed_ = true;
  }
  wake_.notify_all();
}

float ClipWriter::progress() const {
  if (done()) return 1.0f;
  // Taking the larger count keeps the share below 1 when more frames come than expected. With 60
  // expected and 30 encoded it is 30 / 61, about 0.49.
  const float total = static_cast<float>(std::max(expected_, added_) + 1);  // the file itself is the last step
  return std::min(static_cast<float>(encoded_.load(std::memory_order_relaxed)) / total, 0.99f);
}

void ClipWriter::Work() {
  std::vector<uint8_t> file;
  if (!Encode(file) && error_.empty()) error_ = "the clip could not be encoded";
  if (error_.empty()) {
    std::FILE* out = std::fopen(path_.c_str(), "wb");
    if (out == nullptr) {
      error_ = "cannot write '" + path_ + "': " + std::strerror(errno);
    } else {
      const bool written = std::fwrite(file.data(), 1, file.size(), out) == file.size();
      // Saved at once, since fclose may change errno. The close is checked too, because buffered
      // data may only reach the disk there.
      const int writeError = errno;
      if (std::fclose(out) != 0 || !written) {
        error_ = "writing '" + path_ + "' failed: " + std::strerror(written ? errno : writeError);
      }
    }
  }
  // Start has already created the file, so a failed encoding has one to remove even when nothing
  // was written here.
  if (!error_.empty()) {
    // A partial file goes; anything else by that name (a device, a pipe) is not ours to remove.
    std::error_code ignored;
    if (std::filesystem::is_regular_file(path_, ignored)) std::filesystem::remove(path_, ignored);
  }
  // The release pairs with the acquire in done(): whoever sees true also sees the final error_.
  // Nothing may write error_ after this.
  done_.store(true, std::memory_order_release);
}

bool ClipWriter::Encode(std::vector<uint8_t>& out) {
  WebPAnimEncoderOptions options;
  WebPConfig config;
  if (!WebPAnimEncoderOptionsInit(&options) || !WebPConfigInit(&config)) return false;
  options.kmax = kKeyFrameMax;
  // libwebp wants kmin below kmax and at least kmax / 2 + 1; 24 gives 13.
  options.kmin = kKeyFrameMax / 2 + 1;
  config.quality = kQuality;
  config.method = kMethod;
  WebPAnimEncoder* encoder = WebPAnimEncoderNew(width_, height_, &options);
  if (encoder == nullptr) return false;
  int timestamp = 0;
  int slotIndex = 0;
  bool ok = true;
  for (;;) {
    Slot& slot = slots_[static_cast<size_t>(slotIndex)];
    {
      std::unique_lock<std::mutex> lock(mutex_);
      wake_.wait(lock, [&] { return slot.full || closed_; });
      // Tested before the full flag, so an abort drops frames still queued.
      if (abort_) {
        ok = false;
        error_ = "the clip was abandoned";
        break;
      }
      if (!slot.full) break;  // closed, and every queued frame encoded
    }
    WebPPicture picture;
    if (!WebPPictureInit(&picture)) {
      ok = false;
      break;
    }
    picture.use_argb = 1;
    picture.width = width_;
    picture.height = height_;
    // The import copies the pixels into the picture, so the slot can go back to Add once this
    // frame is dealt with.
    const bool imported = WebPPictureImportRGBA(&picture, slot.rgba.data(), width_ * 4) != 0;
    const bool added = imported && WebPAnimEncoderAdd(encoder, &picture, timestamp, &config) != 0;
    WebPPictureFree(&picture);
    {
      std::lock_guard<std::mutex> lock(mutex_);
      slot.full = false;
    }
    if (!added) {
      error_ = std::string("the clip could not be encoded: ") + WebPAnimEncoderGetError(encoder);
      ok = false;
      break;
    }
    // A timestamp is a frame's start: at 40 ms the frames start at 0, 40 and 80.
    timestamp += frameMilliseconds_;
    encoded_.fetch_add(1, std::memory_order_relaxed);
    slotIndex = (slotIndex + 1) % kQueueFrames;
  }
  WebPData data;
  WebPDataInit(&data);
  if (ok) {
    // The null frame ends the stream, and its timestamp gives the last frame its duration: 120
    // after three frames of 40 ms.
    ok = WebPAnimEncoderAdd(encoder, nullptr, timestamp, nullptr) != 0 && WebPAnimEncoderAssemble(encoder, &data) != 0;
    if (!ok) error_ = std::string("the clip could not be assembled: ") + WebPAnimEncoderGetError(encoder);
  }
  if (ok) out.assign(data.bytes, data.bytes + data.size);
  WebPDataClear(&data);
  WebPAnimEncoderDelete(encoder);
  return ok;
}

}  // namespace td
