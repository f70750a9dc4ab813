// The analytics sink on real files: whole lines only, whatever a crash or a full disk left.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/system/EventLog.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"

namespace td {
namespace {

// Exercises EventLog on real files and reads them back while the log is still open, so a line held
// in a buffer inside the process would show as missing. Open first cuts away what a crash left;
// Write then appends one line with its newline, or returns false and leaves the file as it was.
std::string Read(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

void WriteRaw(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
}

TEST(EventLog, OpeningCutsAwayALineACrashLeftHalfWritten) {
  struct Case {
    const char* before;
    const char* after;
  };
  const Case cases[] = {
      {"", ""},
      {"{\"a\":1}\n", "{\"a\":1}\n"},
      {"{\"a\":1}\n{\"b\":", "{\"a\":1}\n"},
      {"{\"b\":", ""},
      {"{\"a\":1}\n{\"b\":2}\n{\"c\"", "{\"a\":1}\n{\"b\":2}\n"},
  };
  // The cut falls just after the last newline: in the third case 13 bytes become 8, and a file
  // with no newline becomes empty.
  for (const Case& c : cases) {
    TempDir dir;
    const std::string path = dir.File("events.jsonl");
    WriteRaw(path, c.before);
    EventLog log;
    ASSERT_TRUE(log.Open(path));
    EXPECT_EQ(Read(path), c.after) << c.before;
    EXPECT_TRUE(log.Write("{\"next\":true}"));
    EXPECT_EQ(Read(path), std::string(c.after) + "{\"next\":true}\n") << c.before;
  }
  // A cut line longer than one read of the scan.
  TempDir dir;
  const std::string path = dir.File("events.jsonl");
  WriteRaw(path, "{\"kept\":1}\n" + std::string(10000, 'x'));
  EventLog log;
  ASSERT_TRUE(log.Open(path));
  EXPECT_EQ(Read(path), "{\"kept\":1}\n");
}

TEST(EventLog, OnlySingleLinesShorterThanTheLimitAreWritten) {
  TempDir dir;
  EventLog log;
  ASSERT_TRUE(log.Open(dir.File("events.jsonl")));
  LogCapture warnings;
  EXPECT_FALSE(log.Write("{\"a\":1}\n{\"b\":2}"));
  EXPECT_FALSE(log.Write(""));
  // The limit is exclusive: kMaxLine characters are refused, while kMaxLine - 1 pass and take
  // kMaxLine bytes with the newline.
  EXPECT_FALSE(log.Write(std::string(EventLog::kMaxLine, 'x')));
  EXPECT_TRUE(log.Write(std::string(EventLog::kMaxLine - 1, 'y')));
  EXPECT_EQ(warnings.Count(LogLevel::warning), 3);
  EXPECT_EQ(Read(dir.File("events.jsonl")), std::string(EventLog::kMaxLine - 1, 'y') + "\n");
}

TEST(EventLog, AWriteThatTheDiskCutsShortIsTakenBack) {
  TempDir dir;
  const std::string path = dir.File("events.jsonl");
  EventLog log;
  ASSERT_TRUE(log.Open(path));
  ASSERT_TRUE(log.Write("{\"first\":1}"));
  // The file may grow by ten bytes more: the next line goes only partly, as on a full disk.
  rlimit saved{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
  // By default SIGXFSZ ends the process when a write passes the size limit; ignored, it lets the
  // write fail with an error.
  const auto previousSignal = std::signal(SIGXFSZ, SIG_IGN);
  rlimit tight = saved;
  // The file has 12 bytes, so the limit is 22 and only 10 of the next line's 40 bytes fit. The
  // hard limit stays, so the soft one can be raised again.
  tight.rlim_cur = static_cast<rlim_t>(Read(path).size() + 10);
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &tight), 0);
  LogCapture warnings;
  const bool written = log.Write("{\"second\":\"a line of thirty-odd bytes\"}");
  setrlimit(RLIMIT_FSIZE, &saved);
  std::signal(SIGXFSZ, previousSignal);
  EXPECT_FALSE(written);
  EXPECT_EQ(Read(path), "{\"first\":1}\n") << "no cut-off line is left behind";
  EXPECT_GE(warnings.Count(LogLevel::warning, "writing to"), 1);
  EXPECT_TRUE(log.Write("{\"third\":3}"));
  EXPECT_EQ(Read(path), "{\"first\":1}\n{\"third\":3}\n");
}

TEST(EventLog, AFileThatCannotBeOpenedIsAWarningAndWritesOnlyCount) {
  TempDir dir;
  LogCapture warnings;
  EventLog log;
  EXPECT_FALSE(log.Open(dir.File("no/such/folder/events.jsonl")));
  EXPECT_TRUE(warnings.Contains("no/such/folder/events.jsonl"));
  EXPECT_FALSE(log.Write("{\"a\":1}"));
  // With no file open the count still rises although Write returned false, so it includes lines
  // that never reached a disk.
  EXPECT_EQ(log.linesWritten(), 1);
}

}  // namespace
}  // namespace td
