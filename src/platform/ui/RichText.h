// RichText: parses a label's text into styled runs. Tags: <sprite=N> (icon N of the label's
// sprite asset), <color=name> or <color=#RGB / #RRGGBB / #RRGGBBAA> ... </color>,
// <size=N> or <size=N%> ... </size>, and line breaks ("\n" or a backslash and n). Tags nest;
// anything that is not a well-formed tag (an unknown name, a bad value, an unmatched
// closing tag, a '<' with no '>') is shown as text. Parsing never fails.
#pragma once

#include <cstdint>
#include <glm/vec4.hpp>
#include <optional>
#include <string_view>
#include <vector>

namespace td {

enum class RichRunKind : uint8_t { text, sprite, newline };

struct RichRun {
  RichRunKind kind = RichRunKind::text;
  uint32_t begin = 0;   ///< text runs: byte offset into the parsed string
  uint32_t length = 0;  ///< text runs: bytes
  int sprite = -1;      ///< sprite runs: the index given in the tag
  bool hasColor = false;
  glm::vec4 color{1.0f};   ///< when hasColor; else the label's colour applies
  float size = 0.0f;       ///< absolute size in canvas units; 0 means the label's own size
  float sizeScale = 1.0f;  ///< from <size=N%>, times the enclosing size
};

class RichText {
 public:
  /// Longest tag nesting kept per tag kind; deeper opening tags still parse, and their
  /// closing tags close them, but they do not change the style.
  static constexpr int kMaxDepth = 16;

  /// Replaces OUT's contents with the runs of TEXT (OUT keeps its capacity).
  static void Parse(std::string_view text, std::vector<RichRun>& out);

  /// A colour by name ("red", "white", ...) or hex ("#ff8800", "#f80", "#ff880080").
  static std::optional<glm::vec4> ParseColor(std::string_view value);

  /// The text with every recognised tag removed and line breaks as '\n' (for tests and logs).
  static void PlainText(std::string_view text, const std::vector<RichRun>& runs, std::string& out);
};

}  // namespace td
