/*
 * Records a run as a stream of tagged binary entries and plays such a stream back. Record writes
 * the header and start data, the Record calls append entries as things happen, and Finish adds
 * round hashes, a frame count and a checksum. Play parses and checks the whole stream before it
 * returns a tape, sorting entries into one list per kind. PlayFrame then selects the frame whose
 * events are served, while loads, clock, zone and time replies are handed out through forward
 * cursors of their own.
 */
#include "platform/system/RunTape.h"

#include <cstring>
#include <fstream>

#include "platform/system/Log.h"

namespace td {
namespace {

// Entries, one byte of kind and their fields, little-endian as the machines the game runs on.
enum class Entry : uint8_t {
  frame = 1,      // f32 seconds
  event = 2,      // u8 kind, i64 code, f32 x, f32 y
  load = 3,       // u64 pump, u64 job
  clock = 4,      // f64 UTC seconds
  zone = 5,       // i64 offset seconds
  timeReply = 6,  // i32 steps, u8 finished, u8 replied, 48 bytes, string warning
  roundHash = 7,  // u64
  end = 8,        // u64 frames, then the u64 checksum of every byte before it
};

constexpr size_t kWriteBuffer = 64 * 1024;
// Reading limits: a damaged length or count is refused before it can drive a huge allocation or a
// long loop.
constexpr uint32_t kMaxString = 1u << 20;
constexpr uint32_t kMaxCount = 1u << 16;

constexpr uint64_t kFnvOffset = 14695981039346656037ull;
constexpr uint64_t kFnvPrime = 1099511628211ull;

// FNV-1a that takes the hash so far, so hashing a stream piece by piece gives the same result as
// hashing it in one go. Recording relies on the first way and Play on the second.
uint64_t Fnv(uint64_t hash, const void* data, size_t size) {
  const auto* bytes = static_cast<const uint8_t*>(data);
  for (size_t i = 0; i < size; ++i) {
    hash ^= bytes[i];
    hash *= kFnvPrime;
  }
  return hash;
}

/// Reads fields off the file's bytes; every read says whether there was room for it.
struct Reader {
  std::span<const uint8_t> bytes;
  size_t at = 0;

