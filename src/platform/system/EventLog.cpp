/*
 * Keeps an append-only file made of whole lines. Opening looks at the last byte and, when it is
 * not a newline, cuts the file back to its last complete line. Writing copies the event and its
 * newline into the member buffer, hands both to the system in one call, and cuts the file back to
 * its earlier size if only part arrived.
 */
#include "platform/system/EventLog.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/system/Log.h"

namespace td {
namespace {

constexpr size_t kScanChunk = 4096;

/// The length of the file up to and including its last newline (0 when it has none).
off_t LastCompleteLine(int fd, off_t size) {
  char chunk[kScanChunk];
  off_t end = size;
  // Walks back from the end a chunk at a time: a file of 10000 bytes is read from 5904, then 1808,
  // then 0.
  while (end > 0) {
    const off_t begin = end > static_cast<off_t>(kScanChunk) ? end - static_cast<off_t>(kScanChunk) : 0;
    const ssize_t got = ::pread(fd, chunk, static_cast<size_t>(end - begin), begin);
    if (got <= 0) return size;  // unreadable: leave it as it is
    for (ssize_t i = got - 1; i >= 0; --i) {
      if (chunk[i] == '\n') return begin + i + 1;
    }
    end = begin;
  }
  return 0;
}

}  // namespace

EventLog::~EventLog() { Close(); }

bool EventLog::Open(const std::string& path) {
  Close();
  path_ = path;
  // O_APPEND puts each write at the current end, also after a truncation; reading is needed for
  // the check of the tail.
  fd_ = ::open(path.c_str(), O_RDWR | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
  if (fd_ < 0) {
    Log::Warning("events: cannot open '%s' (%s); events are not recorded", path.c_str(), std::strerror(errno));
    return false;
  }
  struct stat info {};
  if (::fstat(fd_, &info) == 0 && info.st_size > 0) {
    // Starts as a newline so that an empty or unreadable tail causes no cut.
    char last = '\n';
    if (::pread(fd_, &last, 1, info.st_size - 1) == 1 && last != '\n') {
      const off_t keep = LastCompleteLine(fd_, info.st_size);
      if (::ftruncate(fd_, keep) == 0) {
        Log::Warning("events: '%s' ended in a cut-off line (%lld bytes); it is dropped", path.c_str(),
                     static_cast<long long>(info.st_size - keep));
      }
    }
  }
  return true;
}

void EventLog::Close() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

bool EventLog::Write(std::string_view line) {
  // The newline counts towards the limit, so the longest accepted event has 1023 bytes.
  if (line.size() + 1 > kMaxLine || line.find('\n') != std::string_view::npos || line.empty()) {
    Log::Warning("events: an event is one line of fewer than %zu bytes; one of %zu bytes is not recorded", kMaxLine,
                 line.size());
    return false;
  }
  // Counts accepted lines, whether or not they reach the file.
  ++linesWritten_;
  if (fd_ < 0) return false;
  std::memcpy(buffer_, line.data(), line.size());
  buffer_[line.size()] = '\n';
  const size_t length = line.size() + 1;
  struct stat before {};
  // The size before the write is the point to cut back to.
  const bool sized = ::fstat(fd_, &before) == 0;
  ssize_t written = -1;
  // An interrupted call that returns -1 has written nothing, so repeating it cannot duplicate the
  // event.
  do {
    written = ::write(fd_, buffer_, length);
  } while (written < 0 && errno == EINTR);
  if (written == static_cast<ssize_t>(length)) return true;
  // A short write (a full disk): the part that went is taken back, so the file stays whole lines.
  if (written > 0 && sized && ::ftruncate(fd_, before.st_size) != 0) {
    Log::Warning("events: '%s' keeps a cut-off line until it is next opened", path_.c_str());
  }
  Log::Warning("events: writing to '%s' failed (%s)", path_.c_str(),
               written < 0 ? std::strerror(errno) : "short write");
  return false;
}

}  // namespace td
