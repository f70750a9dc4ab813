// EventLog: an append-only file of JSON lines on this machine, one event a line (the
// analytics sink). Each line goes to the file in one write, so a crash loses at most the
// event in flight, and a line cut short (a crash or a full disk in the middle of a write) is
// cut away again: at once when the write comes back short, else when the file is next opened.
// Nothing is sent anywhere. Main thread only.
#pragma once

#include <string>
#include <string_view>

namespace td {

class EventLog {
 public:
  /// Longest line, newline included; longer events are refused with a warning.
  static constexpr size_t kMaxLine = 1024;

  EventLog() = default;
  ~EventLog();
  EventLog(const EventLog&) = delete;
  EventLog& operator=(const EventLog&) = delete;

  /// Opens (or creates) PATH for appending. A last line without its newline, left by a crash,
  /// is cut away with a warning. False (with a warning naming the path) when it cannot be
  /// opened; Write then only counts.
  bool Open(const std::string& path);
  void Close();
  bool isOpen() const { return fd_ >= 0; }
  const std::string& path() const { return path_; }

  /// Appends LINE and a newline in one write. LINE must be one line of text (no newline),
  /// shorter than kMaxLine; anything else is refused with a warning. Allocates nothing.
  /// False when the line was refused or not written.
  bool Write(std::string_view line);

  int linesWritten() const { return linesWritten_; }

 private:
  std::string path_;
  int fd_ = -1;
  int linesWritten_ = 0;
  char buffer_[kMaxLine];
};

}  // namespace td
