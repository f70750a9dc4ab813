// ResourceLoader: content by resource path, asynchronous. A worker thread reads and decodes
// the files; completion callbacks run on the main thread when the loader is pumped (each frame,
// as a scene system, or by Pump). A missing path completes with nothing; a file that fails its
// checks completes with nothing and a warning naming the path and the problem.
//
// With a run tape, each pump's completed loads are recorded (by the order their requests were
// made), and a replay completes the same loads on the same pumps, waiting for them if need be:
// a windowed run's loads land on the frames they landed on in the recorded run.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/resources/Resource.h"
#include "platform/scene/SceneSystem.h"

namespace td {

class RunTape;

class ResourceLoader : public SceneSystem {
 public:
  /// Called on the main thread with the resource, or with nullptr when the path is missing or bad.
  using Callback = std::function<void(std::shared_ptr<const Resource>)>;

  /// ROOT is the directory of the built content tree ("<build>/content").
  explicit ResourceLoader(std::string root);
  ~ResourceLoader() override;
  ResourceLoader(const ResourceLoader&) = delete;
  ResourceLoader& operator=(const ResourceLoader&) = delete;

  /// Asks for PATH ("Levels/cntr03/lvl17"). DONE runs in a later Pump, never inside this call,
  /// even when the resource is already cached. Main thread only.
  void Request(const std::string& path, Callback done);

  /// Runs the callbacks of finished requests, in the order they finished. Main thread only.
  void Pump();
  /// With WAIT, each Pump first waits for the requests made before it to finish decoding, so a
  /// load completes on the same frame every run (headless runs repeat exactly). Off by default:
  /// a windowed frame never blocks on a load.
  void SetWaitInPump(bool wait) { waitInPump_ = wait; }
  /// Pumps until nothing is pending or TIMEOUTSECONDS passed; true when idle. For tools and tests.
  bool Finish(double timeoutSeconds = 30.0);

  /// "Release unused resources": forgets cached resources that no one else holds. Returns how many.
  int ReleaseUnused();

  /// Requests not yet completed (queued, decoding, or waiting for Pump).
  int pending() const { return pending_; }
  int cachedCount() const { return static_cast<int>(cache_.size()); }
  const std::string& root() const { return root_; }

  /// The file behind a resource path, or nothing for a path that could leave the tree
  /// (absolute, "..", empty parts, backslashes).
  static std::optional<std::string> FileFor(const std::string& root, const std::string& path);
  /// Reads and decodes one file on the calling thread. PROBLEM is empty when the file is missing.
  static std::shared_ptr<const Resource> LoadFile(const std::string& file, const std::string& path,
                                                  std::string& problem);

  void BeginFrame() override { Pump(); }

  /// Records into TAPE, or plays from it; null: neither. TAPE must outlive the loader or be
  /// unset first. Set it before the first request.
  void SetTape(RunTape* tape) { tape_ = tape; }

 private:
  struct Job {
    uint64_t id = 0;  ///< the order the job was made in, from 0
    std::string path;
    std::vector<Callback> callbacks;
    std::shared_ptr<const Resource> result;
    std::string problem;  ///< why a file that exists could not be used
  };

  void WorkerMain();
  /// Playing: moves the jobs the tape delivers on this pump from done_ to pumping_, in their
  /// recorded order, waiting for those still decoding. Called with mutex_ held by LOCK.
  void TakeRecorded(std::unique_lock<std::mutex>& lock);

  std::string root_;
  std::map<std::string, std::shared_ptr<const Resource>> cache_;
  std::map<std::string, std::shared_ptr<Job>> inFlight_;  ///< main thread: requests by path
  int pending_ = 0;

  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<std::shared_ptr<Job>> queue_;     ///< guarded by mutex_
  std::vector<std::shared_ptr<Job>> done_;     ///< guarded by mutex_
  std::vector<std::shared_ptr<Job>> pumping_;  ///< main thread: the batch a Pump is delivering
  int decoding_ = 0;                           ///< queued or being decoded; guarded by mutex_
  std::condition_variable finished_;           ///< signalled when decoding_ drops
  bool waitInPump_ = false;
  RunTape* tape_ = nullptr;
  uint64_t jobsMade_ = 0;  ///< main thread
  uint64_t pumps_ = 0;     ///< main thread
  bool stop_ = false;      ///< guarded by mutex_
  std::thread worker_;
};

}  // namespace td
