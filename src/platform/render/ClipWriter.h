// ClipWriter: an animated WebP written on a worker thread. The main thread hands it frames as
// they are drawn; the worker encodes each (libwebp's animation encoder) and, once the last has
// come, writes the file. Its progress (frames encoded of those expected) can be shown each
// frame. A file that cannot be written (no permission, a full disk) is a failure named in
// error(), with a warning; the partial file is removed and the game goes on.
//
// The frame queue is made when writing starts: adding a frame copies it into a free slot and
// allocates nothing. The main thread owns the writer; only the queue and the counters are shared.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace td {

struct Image;

class ClipWriter {
 public:
  /// Frames waiting for the encoder before Add says "later".
  static constexpr int kQueueFrames = 6;

  /// Starts a clip at PATH of WIDTH x HEIGHT pixels, each frame shown FRAMEMILLISECONDS, about
  /// EXPECTEDFRAMES in all (the progress counts against it). Null, with ERROR, when the file
  /// cannot be created.
  static std::unique_ptr<ClipWriter> Start(const std::string& path, int width, int height, int frameMilliseconds,
                                           int expectedFrames, std::string& error);
  /// Stops the worker; a clip not yet closed is abandoned and its file removed.
  ~ClipWriter();
  ClipWriter(const ClipWriter&) = delete;
  ClipWriter& operator=(const ClipWriter&) = delete;

  /// Queues FRAME (WIDTH x HEIGHT, row 0 at the bottom, as read back from the screen). False
  /// when the queue is full: hand it again later.
  bool Add(const Image& frame);
  /// No more frames: the worker encodes what is queued and writes the file.
  void Close();

  int width() const { return width_; }
  int height() const { return height_; }
  int framesAdded() const { return added_; }
  /// Share of the expected frames encoded, 0 to 1 (1 only once the file is written).
  float progress() const;
  /// The worker has finished: written, or failed.
  bool done() const { return done_.load(std::memory_order_acquire); }
  bool failed() const { return done() && !error_.empty(); }
  /// Why it failed (read once done).
  const std::string& error() const { return error_; }
  const std::string& path() const { return path_; }

 private:
  ClipWriter() = default;
  void Work();
  bool Encode(std::vector<uint8_t>& out);

  std::string path_;
  int width_ = 0, height_ = 0;
  int frameMilliseconds_ = 0;
  int expected_ = 1;
  int added_ = 0;  ///< main thread

  struct Slot {
    std::vector<uint8_t> rgba;  ///< top row first, as the encoder reads
    bool full = false;
  };
  std::vector<Slot> slots_;
  int nextFill_ = 0;  ///< main thread: the slot Add fills next
  std::mutex mutex_;
  std::condition_variable wake_;
  bool closed_ = false;  ///< guarded by mutex_
  bool abort_ = false;   ///< guarded by mutex_
  std::atomic<int> encoded_{0};
  std::atomic<bool> done_{false};
  std::string error_;  ///< written by the worker before done_
  std::thread worker_;
};

}  // namespace td
