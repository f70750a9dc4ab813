// Input scripts: touches and keys replayed by frame, one a line: `FRAME down|move|up X Y`, with
// X and Y in pixels from the bottom-left, or `FRAME key down|up NAME` with a key's name
// (KeyName: `space`, `enter`, `left`, `pad_start` ...); FRAME is counted from 0 (the first
// frame of the scene). Blank lines and lines starting with '#' are skipped; a bad line is
// warned with its file and line number and skipped, and the rest still plays.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/input/KeyInput.h"
#include "platform/input/Touch.h"

namespace td {

class TouchInput;

struct ScriptedTouch {
  int64_t frame = 0;
  TouchEventKind kind = TouchEventKind::down;
  glm::vec2 position{0.0f};
  int line = 0;  ///< where it came from, for messages
};

struct ScriptedKey {
  int64_t frame = 0;
  Key key = Key::space;
  bool down = true;
  int line = 0;
};

/// A whole script: its touches and its keys, each in frame order.
struct InputScript {
  std::vector<ScriptedTouch> touches;
  std::vector<ScriptedKey> keys;
};

/// Parses TEXT; WHERE (the file's path) names it in warnings. Lines out of frame order are
/// sorted (stably); a down while already down, or a move or up with no finger down, is warned
/// and skipped, and so is a key's down while it is down or up while it is up.
InputScript ParseInputScriptLines(std::string_view text, const std::string& where);
/// The touches of ParseInputScriptLines.
std::vector<ScriptedTouch> ParseInputScript(std::string_view text, const std::string& where);

/// The largest script read: 16 MiB is hours of touches at a line a frame; anything larger (or
/// endless, such as a device) is not a script.
constexpr size_t kMaxInputScriptBytes = 16u << 20;

/// Reads and parses PATH; empty (and a warning naming PATH) when it cannot be read or is
/// larger than kMaxInputScriptBytes.
std::optional<InputScript> LoadInputScriptFile(const std::string& path);
/// The touches of LoadInputScriptFile.
std::optional<std::vector<ScriptedTouch>> LoadInputScript(const std::string& path);

/// Schedules SCRIPT on INPUT as the scripted finger, FRAMEOFFSET frames later than written.
void ScheduleInputScript(TouchInput& input, const std::vector<ScriptedTouch>& script, int64_t frameOffset = 0);
/// Schedules SCRIPT's keys on INPUT, FRAMEOFFSET frames later than written.
void ScheduleKeyScript(KeyInput& input, const std::vector<ScriptedKey>& script, int64_t frameOffset = 0);
/// --input: reads PATH and schedules its touches on TOUCHES and its keys on KEYS (either may be
/// null: that part is not played), saying so in the log as WHO; false, with a warning, when
/// nothing could be read.
bool ScheduleInputScriptFile(const std::string& path, TouchInput* touches, KeyInput* keys, const char* who);

}  // namespace td