  bool Raw(void* out, size_t size) {
    // Written as a subtraction because at never passes the end, whereas at + size could wrap. A
    // failed read leaves both the output and the position unchanged.
    if (bytes.size() - at < size) return false;
    std::memcpy(out, bytes.data() + at, size);
    at += size;
    return true;
  }
  template <class T>
  bool Value(T& out) {
    return Raw(&out, sizeof out);
  }
  bool String(std::string& out, uint32_t limit = kMaxString) {
    uint32_t size = 0;
    // The length comes from the file, so it is compared with the bytes left before anything is
    // copied. On failure the position already stands past the length; callers give up then.
    if (!Value(size) || size > limit || bytes.size() - at < size) return false;
    out.assign(reinterpret_cast<const char*>(bytes.data() + at), size);
    at += size;
    return true;
  }
  bool Bytes(std::vector<uint8_t>& out) {
    uint32_t size = 0;
    if (!Value(size) || bytes.size() - at < size) return false;
    out.assign(bytes.data() + at, bytes.data() + at + size);
    at += size;
    return true;
  }
};

// Checks a raw byte from the file before Play keeps it as an event kind. A new TapeEventKind must
// be added here too, or tapes that contain it are refused as damaged.
bool KnownEventKind(uint8_t kind) {
  switch (static_cast<TapeEventKind>(kind)) {
    case TapeEventKind::touchDown:
    case TapeEventKind::touchMove:
    case TapeEventKind::touchUp:
    case TapeEventKind::touchCancel:
    case TapeEventKind::keyDown:
    case TapeEventKind::keyUp:
    case TapeEventKind::windowResize:
    case TapeEventKind::windowFocusGained:
    case TapeEventKind::windowFocusLost:
    case TapeEventKind::padAxis: return true;
  }
  return false;
}

}  // namespace

std::optional<std::string> RunTape::Start::Setting(const std::string& key) const {
  for (const auto& [name, value] : settings) {
    if (name == key) return value;
  }
  return std::nullopt;
}

// A tape dropped before Finish is closed without its end entry, so Play will refuse the file as
// truncated. The body runs before members are destroyed, so buffer_ is still there when fclose
// flushes it.
RunTape::~RunTape() {
  if (file_ != nullptr) std::fclose(file_);
}

// ---- Recording ----------------------------------------------------------------------------

std::unique_ptr<RunTape> RunTape::Record(const std::string& path, const Start& start, std::string& error) {
  std::unique_ptr<RunTape> tape(new RunTape(Mode::recording));
  tape->file_ = std::fopen(path.c_str(), "wb");
  if (tape->file_ == nullptr) {
    error = "cannot write '" + path + "': " + std::strerror(errno);
    return nullptr;
  }
  // The stream's own buffer, made now: the frames' records only copy into it.
  tape->buffer_ = std::make_unique<char[]>(kWriteBuffer);
  // setvbuf has to come before any other operation on the stream, and the buffer must live until
  // the stream is closed.
  std::setvbuf(tape->file_, tape->buffer_.get(), _IOFBF, kWriteBuffer);
  tape->path_ = path;
  tape->start_ = start;
  // Seeded before the first Write, because the checksum covers the magic and header as well.
  tape->checksum_ = kFnvOffset;
  tape->Write(kMagic, sizeof kMagic);
  tape->WriteValue(kVersion);
  tape->WriteValue(start.contentHash);
  tape->WriteValue(static_cast<uint32_t>(start.settings.size()));
  for (const auto& [key, value] : start.settings) {
    tape->WriteString(key);
    tape->WriteString(value);
  }
  tape->WriteValue(static_cast<uint32_t>(start.files.size()));
  for (const StartFile& file : start.files) {
    tape->WriteString(file.name);
    tape->WriteBytes(file.bytes);
  }
  // Catches failures seen so far; since output is buffered, a full disk may show up only in a
  // later write or when Finish closes the file.
  if (tape->writeFailed_) {
    error = "cannot write '" + path + "'";
    return nullptr;
  }
  return tape;
}

void RunTape::Write(const void* data, size_t size) {
  if (file_ == nullptr) return;
  // Every byte passes through here, which keeps the running checksum in step with the file. A
  // failed write sets a flag that stays set, so recording goes on and Finish reports the failure.
  checksum_ = Fnv(checksum_, data, size);
  if (std::fwrite(data, 1, size, file_) != size) writeFailed_ = true;
}

// Stored as a 32-bit length and then the characters without a terminator: "en" takes six bytes, 2
// 0 0 0 and the two letters.
void RunTape::WriteString(const std::string& text) {
  WriteValue(static_cast<uint32_t>(text.size()));
  Write(text.data(), text.size());
}

void RunTape::WriteBytes(std::span<const uint8_t> bytes) {
  WriteValue(static_cast<uint32_t>(bytes.size()));
  Write(bytes.data(), bytes.size());
}

void RunTape::RecordFrame(float seconds) {
  // The entry opens a new frame: events recorded after it belong to this frame until the next such
  // entry. An event written before the first frame would make Play refuse the tape.
  ++frame_;
  WriteValue(Entry::frame);
  WriteValue(seconds);
}

void RunTape::RecordEvent(const TapeEvent& event) {
  if (!recording()) return;
  WriteValue(Entry::event);
  WriteValue(event.kind);
  WriteValue(event.code);
  WriteValue(event.x);
  WriteValue(event.y);
}

void RunTape::RecordLoad(uint64_t pump, uint64_t job) {
  if (!recording()) return;
  WriteValue(Entry::load);
  WriteValue(pump);
  WriteValue(job);
}

void RunTape::RecordClock(double utcSeconds) {
  if (!recording()) return;
  WriteValue(Entry::clock);
  WriteValue(utcSeconds);
}

void RunTape::RecordZone(int64_t offsetSeconds) {
  if (!recording()) return;
  WriteValue(Entry::zone);
  WriteValue(offsetSeconds);
}

// The field order and widths must match the timeReply case in Play, as entries carry no length of
// their own; a change on one side needs the other and a new kVersion.
void RunTape::RecordTimeReply(const TapeTimeReply& reply) {
  if (!recording()) return;
  WriteValue(Entry::timeReply);
  WriteValue(reply.steps);
  WriteValue(static_cast<uint8_t>(reply.finished));
  WriteValue(static_cast<uint8_t>(reply.replied));
  Write(reply.reply, sizeof reply.reply);
  WriteString(reply.warning);
}

bool RunTape::Finish(std::span<const uint64_t> roundHashes) {
  if (!recording() || file_ == nullptr) return !writeFailed_;
  for (uint64_t hash : roundHashes) {
    WriteValue(Entry::roundHash);
    WriteValue(hash);
  }
  WriteValue(Entry::end);
  // frame_ is the index of the latest frame, so the count is one higher: index 99 means 100
  // frames. Play compares it with the frames it has read.
  WriteValue(static_cast<uint64_t>(frame_ + 1));
  // Copied first, since writing the value changes checksum_ itself. It therefore covers everything
  // up to and including the frame count.
  const uint64_t checksum = checksum_;
  WriteValue(checksum);
  // fclose flushes what is still buffered, so its result counts as a write result too. Clearing
  // file_ afterwards keeps the destructor from closing it twice.
  const bool closed = std::fclose(file_) == 0;
  file_ = nullptr;
  if (writeFailed_ || !closed) {
    Log::Warning("record: writing '%s' failed; the record is incomplete", path_.c_str());
    return false;
  }
  Log::Info("record: %lld frames written to %s", static_cast<long long>(frame_ + 1), path_.c_str());
  return true;
}

// ---- Playing ------------------------------------------------------------------------------

std::unique_ptr<RunTape> RunTape::Play(const std::string& path, std::string& error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = "cannot read '" + path + "'";
    return nullptr;
  }
  std::vector<uint8_t> bytes;
  char chunk[1 << 16];
  // The last chunk is usually short: read then reports failure, but gcount still holds the tail. A
  // file of 100000 bytes arrives as 65536 and then 34464, and the next pass gets 0 and stops.
  while (in.read(chunk, sizeof chunk) || in.gcount() > 0) {
    if (bytes.size() + static_cast<size_t>(in.gcount()) > kMaxFileBytes) {
      error = "'" + path + "' is larger than any record";
      return nullptr;
    }
    bytes.insert(bytes.end(), chunk, chunk + in.gcount());
  }
  return Play(bytes, path, error);
}

