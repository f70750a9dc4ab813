/*
 * Builds the ordered list of time servers, from a JSON file if it yields at least one usable
 * entry, else from the built-in names. Load passes each string entry to Parse, which splits host
 * from port and checks both. Nothing here contacts a server or looks up a name, so a well-formed
 * but wrong host is accepted.
 */
#include "meta/TimeServers.h"

#include <charconv>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "platform/system/Log.h"

namespace td {
namespace {

// Each name stands for a rotating set of volunteer servers near the player; four numbered
// names of the global pool first, then three continental ones.
constexpr const char* kDefaultHosts[TimeServers::kMaxServers] = {
    "0.pool.ntp.org",    "1.pool.ntp.org",      "2.pool.ntp.org",
    "3.pool.ntp.org",    "europe.pool.ntp.org", "north-america.pool.ntp.org",
    "asia.pool.ntp.org",
};

// The whole text must be digits: from_chars stops at the first other character, so "123x" leaves
// ptr short of end and fails. PORT is written only on success.
bool ParsePort(std::string_view text, uint16_t& port) {
  unsigned value = 0;
  const char* end = text.data() + text.size();
  const auto [ptr, ec] = std::from_chars(text.data(), end, value);
  if (ec != std::errc() || ptr != end || text.empty() || value < 1 || value > 65535) return false;
  port = static_cast<uint16_t>(value);
  return true;
}

// Colon and percent are allowed for IPv6 literals and their zone suffixes, such as "fe80::1%eth0".
// An empty host fails.
bool ValidHostCharacters(std::string_view host) {
  for (char c : host) {
    const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
                    c == '-' || c == '_' || c == ':' || c == '%';
    if (!ok) return false;
  }
  return !host.empty();
}

}  // namespace

std::string TimeServer::ToString() const {
  const bool ipv6 = host.find(':') != std::string::npos;
  if (port == TimeServers::kDefaultPort) return host;
  // Brackets keep the port apart from an IPv6 address: "::1" with port 4123 becomes "[::1]:4123",
  // which Parse reads back to the same pair.
  return (ipv6 ? "[" + host + "]" : host) + ":" + std::to_string(port);
}

std::vector<TimeServer> TimeServers::Defaults() {
  std::vector<TimeServer> servers;
  for (const char* host : kDefaultHosts) servers.push_back({host, kDefaultPort});
  return servers;
}

std::optional<TimeServer> TimeServers::Parse(std::string_view text) {
  TimeServer server;
  if (!text.empty() && text.front() == '[') {
    const size_t close = text.find(']');
    if (close == std::string_view::npos) return std::nullopt;
    server.host = std::string(text.substr(1, close - 1));
    const std::string_view rest = text.substr(close + 1);
    if (!rest.empty() && (rest.front() != ':' || !ParsePort(rest.substr(1), server.port))) return std::nullopt;
    if (server.host.find(':') == std::string::npos) return std::nullopt;  // brackets are for IPv6 only
  } else {
    const size_t colon = text.find(':');
    // Two colons or more mean an address, so "::1" is all host, while "host:4123" has one colon
    // and is split.
    if (colon != std::string_view::npos && text.find(':', colon + 1) != std::string_view::npos) {
      server.host = std::string(text);  // a bare IPv6 literal: no port
    } else {
      // Without a colon the count is npos, which takes the whole text, and the port keeps its
      // default of 123.
      server.host = std::string(text.substr(0, colon));
      if (colon != std::string_view::npos && !ParsePort(text.substr(colon + 1), server.port)) return std::nullopt;
    }
  }
  if (!ValidHostCharacters(server.host)) return std::nullopt;
  return server;
}

std::vector<TimeServer> TimeServers::Load(const std::string& path) {
  std::error_code missing;
  // A failed lookup counts as a missing file too, and gives the defaults without a warning.
  if (!std::filesystem::exists(path, missing)) return Defaults();
  std::ifstream in(path);
  // The false argument turns off exceptions; bad JSON comes back as a discarded value, tested
  // next.
  const nlohmann::json document = nlohmann::json::parse(in, nullptr, false);
  if (document.is_discarded() || !document.is_object() || !document.contains("servers") ||
      !document["servers"].is_array()) {
    Log::Warning("%s: not {\"servers\": [\"HOST[:PORT]\", ...]}; using the default time servers", path.c_str());
    return Defaults();
  }
  std::vector<TimeServer> servers;
  for (const nlohmann::json& entry : document["servers"]) {
    const std::optional<TimeServer> server =
        entry.is_string() ? Parse(entry.get<std::string>()) : std::optional<TimeServer>{};
    if (!server) {
      // Rejected entries take no place in the list, so seven good servers still fit after a bad
      // one.
      Log::Warning("%s: bad time server %s (want \"HOST\" or \"HOST:PORT\"); left out", path.c_str(),
                   entry.dump().c_str());
    } else if (static_cast<int>(servers.size()) == kMaxServers) {
      Log::Warning("%s: more than %d time servers; %s and later ones left out", path.c_str(), kMaxServers,
                   server->ToString().c_str());
      // The eighth good entry ends the reading, so entries after it are not checked or named.
      break;
    } else {
      servers.push_back(*server);
    }
  }
  if (servers.empty()) {
    Log::Warning("%s: no usable time server; using the default ones", path.c_str());
    return Defaults();
  }
  return servers;
}

}  // namespace td
