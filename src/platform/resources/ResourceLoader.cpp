/*
 * Turns resource paths into decoded, cached resources without blocking the requester on disk work.
 * Request puts a job on a queue, one worker thread reads and decodes it, and Pump on the main
 * thread caches the result and runs the callbacks. The queue, the done list, the decoding count
 * and the stop flag pass between the threads under one mutex; the cache and the table of paths in
 * flight belong to the main thread alone. With a run tape, job ids and pump numbers tie each
 * completion to its place in the run, so both must advance the same way in recording and replay.
 */
#include "platform/resources/ResourceLoader.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>

#include "platform/resources/ResourceCodec.h"
#include "platform/system/Log.h"
#include "platform/system/RunTape.h"

namespace td {
namespace {

constexpr const char* kExtension = ".tdr";
constexpr uintmax_t kMaxFileBytes = 512ull << 20;  // no resource comes near this; a bigger file is damage

// The size is checked before the buffer is allocated, and a read that yields fewer bytes than that
// size fails. An empty file succeeds with no bytes, leaving the verdict to the header check.
bool ReadWholeFile(const std::string& file, std::vector<uint8_t>& bytes, std::string& problem) {
  std::error_code ec;
  const uintmax_t size = std::filesystem::file_size(file, ec);
  if (ec) {
    problem = "cannot read size: " + ec.message();
    return false;
  }
  if (size > kMaxFileBytes) {
    problem = "file of " + std::to_string(size) + " bytes is too large";
    return false;
  }
  std::FILE* f = std::fopen(file.c_str(), "rb");
  if (f == nullptr) {
    problem = "cannot open";
    return false;
  }
  bytes.resize(static_cast<size_t>(size));
  const size_t got = bytes.empty() ? 0 : std::fread(bytes.data(), 1, bytes.size(), f);
  std::fclose(f);
  if (got != bytes.size()) {
    problem = "short read";
    return false;
  }
  return true;
}

}  // namespace

ResourceLoader::ResourceLoader(std::string root) : root_(std::move(root)) {
  worker_ = std::thread([this] { WorkerMain(); });
}

// The flag is set under the mutex so the worker cannot miss it between testing its condition and
// falling asleep. The join waits out a decode in progress; jobs still queued are dropped and their
// callbacks never run.
ResourceLoader::~ResourceLoader() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stop_ = true;
  }
  wake_.notify_all();
  worker_.join();
}

std::optional<std::string> ResourceLoader::FileFor(const std::string& root, const std::string& path) {
  if (path.empty() || path.front() == '/' || path.back() == '/' || path.find('\\') != std::string::npos ||
      path.find('\0') != std::string::npos) {
    return std::nullopt;
  }
  // Walks the parts between slashes: "a/../b" yields "a", then "..", and is refused, while "a//b"
  // fails on its empty middle part.
  size_t start = 0;
  while (start <= path.size()) {
    const size_t slash = path.find('/', start);
    const size_t end = slash == std::string::npos ? path.size() : slash;
    const std::string part = path.substr(start, end - start);
    if (part.empty() || part == "." || part == "..") return std::nullopt;
    if (slash == std::string::npos) break;
    start = slash + 1;
  }
  return root + "/" + path + kExtension;
}

std::shared_ptr<const Resource> ResourceLoader::LoadFile(const std::string& file, const std::string& path,
                                                         std::string& problem) {
  problem.clear();
  std::error_code ec;
  if (!std::filesystem::is_regular_file(file, ec)) return nullptr;  // missing: no problem, just nothing
  std::vector<uint8_t> bytes;
  if (!ReadWholeFile(file, bytes, problem)) return nullptr;
  const std::optional<ResourceKind> kind = ResourceCodec::CheckHeader(bytes.data(), bytes.size(), problem);
  if (!kind) return nullptr;
  auto resource = std::make_shared<Resource>();
  resource->path = path;
  bool ok = false;
  // A failed decode leaves ok false, and so does a kind with no case here, so a new kind needs its
  // own case.
  switch (*kind) {
    case ResourceKind::world:
      if (auto v = ResourceCodec::DecodeWorld(bytes.data(), bytes.size(), problem))
        resource->data = std::move(*v), ok = true;
      break;
    case ResourceKind::level:
      if (auto v = ResourceCodec::DecodeLevel(bytes.data(), bytes.size(), problem))
        resource->data = std::move(*v), ok = true;
      break;
    case ResourceKind::levelMesh:
      if (auto v = ResourceCodec::DecodeLevelMesh(bytes.data(), bytes.size(), problem)) {
        resource->data = std::move(*v);
        ok = true;
      }
      break;
    case ResourceKind::layers:
      if (auto v = ResourceCodec::DecodeLayers(bytes.data(), bytes.size(), problem))
        resource->data = std::move(*v), ok = true;
      break;
    case ResourceKind::office:
      if (auto v = ResourceCodec::DecodeOffice(bytes.data(), bytes.size(), problem))
        resource->data = std::move(*v), ok = true;
      break;
    case ResourceKind::skins:
      if (auto v = ResourceCodec::DecodeSkins(bytes.data(), bytes.size(), problem))
        resource->data = std::move(*v), ok = true;
      break;
    case ResourceKind::map:
      if (auto v = ResourceCodec::DecodeMap(bytes.data(), bytes.size(), problem))
        resource->data = std::move(*v), ok = true;
      break;
    case ResourceKind::chest:
      if (auto v = ResourceCodec::DecodeChest(bytes.data(), bytes.size(), problem))
        resource->data = std::move(*v), ok = true;
      break;
  }
  if (!ok) return nullptr;
  return resource;
}