std::unique_ptr<RunTape> RunTape::Play(std::span<const uint8_t> bytes, const std::string& where, std::string& error) {
  // Returns a bare nullptr, which converts to the empty unique_ptr that Play returns, so one
  // statement sets the error and leaves. The half-filled tape is freed on the way out.
  auto fail = [&](const std::string& why) {
    error = "'" + where + "' " + why;
    return nullptr;
  };
  Reader read{bytes};
  char magic[sizeof kMagic];
  if (!read.Raw(magic, sizeof magic) || std::memcmp(magic, kMagic, sizeof magic) != 0) {
    return fail("is not a replay file");
  }
  uint32_t version = 0;
  if (!read.Value(version)) return fail("is truncated (it ends inside its header)");
  // Needs an exact match, checked before any further field, because the layout of the rest depends
  // on the version.
  if (version != kVersion) {
    return fail("is a replay of format version " + std::to_string(version) + "; this game plays version " +
                std::to_string(kVersion));
  }
  std::unique_ptr<RunTape> tape(new RunTape(Mode::playing));
  Start& start = tape->start_;
  uint32_t count = 0;
  if (!read.Value(start.contentHash) || !read.Value(count) || count > kMaxCount) {
    return fail("is truncated or damaged (its header)");
  }
  for (uint32_t i = 0; i < count; ++i) {
    std::pair<std::string, std::string> setting;
    if (!read.String(setting.first) || !read.String(setting.second))
      return fail("is truncated or damaged (its settings)");
    start.settings.push_back(std::move(setting));
  }
  if (!read.Value(count) || count > kMaxCount) return fail("is truncated or damaged (its start files)");
  for (uint32_t i = 0; i < count; ++i) {
    StartFile file;
    if (!read.String(file.name) || !read.Bytes(file.bytes)) return fail("is truncated or damaged (its start files)");
    start.files.push_back(std::move(file));
  }

  bool ended = false;
  while (!ended) {
    // Kept so that an error names the offset where the entry starts, not where reading stopped.
    const size_t recordAt = read.at;
    Entry kind{};
    // Running out of bytes between entries means the end entry was never written, which gets its
    // own message.
    if (!read.Value(kind)) return fail("is truncated (it has no end; the recorded run may have crashed)");
    auto damaged = [&](const char* what) {
      return fail(std::string("is truncated or damaged (") + what + " at byte " + std::to_string(recordAt) + ")");
    };
    switch (kind) {
      case Entry::frame: {
        float seconds = 0.0f;
        // The negated range test also refuses NaN, which fails every comparison.
        if (!read.Value(seconds) || !(seconds >= 0.0f && seconds < 3600.0f)) return damaged("a frame");
        tape->steps_.push_back(seconds);
        FrameEvents events;
        // A frame stores where its events begin in the shared lists plus a count. If five touches
        // came before and two follow, it holds firstTouch 5 and touchCount 2. This works because a
        // frame's events are appended before the next frame starts.
        events.firstTouch = static_cast<uint32_t>(tape->touches_.size());
        events.firstShell = static_cast<uint32_t>(tape->shell_.size());
        tape->frameEvents_.push_back(events);
        break;
      }
      case Entry::event: {
        TapeEvent event;
        uint8_t eventKind = 0;
        if (!read.Value(eventKind) || !read.Value(event.code) || !read.Value(event.x) || !read.Value(event.y) ||
            !KnownEventKind(eventKind) || tape->frameEvents_.empty()) {
          return damaged("an input event");
        }
        event.kind = static_cast<TapeEventKind>(eventKind);
        FrameEvents& frame = tape->frameEvents_.back();
        if (IsTouchEvent(event.kind)) {
          tape->touches_.push_back(event);
          ++frame.touchCount;
        } else {
          tape->shell_.push_back(event);
          ++frame.shellCount;
        }
        break;
      }
      case Entry::load: {
        uint64_t pump = 0, job = 0;
        if (!read.Value(pump) || !read.Value(job)) return damaged("a load");
        // Neighbouring loads of one pump share a group. The pairs (3, 7), (3, 9), (5, 2) become
        // pump 3 with first 0 and count 2, and pump 5 with first 2 and count 1. Pump numbers may
        // not fall, since LoadsOfPump searches forward only.
        if (tape->pumps_.empty() || tape->pumps_.back().pump != pump) {
          if (!tape->pumps_.empty() && tape->pumps_.back().pump > pump) return damaged("a load out of order");
          tape->pumps_.push_back(PumpLoads{pump, static_cast<uint32_t>(tape->loads_.size()), 0});
        }
        tape->loads_.push_back(job);
        ++tape->pumps_.back().count;
        break;
      }
      case Entry::clock: {
        double value = 0.0;
        if (!read.Value(value)) return damaged("a clock reading");
        tape->clocks_.push_back(value);
        break;
      }
      case Entry::zone: {
        int64_t value = 0;
        if (!read.Value(value)) return damaged("a time zone reading");
        tape->zones_.push_back(value);
        break;
      }
      case Entry::timeReply: {
        TapeTimeReply reply;
        uint8_t finished = 0, replied = 0;
        if (!read.Value(reply.steps) || !read.Value(finished) || !read.Value(replied) ||
            !read.Raw(reply.reply, sizeof reply.reply) || !read.String(reply.warning, 4096) || reply.steps < 0 ||
            finished > 1 || replied > 1) {
          return damaged("a network time reply");
        }
        reply.finished = finished != 0;
        reply.replied = replied != 0;
        tape->replies_.push_back(std::move(reply));
        break;
      }
      case Entry::roundHash: {
        uint64_t hash = 0;
        if (!read.Value(hash)) return damaged("a round hash");
        tape->roundHashes_.push_back(hash);
        break;
      }
      case Entry::end: {
        uint64_t frames = 0;
        if (!read.Value(frames)) return damaged("the end");
        // Taken before the checksum is read, while read.at still stands just behind the frame
        // count, the same range that Finish hashed.
        const uint64_t expected = Fnv(kFnvOffset, bytes.data(), read.at);
        uint64_t checksum = 0;
        if (!read.Value(checksum)) return fail("is truncated (it ends inside its checksum)");
        if (checksum != expected) return fail("is damaged (its checksum does not match its contents)");
        // The end entry must be the last thing in the data; trailing bytes are refused even when
        // the checksum matches.
        if (read.at != bytes.size()) return fail("is damaged (it goes on past its end)");
        if (frames != tape->steps_.size()) return damaged("the frame count");
        ended = true;
        break;
      }
      // An unknown entry cannot be skipped, because its size is not stored.
      default: return damaged("an unknown record");
    }
  }
  return tape;
}

