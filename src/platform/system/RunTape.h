// RunTape: what makes a run repeat, as --record writes it and --replay plays it back: what the
// run started from (the settings that shape it, the content's hash, the save and preferences),
// then, frame by frame, the frame's time step, every input event (touches, keys, window
// events), the pump on which each asynchronous load completed, every reading of the device's
// clock and every network time reply the game used. The round-state hashes of the recorded
// run close it, so a replay can tell whether it came out the same.
//
// The file is a header and a stream of small records, closed by an end record and a checksum
// of everything before it. A recording writes its records as they come through a buffer made
// when it opens (recording allocates nothing per frame); a replay reads and checks the whole
// file first and refuses a file that is truncated, altered or of another format version.
// Main thread only.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace td {

/// What happened, in the record's own numbering (stable across versions: values are never
/// reused). Touches carry their source and position; keys (a keyboard's or a controller's
/// buttons, as the key input names them) their key; a stick its axis and position in x; a
/// resize its size.
enum class TapeEventKind : uint8_t {
  touchDown = 1,
  touchMove = 2,
  touchUp = 3,
  touchCancel = 4,
  keyDown = 16,
  keyUp = 17,
  windowResize = 32,
  windowFocusGained = 33,
  windowFocusLost = 34,
  padAxis = 48,
};

/// True for the kinds the touch input takes; the others are the shell's (keys, window).
constexpr bool IsTouchEvent(TapeEventKind kind) {
  return kind >= TapeEventKind::touchDown && kind <= TapeEventKind::touchCancel;
}

/// True for the kinds the key input takes (among the shell's).
constexpr bool IsKeyEvent(TapeEventKind kind) {
  return kind == TapeEventKind::keyDown || kind == TapeEventKind::keyUp || kind == TapeEventKind::padAxis;
}

struct TapeEvent {
  TapeEventKind kind = TapeEventKind::touchDown;
  int64_t code = 0;  ///< touch source, key, stick axis, or 0
  float x = 0.0f;    ///< touch position (pixels from the bottom-left), stick position, or the new width
  float y = 0.0f;    ///< or the new height
};

/// How one network time request ended: after STEPS frames of its waiting routine, with the
/// thread finished or not, and with the 48 bytes of a true reply or the warning of a failure.
struct TapeTimeReply {
  static constexpr size_t kReplySize = 48;
  int32_t steps = 0;
  bool finished = false;
  bool replied = false;
  uint8_t reply[kReplySize] = {};
  std::string warning;
};

class RunTape {
 public:
  static constexpr char kMagic[8] = {'T', 'D', 'R', 'E', 'P', 'L', 'A', 'Y'};
  static constexpr uint32_t kVersion = 2;  ///< 2: keys as the key input names them, sticks
  /// Largest file read back: a day of frames at 60 a second is far below it.
  static constexpr size_t kMaxFileBytes = 1u << 30;

  enum class Mode { recording, playing };

  /// A file the run started from (the save, the preferences), by its name in the data directory.
  struct StartFile {
    std::string name;
    std::vector<uint8_t> bytes;
  };
  /// What the run starts from.
  struct Start {
    uint64_t contentHash = 0;
    /// The settings that shape the run (seed, screen size, scene, scripts), as the shell
    /// names them.
    std::vector<std::pair<std::string, std::string>> settings;
    std::vector<StartFile> files;
    /// The value of setting KEY, or nothing.
    std::optional<std::string> Setting(const std::string& key) const;
  };

  /// Opens PATH for writing and writes START. Null, with ERROR, when it cannot be written.
  static std::unique_ptr<RunTape> Record(const std::string& path, const Start& start, std::string& error);
  /// Reads and checks the whole file at PATH. Null, with ERROR saying what is wrong (missing,
  /// truncated, damaged, not a replay, another version), when it cannot be played.
  static std::unique_ptr<RunTape> Play(const std::string& path, std::string& error);
  /// The same from bytes in memory (WHERE names them in errors).
  static std::unique_ptr<RunTape> Play(std::span<const uint8_t> bytes, const std::string& where, std::string& error);

  ~RunTape();
  RunTape(const RunTape&) = delete;
  RunTape& operator=(const RunTape&) = delete;

