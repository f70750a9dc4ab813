// Input scripts: touches replayed by frame, one a line: `FRAME down|move|up X Y`, with X and
// Y in pixels from the bottom-left and FRAME counted from 0 (the first frame of the scene).
// Blank lines and lines starting with '#' are skipped; a bad line is warned with its file and
// line number and skipped, and the rest still plays.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/input/Touch.h"

namespace td {

class TouchInput;

struct ScriptedTouch {
  int64_t frame = 0;
  TouchEventKind kind = TouchEventKind::down;
  glm::vec2 position{0.0f};
  int line = 0;  ///< where it came from, for messages
};

/// Parses TEXT; WHERE (the file's path) names it in warnings. Lines out of frame order are
/// sorted (stably); a down while already down, or a move or up with no finger down, is warned
/// and skipped.
std::vector<ScriptedTouch> ParseInputScript(std::string_view text, const std::string& where);

/// The largest script read: 16 MiB is hours of touches at a line a frame; anything larger (or
/// endless, such as a device) is not a script.
constexpr size_t kMaxInputScriptBytes = 16u << 20;

/// Reads and parses PATH; empty (and a warning naming PATH) when it cannot be read or is
/// larger than kMaxInputScriptBytes.
std::optional<std::vector<ScriptedTouch>> LoadInputScript(const std::string& path);

/// Schedules SCRIPT on INPUT as the scripted finger, FRAMEOFFSET frames later than written.
void ScheduleInputScript(TouchInput& input, const std::vector<ScriptedTouch>& script, int64_t frameOffset = 0);

}  // namespace td
