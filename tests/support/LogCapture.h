// Collects the log lines written while it lives, so tests can check warnings.
#pragma once

#include <string>
#include <vector>

#include "platform/system/Log.h"

namespace td {

class LogCapture : public LogListener {
 public:
  LogCapture();
  ~LogCapture() override;
  void OnLog(LogLevel level, const char* message) override;

  /// Lines of LEVEL containing TEXT.
  int Count(LogLevel level, const std::string& text = "") const;
  bool Contains(const std::string& text) const;
  const std::vector<std::string>& lines() const { return lines_; }

 private:
  std::vector<std::pair<LogLevel, std::string>> entries_;
  std::vector<std::string> lines_;
};

}  // namespace td