void ResourceLoader::Request(const std::string& path, Callback done) {
  // Counts callbacks, not jobs: three requests for one path in flight make one job but add three
  // here.
  ++pending_;
  if (auto found = inFlight_.find(path); found != inFlight_.end()) {
    found->second->callbacks.push_back(std::move(done));
    return;
  }
  auto job = std::make_shared<Job>();
  // Only a new job takes an id, cached paths included; a request that joins a job in flight takes
  // none.
  job->id = jobsMade_++;
  job->path = path;
  job->callbacks.push_back(std::move(done));
  inFlight_[path] = job;
  // A cached job skips the worker, so the decoding count must not rise for it.
  if (auto cached = cache_.find(path); cached != cache_.end()) {
    // Already decoded: complete at the next pump, as a fresh load would.
    job->result = cached->second;
    std::lock_guard<std::mutex> lock(mutex_);
    done_.push_back(std::move(job));
    return;
  }
  {
    std::lock_guard<std::mutex> lock(mutex_);
    queue_.push_back(std::move(job));
    ++decoding_;
  }
  wake_.notify_one();
}

void ResourceLoader::WorkerMain() {
  for (;;) {
    std::shared_ptr<Job> job;
    {
      std::unique_lock<std::mutex> lock(mutex_);
      wake_.wait(lock, [this] { return stop_ || !queue_.empty(); });
      if (stop_) return;
      job = std::move(queue_.front());
      queue_.pop_front();
    }
    // Runs without the lock, so requests and pumps go on during a decode. The main thread may
    // still add callbacks to this job, but reads its result only once it is in the done list.
    if (std::optional<std::string> file = FileFor(root_, job->path)) {
      job->result = LoadFile(*file, job->path, job->problem);
    } else {
      job->problem = "not a valid resource path";
    }
    {
      std::lock_guard<std::mutex> lock(mutex_);
      // Both changes share one lock, so a decoding count of zero means every queued job has
      // reached the done list.
      done_.push_back(std::move(job));
      --decoding_;
    }
    finished_.notify_all();
  }
}

void ResourceLoader::Pump() {
  // Called every frame: with nothing finished it takes the lock and returns, allocating nothing.
  const uint64_t pump = pumps_++;
  {
    std::unique_lock<std::mutex> lock(mutex_);
    if (tape_ != nullptr && tape_->playing()) {
      TakeRecorded(lock);
      if (pumping_.empty()) return;
    } else {
      if (waitInPump_) finished_.wait(lock, [this] { return decoding_ == 0; });
      if (done_.empty()) return;
      pumping_.swap(done_);
    }
  }
  std::vector<std::shared_ptr<Job>> finished;
  // The batch moves to a local and the lock is already released, because callbacks may call
  // Request, which takes the same mutex.
  finished.swap(pumping_);
  for (const std::shared_ptr<Job>& job : finished) {
    if (tape_ != nullptr && tape_->recording()) tape_->RecordLoad(pump, job->id);
  }
  for (const std::shared_ptr<Job>& job : finished) {
    // Must precede the callbacks: one that asks for this path again would otherwise grow the list
    // being walked.
    inFlight_.erase(job->path);
    if (job->result) {
      // Only successes are cached, so a later request for a failed path tries the file again.
      cache_[job->path] = job->result;
    } else if (!job->problem.empty()) {
      Log::Warning("resource '%s' (%s/%s%s): %s", job->path.c_str(), root_.c_str(), job->path.c_str(), kExtension,
                   job->problem.c_str());
    }
    // Callbacks may request more; those go to new jobs and complete in a later pump.
    for (Callback& callback : job->callbacks) {
      --pending_;
      if (callback) callback(job->result);
    }
  }
}

void ResourceLoader::TakeRecorded(std::unique_lock<std::mutex>& lock) {
  // A replay that left the recorded run could wait for a job that never comes: after this long
  // it goes on without it.
  constexpr double kReplayWaitSeconds = 30.0;
  for (uint64_t id : tape_->LoadsOfPump(pumps_ - 1)) {
    auto ready = [&] {
      return std::find_if(done_.begin(), done_.end(), [id](const auto& job) { return job->id == id; }) != done_.end();
    };
    // An id not yet made cannot arrive while the main thread waits here, so it is skipped at once:
    // with 3 jobs made, only ids 0 to 2 are waited for.
    if (id >= jobsMade_ || !finished_.wait_for(lock, std::chrono::duration<double>(kReplayWaitSeconds), ready)) {
      Log::Warning("replay: load %llu of the record was never asked for; the replay has left the recorded run",
                   static_cast<unsigned long long>(id));
      continue;
    }
    auto found = std::find_if(done_.begin(), done_.end(), [id](const auto& job) { return job->id == id; });
    pumping_.push_back(std::move(*found));
    done_.erase(found);
  }
}

bool ResourceLoader::Finish(double timeoutSeconds) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(timeoutSeconds);
  while (pending_ > 0) {
    Pump();
    // Checked before the deadline, so a last load that lands late still counts as success.
    if (pending_ == 0) break;
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
  return true;
}

int ResourceLoader::ReleaseUnused() {
  int released = 0;
  for (auto it = cache_.begin(); it != cache_.end();) {
    // A count of one means only the cache holds it; a cached result awaiting delivery has a second
    // owner in its job and stays.
    if (it->second.use_count() == 1) {
      it = cache_.erase(it);
      ++released;
    } else {
      ++it;
    }
  }
  return released;
}

}  // namespace td