bool RunTape::PlayFrame(int64_t index) {
  // An index outside the tape returns false and leaves the selected frame as it was, so a caller
  // can take false as the end of the run.
  if (index < 0 || index >= static_cast<int64_t>(steps_.size())) return false;
  frame_ = index;
  return true;
}

// Returns a view into the tape's own list, in recorded order, so it must not outlive the tape. It
// is empty while recording and before PlayFrame has selected a frame.
std::span<const TapeEvent> RunTape::TouchEventsOfFrame() const {
  if (!playing() || frame_ < 0 || frame_ >= static_cast<int64_t>(frameEvents_.size())) return {};
  const FrameEvents& events = frameEvents_[static_cast<size_t>(frame_)];
  return std::span<const TapeEvent>(touches_).subspan(events.firstTouch, events.touchCount);
}

std::span<const TapeEvent> RunTape::ShellEventsOfFrame() const {
  if (!playing() || frame_ < 0 || frame_ >= static_cast<int64_t>(frameEvents_.size())) return {};
  const FrameEvents& events = frameEvents_[static_cast<size_t>(frame_)];
  return std::span<const TapeEvent>(shell_).subspan(events.firstShell, events.shellCount);
}

// The cursor moves forward and never back, so ask for pumps in rising order: after pump 5, pump 3
// gives nothing. Asking for the same pump again returns the same loads, as the cursor rests on it.
std::span<const uint64_t> RunTape::LoadsOfPump(uint64_t pump) {
  while (pumpNext_ < pumps_.size() && pumps_[pumpNext_].pump < pump) ++pumpNext_;
  if (pumpNext_ >= pumps_.size() || pumps_[pumpNext_].pump != pump) return {};
  const PumpLoads& loads = pumps_[pumpNext_];
  return std::span<const uint64_t>(loads_).subspan(loads.first, loads.count);
}

// Hands out one recorded reading per call, so playback must ask as often as the recorded run did.
// A call beyond the last reading is counted in overruns_ and returns nullopt.
std::optional<double> RunTape::NextClock() {
  if (clockNext_ >= clocks_.size()) {
    ++overruns_;
    return std::nullopt;
  }
  return clocks_[clockNext_++];
}

// Has a cursor separate from the clock's, so the order between clock and zone calls does not
// matter, just the order within each.
std::optional<int64_t> RunTape::NextZone() {
  if (zoneNext_ >= zones_.size()) {
    ++overruns_;
    return std::nullopt;
  }
  return zones_[zoneNext_++];
}

const TapeTimeReply* RunTape::NextTimeReply() {
  // No overrun: the recorded run may well have ended with a request still waiting.
  if (replyNext_ >= replies_.size()) return nullptr;
  return &replies_[replyNext_++];
}

}  // namespace td
