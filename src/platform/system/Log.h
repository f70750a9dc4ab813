// The game's log: info, warning and error lines to stderr, to a log file in the data
// directory once one is opened, and to an optional listener (tests read warnings there).
// Formatting uses a fixed stack buffer, so logging never allocates.
#pragma once

#include <cstdarg>

namespace td {

enum class LogLevel { info, warning, error };

/// Receives every line after formatting. Main thread only.
class LogListener {
 public:
  virtual ~LogListener() = default;
  virtual void OnLog(LogLevel level, const char* message) = 0;
};

class Log {
 public:
  static void Info(const char* format, ...) __attribute__((format(printf, 1, 2)));
  static void Warning(const char* format, ...) __attribute__((format(printf, 1, 2)));
  static void Error(const char* format, ...) __attribute__((format(printf, 1, 2)));
  static void Write(LogLevel level, const char* format, va_list args);

  /// Appends to FILE from now on (closing any earlier one). Returns false if it cannot be opened.
  static bool OpenFile(const char* path);
  static void CloseFile();

  /// At most one listener; pass nullptr to remove. The listener must outlive its registration.
  static void SetListener(LogListener* listener);

  /// Info lines go to stderr only when verbose (warnings and errors always do).
  static void SetVerbose(bool verbose);

  /// Longest line kept; longer messages are cut.
  static constexpr int kMaxLine = 1024;
};

}  // namespace td
