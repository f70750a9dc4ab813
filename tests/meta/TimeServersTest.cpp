// The time servers: entries as the command line and the servers file write them, and the data
// directory's file over the pool defaults, with every bad part named in a warning.
#include <gtest/gtest.h>

#include <fstream>

#include "meta/TimeServers.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"

namespace td {
namespace {

// Checks the two ways server entries come in: Parse for a single piece of text, and Load for a
// JSON file in a temporary directory. Parse answers with an empty optional for bad text, while
// Load still returns servers for each bad file tried here, falling back to the defaults or keeping
// the usable entries. The log is captured to see that the reason was reported.
TEST(TimeServers, EntriesNameAHostAndMaybeAPort) {
  const struct {
    const char* text;
    bool valid;
    const char* host;
    uint16_t port;
  } cases[] = {
      {"0.pool.ntp.org", true, "0.pool.ntp.org", 123},
      {"127.0.0.1:4123", true, "127.0.0.1", 4123},
      {"[::1]:4123", true, "::1", 4123},
      {"[::1]", true, "::1", 123},
      {"::1", true, "::1", 123},
      {"time-a.example:65535", true, "time-a.example", 65535},
      {"", false, "", 0},
      {"host:", false, "", 0},
      {"host:0", false, "", 0},
      {"host:65536", false, "", 0},
      {"host:12x", false, "", 0},
      {":123", false, "", 0},
      {"[::1", false, "", 0},
      {"[host]:123", false, "", 0},
      {"bad host", false, "", 0},
  };
  for (const auto& c : cases) {
    const std::optional<TimeServer> server = TimeServers::Parse(c.text);
    // An assertion rather than an expectation, because the lines below dereference the optional.
    ASSERT_EQ(server.has_value(), c.valid) << c.text;
    if (!c.valid) continue;
    EXPECT_EQ(server->host, c.host) << c.text;
    EXPECT_EQ(server->port, c.port) << c.text;
  }
  // Brackets keep the address's own colons apart from the port's; port 123 is left out, as Parse
  // fills it in.
  EXPECT_EQ((TimeServer{"::1", 4123}.ToString()), "[::1]:4123");
  EXPECT_EQ((TimeServer{"pool.ntp.org", 123}.ToString()), "pool.ntp.org");
}

TEST(TimeServers, TheDataDirectorysFileOverridesThePoolDefaults) {
  TempDir dir;
  const std::string path = dir.File(TimeServers::kFileName);
  const std::vector<TimeServer> defaults = TimeServers::Defaults();
  ASSERT_EQ(defaults.size(), 7u);
  for (const TimeServer& server : defaults) {
    EXPECT_NE(server.host.find("pool.ntp.org"), std::string::npos) << server.host;
    EXPECT_EQ(server.port, 123);
  }
  EXPECT_EQ(TimeServers::Load(path).size(), 7u) << "no file: the defaults";

  // The stream is a temporary, so the file is flushed and closed before Load opens it.
  auto write = [&](const std::string& text) { std::ofstream(path) << text; };
  write(R"({"servers": ["127.0.0.1:4000", "localhost"]})");
  std::vector<TimeServer> servers = TimeServers::Load(path);
  ASSERT_EQ(servers.size(), 2u);
  EXPECT_EQ(servers[0].port, 4000);
  EXPECT_EQ(servers[1].host, "localhost");

  // A broken document or an empty list gives all 7 defaults, but one bad entry costs only itself:
  // 99999 and the number 5 are dropped and localhost remains, hence 1. Eight valid names are cut
  // to 7.
  const struct {
    const char* text;
    size_t servers;
    const char* warning;
  } bad[] = {
      {"{not json", 7, "using the default time servers"},
      {R"({"servers": "127.0.0.1"})", 7, "using the default time servers"},
      {R"({"servers": []})", 7, "no usable time server"},
      {R"({"servers": ["127.0.0.1:99999", 5, "localhost"]})", 1, "bad time server"},
      {R"({"servers": ["a","b","c","d","e","f","g","h"]})", 7, "more than 7 time servers"},
  };
  for (const auto& c : bad) {
    // A new capture for each row keeps earlier warnings out of the counts.
    LogCapture log;
    write(c.text);
    EXPECT_EQ(TimeServers::Load(path).size(), c.servers) << c.text;
    EXPECT_EQ(log.Count(LogLevel::warning, path), log.Count(LogLevel::warning)) << "each warning names the file";
    EXPECT_GE(log.Count(LogLevel::warning, c.warning), 1) << c.text;
  }
}

}  // namespace
}  // namespace td
