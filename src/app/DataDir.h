// Where the save, the preferences and the log live, and where the content tree is.
#pragma once

#include <optional>
#include <string>

namespace td {

/// OVERRIDE if given, else $XDG_DATA_HOME/tumbledown, else ~/.local/share/tumbledown.
std::string DefaultDataDir(const std::string& override);

/// Creates DIR (and its parents) if missing and checks it can be written.
/// Returns an error text when it cannot be used.
std::optional<std::string> PrepareDataDir(const std::string& dir);

/// Takes DIR for this process: one game a data directory, or two would overwrite each other's
/// progress. The lock (flock on DIR/tumbledown.lock) is held until the process ends, however it
/// ends: the kernel releases it after a crash. Returns an error text when another process holds
/// it or it cannot be taken.
std::optional<std::string> LockDataDir(const std::string& dir);

/// OVERRIDE if given, else the "content" folder next to the executable, else (an installed game)
/// PREFIX/share/tumbledown/content for an executable in PREFIX/bin.
std::string DefaultContentDir(const std::string& override);

}  // namespace td
