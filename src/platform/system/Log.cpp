/*
 * Formats a message once in Write and passes that text on to stderr, the open file and the
 * listener. The printf-style entry points reach Write through one macro, and the file, listener
 * and verbose flag are globals shared without a lock.
 */
#include "platform/system/Log.h"

#include <cstdio>

namespace td {
namespace {

std::FILE* g_file = nullptr;
LogListener* g_listener = nullptr;
bool g_verbose = false;

const char* Prefix(LogLevel level) {
  switch (level) {
    case LogLevel::info: return "info";
    case LogLevel::warning: return "warning";
    case LogLevel::error: return "error";
  }
  return "?";
}

}  // namespace

void Log::Write(LogLevel level, const char* format, va_list args) {
  char line[kMaxLine];
  std::vsnprintf(line, sizeof line, format, args);
  if (level != LogLevel::info || g_verbose) std::fprintf(stderr, "%s: %s\n", Prefix(level), line);
  if (g_file != nullptr) {
    std::fprintf(g_file, "%s: %s\n", Prefix(level), line);
    // Flushed line by line, so lines already logged survive a crash of the process.
    std::fflush(g_file);
  }
  if (g_listener != nullptr) g_listener->OnLog(level, line);
}

// A macro because va_start has to run inside the variadic function itself.
#define TD_LOG_BODY(level)    \
  va_list args;               \
  va_start(args, format);     \
  Write(level, format, args); \
  va_end(args)

void Log::Info(const char* format, ...) { TD_LOG_BODY(LogLevel::info); }
void Log::Warning(const char* format, ...) { TD_LOG_BODY(LogLevel::warning); }
void Log::Error(const char* format, ...) { TD_LOG_BODY(LogLevel::error); }

#undef TD_LOG_BODY

bool Log::OpenFile(const char* path) {
  // The earlier file closes first, so a failed open leaves no log file.
  CloseFile();
  g_file = std::fopen(path, "a");
  return g_file != nullptr;
}

void Log::CloseFile() {
  if (g_file != nullptr) std::fclose(g_file);
  g_file = nullptr;
}

void Log::SetListener(LogListener* listener) { g_listener = listener; }
void Log::SetVerbose(bool verbose) { g_verbose = verbose; }

}  // namespace td
