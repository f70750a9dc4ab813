/*
 * Builds a JSON object in place, field by field, with the closing brace rewritten after each one.
 * The appending helpers write over that brace and report whether the text fitted; Finish then
 * either keeps the new field or rolls the length back to where it began. Between public calls the
 * buffer therefore holds a complete object, whatever was left out.
 */
#include "analytics/CustomEvent.h"

#include <cmath>
#include <cstdio>
#include <cstring>

namespace td {

CustomEvent::CustomEvent(std::string_view name) {
  if (!(Append("{\"event\":\"") && AppendEscaped(name) && Append("\""))) {
    length_ = 0;
    Append("{\"event\":\"\"");  // a name longer than the event: still an object
    cut_ = true;
  }
  buffer_[length_] = '}';
}

bool CustomEvent::Append(std::string_view raw) {
  // The length stops at 511 at most, so the brace has a place at the last index.
  if (length_ + raw.size() + 1 > kCapacity) return false;  // one byte stays for the brace
  std::memcpy(buffer_ + length_, raw.data(), raw.size());
  length_ += raw.size();
  return true;
}

bool CustomEvent::AppendKey(std::string_view key) { return Append(",\"") && AppendEscaped(key) && Append("\":"); }

bool CustomEvent::AppendEscaped(std::string_view text) {
  for (const char c : text) {
    // Where char is signed, the bytes of UTF-8 text are negative and would pass for control
    // characters; as unsigned they are copied unchanged.
    const unsigned char byte = static_cast<unsigned char>(c);
    bool fitted = true;
    if (c == '"' || c == '\\') {
      const char pair[2] = {'\\', c};
      fitted = Append(std::string_view(pair, 2));
    } else if (byte < 0x20) {
      char escaped[8];
      std::snprintf(escaped, sizeof(escaped), "\\u%04x", byte);
      fitted = Append(escaped);
    } else {
      fitted = Append(std::string_view(&c, 1));
    }
    if (!fitted) return false;
  }
  return true;
}

void CustomEvent::Finish(size_t start, bool fitted) {
  if (!fitted) {
    // Drops the whole field, key included. A shorter field added later may still fit, but the
    // event stays marked as cut.
    length_ = start;
    cut_ = true;
  }
  buffer_[length_] = '}';
}

CustomEvent& CustomEvent::Add(std::string_view key, int64_t value) {
  char number[24];
  std::snprintf(number, sizeof(number), "%lld", static_cast<long long>(value));
  const size_t start = length_;
  Finish(start, AppendKey(key) && Append(number));
  return *this;
}

CustomEvent& CustomEvent::Add(std::string_view key, double value) {
  // JSON has no NaN or infinity, so the preset null stands for them. 1234567.0 is written as
  // 1.23457e+06.
  char number[32] = "null";
  if (std::isfinite(value)) std::snprintf(number, sizeof(number), "%.6g", value);
  const size_t start = length_;
  Finish(start, AppendKey(key) && Append(number));
  return *this;
}

CustomEvent& CustomEvent::Add(std::string_view key, bool value) {
  const size_t start = length_;
  Finish(start, AppendKey(key) && Append(value ? "true" : "false"));
  return *this;
}

CustomEvent& CustomEvent::Add(std::string_view key, std::string_view text) {
  const size_t start = length_;
  Finish(start, AppendKey(key) && Append("\"") && AppendEscaped(text) && Append("\""));
  return *this;
}

// The extra one takes in the brace. The view points into this event's buffer, so it must not
// outlive the event.
std::string_view CustomEvent::text() const { return std::string_view(buffer_, length_ + 1); }

}  // namespace td