  Mode mode() const { return mode_; }
  bool recording() const { return mode_ == Mode::recording; }
  bool playing() const { return mode_ == Mode::playing; }
  const Start& start() const { return start_; }

  // ---- Frames. The shell calls one of these before each frame it runs.
  /// Recording: a frame of SECONDS begins (its events follow).
  void RecordFrame(float seconds);
  /// Playing: frame INDEX (from 0) begins; false past the last recorded frame.
  bool PlayFrame(int64_t index);
  /// The frame begun last (-1 before the first).
  int64_t frame() const { return frame_; }
  /// Frames in the record (playing), or written so far (recording).
  int64_t frameCount() const { return mode_ == Mode::playing ? static_cast<int64_t>(steps_.size()) : frame_ + 1; }
  /// Playing: the time step of frame INDEX.
  float FrameStep(int64_t index) const { return steps_[static_cast<size_t>(index)]; }

  // ---- Input and window events, by frame.
  /// Recording: EVENT happened in the current frame.
  void RecordEvent(const TapeEvent& event);
  /// Playing: the touch events, or the shell's events (keys, window), of the current frame.
  std::span<const TapeEvent> TouchEventsOfFrame() const;
  std::span<const TapeEvent> ShellEventsOfFrame() const;

  // ---- Asynchronous loads: which jobs each pump of the loader delivered, in order.
  void RecordLoad(uint64_t pump, uint64_t job);
  /// Playing: the jobs pump PUMP delivers, in order (empty when none).
  std::span<const uint64_t> LoadsOfPump(uint64_t pump);

  // ---- The device's clock and time zone, in the order they were read.
  void RecordClock(double utcSeconds);
  void RecordZone(int64_t offsetSeconds);
  /// Playing: the next reading; nothing once the record has none left (the replay has left
  /// the recorded run).
  std::optional<double> NextClock();
  std::optional<int64_t> NextZone();

  // ---- Network time replies, in the order the requests ended.
  void RecordTimeReply(const TapeTimeReply& reply);
  /// Playing: the outcome of the next request; null past the last (the recorded run ended
  /// before that request's outcome landed).
  const TapeTimeReply* NextTimeReply();

  // ---- The end.
  /// Recording: writes the round hashes of the run and the end, and closes the file. False
  /// (with a warning naming the file) when the file could not be written.
  bool Finish(std::span<const uint64_t> roundHashes);
  /// Playing: the round-state hashes the recorded run ended with.
  const std::vector<uint64_t>& recordedRoundHashes() const { return roundHashes_; }
  /// Playing: readings or replies the replay asked for beyond those recorded (it diverged).
  int overruns() const { return overruns_; }

 private:
  explicit RunTape(Mode mode) : mode_(mode) {}
  void Write(const void* data, size_t size);
  template <class T>
  void WriteValue(const T& value) {
    Write(&value, sizeof value);
  }
  void WriteString(const std::string& text);
  void WriteBytes(std::span<const uint8_t> bytes);

  Mode mode_;
  Start start_;
  int64_t frame_ = -1;
  int overruns_ = 0;

  // Recording.
  std::FILE* file_ = nullptr;
  std::string path_;
  std::unique_ptr<char[]> buffer_;
  uint64_t checksum_ = 0;
  bool writeFailed_ = false;

  // Playing.
  struct FrameEvents {
    uint32_t firstTouch = 0, touchCount = 0;
    uint32_t firstShell = 0, shellCount = 0;
  };
  struct PumpLoads {
    uint64_t pump = 0;
    uint32_t first = 0, count = 0;
  };
  std::vector<float> steps_;
  std::vector<FrameEvents> frameEvents_;
  std::vector<TapeEvent> touches_;
  std::vector<TapeEvent> shell_;
  std::vector<PumpLoads> pumps_;
  std::vector<uint64_t> loads_;
  size_t pumpNext_ = 0;
  std::vector<double> clocks_;
  size_t clockNext_ = 0;
  std::vector<int64_t> zones_;
  size_t zoneNext_ = 0;
  std::vector<TapeTimeReply> replies_;
  size_t replyNext_ = 0;
  std::vector<uint64_t> roundHashes_;
};

}  // namespace td
