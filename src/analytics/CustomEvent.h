// CustomEvent: one analytics event as a line of JSON, {"event":"NAME","key":value,...},
// built in a fixed buffer so an event made during play allocates nothing. Keys are the
// caller's plain words; text values are escaped. An event that would outgrow the buffer keeps
// the fields that fit, is marked cut, and is still a whole JSON object.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace td {

class CustomEvent {
 public:
  static constexpr size_t kCapacity = 512;

  explicit CustomEvent(std::string_view name);

  CustomEvent& Add(std::string_view key, int64_t value);
  CustomEvent& Add(std::string_view key, int value) { return Add(key, static_cast<int64_t>(value)); }
  /// Six significant digits; a value that is not a finite number is written as null.
  CustomEvent& Add(std::string_view key, double value);
  CustomEvent& Add(std::string_view key, float value) { return Add(key, static_cast<double>(value)); }
  CustomEvent& Add(std::string_view key, bool value);
  CustomEvent& Add(std::string_view key, std::string_view text);
  CustomEvent& Add(std::string_view key, const char* text) { return Add(key, std::string_view(text)); }

  /// The event as one line of JSON (no newline).
  std::string_view text() const;
  /// A field did not fit and was left out.
  bool cut() const { return cut_; }

 private:
  /// Appends RAW; false when it does not fit with the closing brace.
  bool Append(std::string_view raw);
  bool AppendKey(std::string_view key);
  bool AppendEscaped(std::string_view text);
  /// Ends a field begun at START: kept and closed when it fitted, else taken back (cut).
  void Finish(size_t start, bool fitted);

  char buffer_[kCapacity];
  size_t length_ = 0;  ///< the text before the closing brace, which follows it in the buffer
  bool cut_ = false;
};

}  // namespace td
