/*
 * Keeps each log message twice, with its level for Count and as bare text for Contains and
 * lines().
 */
#include "support/LogCapture.h"

namespace td {

LogCapture::LogCapture() { Log::SetListener(this); }
// Clears the listener rather than restoring an earlier one.
LogCapture::~LogCapture() { Log::SetListener(nullptr); }

void LogCapture::OnLog(LogLevel level, const char* message) {
  entries_.emplace_back(level, message);
  lines_.emplace_back(message);
}

int LogCapture::Count(LogLevel level, const std::string& text) const {
  int count = 0;
  for (const auto& [entryLevel, line] : entries_) {
    // An empty text is found in each line, so Count(level) counts by level alone.
    if (entryLevel == level && line.find(text) != std::string::npos) ++count;
  }
  return count;
}

bool LogCapture::Contains(const std::string& text) const {
  for (const std::string& line : lines_) {
    if (line.find(text) != std::string::npos) return true;
  }
  return false;
}

}  // namespace td
