// Replay: the shell's side of --record and --replay. A record starts with what shapes the run
// (the seed, the screen, the scene and its scripts, the time servers), the content's hash and
// the save, the preferences and the time-server file as they were; a replay checks the record
// against the content it runs on, puts the recorded save into a data directory of its own (the
// player's save is never touched) and runs with the recorded settings, then compares its
// rounds' state hashes with the recorded ones.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "app/CommandLine.h"
#include "meta/TimeServers.h"
#include "platform/system/RunTape.h"

namespace td {

/// One number for the content a run plays: every file of the content tree and of the screens'
/// content, by relative path, size and bytes. Another build of the same recipes gives the same
/// hash; any changed level, sound or layout gives another.
uint64_t ContentHash(const std::string& contentDir, const std::string& uiContentDir);

/// The start of a record of a run with OPTIONS on a screen of WIDTH x HEIGHT pixels, asking
/// SERVERS for the time, from the files of DATADIR as they are now.
RunTape::Start RecordStart(const Options& options, const std::string& dataDir, uint64_t contentHash, int width,
                           int height, const std::vector<TimeServer>& servers);

/// The time servers a recorded run asked (in a replay they are asked nothing: the replies are
/// on the tape, but their number and order still walk the same way).
std::vector<TimeServer> RecordedTimeServers(const RunTape& tape);

/// Whether the recorded run let the settings judge its frame rate (they then judge the same
/// recorded steps again).
bool RecordedFrameRateCheck(const RunTape& tape);

/// Whether the recorded run paused when its window went to the back (a person's run does, a
/// scripted one plays on): its replay pauses where it did.
bool RecordedFocusPauses(const RunTape& tape);

struct ReplayPlan {
  Options options;             ///< the recorded run's settings, with the replay's own way of running
  std::string dataDir;         ///< where the copy of the recorded save lives
  bool removeDataDir = false;  ///< a temporary directory, removed after the run
};

/// For --replay: checks TAPE against the content of this run (CONTENTHASH), writes its start
/// files into a fresh data directory (the empty or missing one --data-dir names, else a new
/// temporary one) and gives the options the replay runs with: the recorded seed, screen, scene
/// and scripts, and the command line's window or headless choice, --report and --export-clip.
/// Nothing, with ERROR, when the record is of other content or the directory cannot be used.
std::optional<ReplayPlan> PrepareReplay(const RunTape& tape, const Options& commandLine, uint64_t contentHash,
                                        std::string& error);

/// Compares the replay's round-state HASHES with the recorded ones and says how they compare
/// (stdout when equal, a warning naming the first round that differs otherwise). True when equal.
/// A replay cut short (for a clip) is compared over the rounds it played.
bool CheckReplay(const RunTape& tape, std::span<const uint64_t> hashes, bool complete = true);

}  // namespace td
