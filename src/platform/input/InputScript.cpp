/*
 * Turns the text of an input script into touches and keys sorted by frame, and schedules them on
 * the touch and key inputs. ScheduleInputScriptFile runs the whole path: LoadInputScriptFile reads
 * the file up to a size limit, ParseInputScriptLines checks it, and the two Schedule functions
 * pass the events on. Parsing takes two passes, first each line by itself, then the sorted events
 * for down and up in turn, so the second pass judges the order of play and not the order of
 * writing. ParseInputScript and LoadInputScript give the touches alone.
 */
#include "platform/input/InputScript.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <fstream>
#include <sstream>

#include "platform/input/TouchInput.h"
#include "platform/system/Log.h"

namespace td {
namespace {

// Carriage returns count as blanks here, so files with Windows line ends parse the same. The
// result is a view into TEXT and lives no longer than it.
std::string_view Trim(std::string_view text) {
  const size_t first = text.find_first_not_of(" \t\r");
  if (first == std::string_view::npos) return {};
  const size_t last = text.find_last_not_of(" \t\r");
  return text.substr(first, last - first + 1);
}

/// Splits on spaces and tabs into at most FIELDS.size() fields; returns how many there were.
size_t Split(std::string_view text, std::string_view* fields, size_t capacity) {
  size_t count = 0;
  size_t at = 0;
  while (at < text.size()) {
    while (at < text.size() && (text[at] == ' ' || text[at] == '\t')) ++at;
    if (at >= text.size()) break;
    size_t end = at;
    while (end < text.size() && text[end] != ' ' && text[end] != '\t') ++end;
    // Fields beyond the capacity are counted but not stored, so a line with a fifth field is seen
    // as having five and refused instead of being cut to four.
    if (count < capacity) fields[count] = text.substr(at, end - at);
    ++count;
    at = end;
  }
  return count;
}

// The whole text must be the number: "12x" stops at the x and fails, as do an empty field, a
// leading plus sign and a value too large for T.
template <class T>
bool Number(std::string_view text, T& out) {
  const char* end = text.data() + text.size();
  auto [ptr, ec] = std::from_chars(text.data(), end, out);
  return ec == std::errc() && ptr == end && !text.empty();
}

}  // namespace

InputScript ParseInputScriptLines(std::string_view text, const std::string& where) {
  std::vector<ScriptedTouch> parsed;
  std::vector<ScriptedKey> keys;
  int lineNumber = 0;
  size_t at = 0;
  // The <= lets the text after the last newline count as a line, even when empty. There, find
  // returns npos, END becomes text.size() and AT moves one past it, which ends the loop.
  while (at <= text.size()) {
    const size_t end = std::min(text.find('\n', at), text.size());
    const std::string_view line = Trim(text.substr(at, end - at));
    at = end + 1;
    ++lineNumber;
    if (line.empty() || line.front() == '#') continue;
    std::string_view fields[4];
    const size_t count = Split(line, fields, 4);
    auto bad = [&](const char* why) {
      Log::Warning("%s:%d: %s in '%.*s' (want FRAME down|move|up X Y or FRAME key down|up NAME); line skipped",
                   where.c_str(), lineNumber, why, static_cast<int>(line.size()), line.data());
    };
    // Key lines are told apart by their second field before the touch checks, since their last two
    // fields are words and not numbers.
    if (count >= 2 && fields[1] == "key") {
      ScriptedKey key;
      key.line = lineNumber;
      std::optional<Key> named;
      if (count != 4) {
        bad("wrong number of fields");
      } else if (!Number(fields[0], key.frame) || key.frame < 0) {
        bad("bad frame");
      } else if (fields[2] != "down" && fields[2] != "up") {
        bad("unknown key action");
      } else if (!(named = KeyByName(fields[3]))) {
        bad("unknown key");
      } else {
        key.key = *named;
        key.down = fields[2] == "down";
        keys.push_back(key);
      }
      continue;
    }
    if (count != 4) {
      bad("wrong number of fields");
      continue;
    }
    ScriptedTouch touch;
    touch.line = lineNumber;
    if (!Number(fields[0], touch.frame) || touch.frame < 0) {
      bad("bad frame");
      continue;
    }
    if (fields[1] == "down") {
      touch.kind = TouchEventKind::down;
    } else if (fields[1] == "move") {
      touch.kind = TouchEventKind::move;
    } else if (fields[1] == "up") {
      touch.kind = TouchEventKind::up;
    } else {
      bad("unknown action");
      continue;
    }
    // from_chars accepts "inf" and "nan" as floats, so parsing alone does not make a position
    // usable.
    if (!Number(fields[2], touch.position.x) || !Number(fields[3], touch.position.y) ||
        !std::isfinite(touch.position.x) || !std::isfinite(touch.position.y)) {
      bad("bad position");
      continue;
    }
    parsed.push_back(touch);
  }
  // Stability matters for a tap within one frame: "5 down" followed by "5 up" must stay in that
  // order or both would be judged wrongly below.
  std::stable_sort(parsed.begin(), parsed.end(),
                   [](const ScriptedTouch& a, const ScriptedTouch& b) { return a.frame < b.frame; });
  // One scripted finger: its actions must alternate down ... up.
  std::vector<ScriptedTouch> result;
  result.reserve(parsed.size());
  bool down = false;
  for (const ScriptedTouch& touch : parsed) {
    const bool isDown = touch.kind == TouchEventKind::down;
    // One comparison covers both errors: a down while down (true, true), and a move or up while up
    // (false, false). A skipped line leaves the state alone, so later lines are judged as if it
    // were absent.
    if (isDown == down) {
      Log::Warning("%s:%d: '%s' while the finger is %s; line skipped", where.c_str(), touch.line,
                   isDown ? "down" : (touch.kind == TouchEventKind::up ? "up" : "move"), down ? "down" : "up");
      continue;
    }
    // A move passes only while the finger is down and must not end the touch, so it leaves the
    // state as it is.
    if (touch.kind != TouchEventKind::move) down = isDown;
    result.push_back(touch);
  }
  std::stable_sort(keys.begin(), keys.end(),
                   [](const ScriptedKey& a, const ScriptedKey& b) { return a.frame < b.frame; });
  // Each key's actions must alternate down ... up, as a finger's do.
  std::array<bool, kKeyCount> held{};
  std::vector<ScriptedKey> keyResult;
  keyResult.reserve(keys.size());
  for (const ScriptedKey& key : keys) {
    // A reference, so the assignment below updates the table. The index is in range because the
    // key came from KeyByName.
    bool& isHeld = held[static_cast<size_t>(key.key)];
    if (key.down == isHeld) {
      Log::Warning("%s:%d: key %s '%s' while it is %s; line skipped", where.c_str(), key.line,
                   std::string(KeyName(key.key)).c_str(), key.down ? "down" : "up", isHeld ? "down" : "up");
      continue;
    }
    isHeld = key.down;
    keyResult.push_back(key);
  }
  return InputScript{std::move(result), std::move(keyResult)};
}

std::vector<ScriptedTouch> ParseInputScript(std::string_view text, const std::string& where) {
  return ParseInputScriptLines(text, where).touches;
}

std::optional<InputScript> LoadInputScriptFile(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  if (!file) {
    Log::Warning("cannot read input script '%s'", path.c_str());
    return std::nullopt;
  }
  // Read in pieces up to the limit: the file may be endless (a device, a pipe) or huge.
  std::string text;
  char chunk[4096];
  // The last read usually comes up short and sets the fail state, yet gcount still tells how many
  // bytes arrived. The read after that gets none and ends the loop.
  while (file.read(chunk, sizeof chunk) || file.gcount() > 0) {
    // Tested before appending, so the text never grows past the limit; a file of exactly the limit
    // is accepted.
    if (text.size() + static_cast<size_t>(file.gcount()) > kMaxInputScriptBytes) {
      Log::Warning("input script '%s' is larger than %zu bytes; not read", path.c_str(), kMaxInputScriptBytes);
      return std::nullopt;
    }
    text.append(chunk, static_cast<size_t>(file.gcount()));
  }
  return ParseInputScriptLines(text, path);
}

std::optional<std::vector<ScriptedTouch>> LoadInputScript(const std::string& path) {
  std::optional<InputScript> script = LoadInputScriptFile(path);
  if (!script) return std::nullopt;
  return std::move(script->touches);
}

// The offset moves the script's frame 0: with an offset of 120, a touch written for frame 30 is
// scheduled for 150.
void ScheduleInputScript(TouchInput& input, const std::vector<ScriptedTouch>& script, int64_t frameOffset) {
  for (const ScriptedTouch& touch : script) {
    input.Schedule(touch.frame + frameOffset, TouchEvent{touch.kind, kScriptTouchSource, touch.position});
  }
}

void ScheduleKeyScript(KeyInput& input, const std::vector<ScriptedKey>& script, int64_t frameOffset) {
  for (const ScriptedKey& key : script) {
    input.Schedule(key.frame + frameOffset, KeyEvent{key.down ? KeyEvent::Kind::down : KeyEvent::Kind::up, key.key});
  }
}

bool ScheduleInputScriptFile(const std::string& path, TouchInput* touches, KeyInput* keys, const char* who) {
  std::optional<InputScript> script = LoadInputScriptFile(path);
  if (!script) {
    // The load has already warned with the cause; this adds what it means for the run.
    Log::Warning("--input: nothing scripted from '%s'; %s plays without it", path.c_str(), who);
    return false;
  }
  if (touches != nullptr) ScheduleInputScript(*touches, script->touches);
  if (keys != nullptr) ScheduleKeyScript(*keys, script->keys);
  // The counts are of the events that survived parsing, including a kind whose target is null.
  Log::Info("%s: %zu scripted touches and %zu keys from '%s'", who, script->touches.size(), script->keys.size(),
            path.c_str());
  return true;
}

}  // namespace td
