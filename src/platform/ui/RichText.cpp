/*
 * Scans a label once, left to right, and cuts it into runs that point back into the source by byte
 * offset. Colour and size tags push and pop two independent stacks, and each run is stamped with
 * both tops at the moment it is added. Text is therefore flushed before a tag is applied, or it
 * would take the style that follows it. The offsets mean that the parsed string has to be kept,
 * unchanged, for as long as the runs are used.
 */
#include "platform/ui/RichText.h"

#include <array>
#include <charconv>
#include <string>

namespace td {
namespace {

struct NamedColor {
  std::string_view name;
  uint32_t rgb;
};

constexpr std::array<NamedColor, 12> kNamedColors{{{"white", 0xffffff},
                                                   {"black", 0x000000},
                                                   {"red", 0xff3b30},
                                                   {"green", 0x34c759},
                                                   {"blue", 0x2f7bff},
                                                   {"yellow", 0xffd60a},
                                                   {"orange", 0xff9500},
                                                   {"purple", 0xaf52de},
                                                   {"grey", 0x8e8e93},
                                                   {"gray", 0x8e8e93},
                                                   {"cyan", 0x32d7ff},
                                                   {"gold", 0xffc83d}}};

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Strips one pair of matching quotes, single or double; a lone or mismatched quote stays and makes
// the value fail later.
std::string_view Unquote(std::string_view value) {
  if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front()) {
    return value.substr(1, value.size() - 2);
  }
  return value;
}

bool ParseNumber(std::string_view text, float& out) {
  if (text.empty()) return false;
  const char* first = text.data();
  const char* last = text.data() + text.size();
  auto [end, error] = std::from_chars(first, last, out);
  // The whole text has to be consumed, so "12" passes and "12px" is refused.
  return error == std::errc() && end == last;
}

bool ParseInt(std::string_view text, int& out) {
  if (text.empty()) return false;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), out);
  return error == std::errc() && end == text.data() + text.size();
}

struct Style {
  bool hasColor = false;
  glm::vec4 color{1.0f};
  float size = 0.0f;
  float sizeScale = 1.0f;
};

// Style stacks of fixed depth: an opening tag beyond the depth counts but does not push.
struct Stack {
  // Slot 0 holds the base style that applies outside every tag, hence one more slot than the depth
  // limit.
  std::array<Style, RichText::kMaxDepth + 1> styles{};
  int depth = 0;     ///< styles in use above the base
  int overflow = 0;  ///< opening tags beyond kMaxDepth still waiting for their closing tags
  // Reports true even at the limit, because the tag was well formed and must not be shown as text.
  bool Push(const Style& style) {
    if (depth >= RichText::kMaxDepth) {
      ++overflow;
      return true;
    }
    styles[static_cast<size_t>(++depth)] = style;
    return true;
  }
  bool Pop() {
    // The innermost open tags are the ones that were not pushed, so closing tags use up the
    // overflow before they touch a stored style.
    if (overflow > 0) {
      --overflow;
      return true;
    }
    if (depth == 0) return false;
    --depth;
    return true;
  }
  const Style& top() const { return styles[static_cast<size_t>(depth)]; }
};

}  // namespace

std::optional<glm::vec4> RichText::ParseColor(std::string_view value) {
  value = Unquote(value);
  if (value.empty()) return std::nullopt;
  if (value.front() == '#') {
    const std::string_view hex = value.substr(1);
    int digits[8];
    // The length check also keeps the loop below within the eight entries of digits.
    if (hex.size() != 3 && hex.size() != 4 && hex.size() != 6 && hex.size() != 8) return std::nullopt;
    for (size_t i = 0; i < hex.size(); ++i) {
      digits[i] = HexDigit(hex[i]);
      if (digits[i] < 0) return std::nullopt;
    }
    glm::vec4 color{1.0f};
    if (hex.size() <= 4) {
      // Multiplying by 17 doubles a hex digit: f becomes 255 and 8 becomes 136, so #f80 equals
      // #ff8800. With no fourth digit alpha stays 1.
      for (size_t i = 0; i < hex.size(); ++i) color[static_cast<int>(i)] = static_cast<float>(digits[i] * 17) / 255.0f;
    } else {
      for (size_t i = 0; i < hex.size() / 2; ++i) {
        color[static_cast<int>(i)] = static_cast<float>(digits[2 * i] * 16 + digits[2 * i + 1]) / 255.0f;
      }
    }
    return color;
  }
  for (const NamedColor& named : kNamedColors) {
    // Names match exactly, so "Red" is not found.
    if (named.name == value) {
      return glm::vec4(static_cast<float>((named.rgb >> 16) & 0xff) / 255.0f,
                       static_cast<float>((named.rgb >> 8) & 0xff) / 255.0f,
                       static_cast<float>(named.rgb & 0xff) / 255.0f, 1.0f);
    }
  }
  return std::nullopt;
}

void RichText::Parse(std::string_view text, std::vector<RichRun>& out) {
  out.clear();
  Stack colors;
  Stack sizes;
  auto style = [&](RichRun run) {
    const Style& color = colors.top();
    const Style& size = sizes.top();
    run.hasColor = color.hasColor;
    run.color = color.color;
    run.size = size.size;
    run.sizeScale = size.sizeScale;
    return run;
  };
  auto addText = [&](size_t begin, size_t length) {
    if (length == 0) return;
    RichRun run = style(RichRun{});
    run.begin = static_cast<uint32_t>(begin);
    run.length = static_cast<uint32_t>(length);
    // Joins text that touches the previous run in the same style. This heals the cut made before a
    // refused tag: in "a<b>c" the run "a" is flushed first, then "<b>c" starts at byte 1 and
    // extends it to 5 bytes. An applied tag leaves a gap in the offsets, so text on either side of
    // it stays apart.
    if (!out.empty()) {
      RichRun& last = out.back();
      if (last.kind == RichRunKind::text && last.begin + last.length == run.begin && last.hasColor == run.hasColor &&
          last.color == run.color && last.size == run.size && last.sizeScale == run.sizeScale) {
        last.length += run.length;
        return;
      }
    }
    out.push_back(run);
  };
  auto addNewline = [&]() {
    RichRun run = style(RichRun{});
    run.kind = RichRunKind::newline;
    out.push_back(run);
  };

  // Returns true when TAG (the text between '<' and '>') was a well-formed tag and has been applied.
  auto applyTag = [&](std::string_view tag) -> bool {
    // Closing tags pop only their own kind, so colour and size tags may overlap without being
    // properly nested. A closing tag with nothing open returns false and is shown.
    if (tag == "/color") return colors.Pop();
    if (tag == "/size") return sizes.Pop();
    const size_t equals = tag.find('=');
    if (equals == std::string_view::npos) return false;
    const std::string_view name = tag.substr(0, equals);
    const std::string_view value = Unquote(tag.substr(equals + 1));
    if (name == "color") {
      const std::optional<glm::vec4> color = ParseColor(value);
      if (!color) return false;
      Style next = colors.top();
      next.hasColor = true;
      next.color = *color;
      return colors.Push(next);
    }
    if (name == "size") {
      Style next = sizes.top();
      float number = 0.0f;
      if (!value.empty() && value.back() == '%') {
        if (!ParseNumber(value.substr(0, value.size() - 1), number) || number <= 0.0f) return false;
        // Percentages multiply, so 50% inside 50% gives a scale of 0.25.
        next.sizeScale *= number / 100.0f;
      } else {
        if (!ParseNumber(value, number) || number <= 0.0f) return false;
        next.size = number;
        // An absolute size starts afresh, dropping any percentage around it; a percentage nested
        // inside then scales the new size.
        next.sizeScale = 1.0f;
      }
      return sizes.Push(next);
    }
    if (name == "sprite") {
      int index = 0;
      if (!ParseInt(value, index) || index < 0) return false;
      RichRun run = style(RichRun{});
      run.kind = RichRunKind::sprite;
      run.sprite = index;
      out.push_back(run);
      return true;
    }
    return false;
  };

  size_t textStart = 0;
  size_t i = 0;
  while (i < text.size()) {
    const char c = text[i];
    // The two-character form is a backslash followed by n, so it takes two bytes to skip.
    if (c == '\n' || (c == '\\' && i + 1 < text.size() && text[i + 1] == 'n')) {
      addText(textStart, i - textStart);
      addNewline();
      i += (c == '\n') ? 1 : 2;
      textStart = i;
      continue;
    }
    if (c == '<') {
      const size_t close = text.find('>', i + 1);
      const size_t nextOpen = text.find('<', i + 1);
      // A '<' that meets another '<' before any '>' cannot open a tag. In "a < b <size=20>" the
      // first one stays text and the second is tried on its own.
      if (close != std::string_view::npos && (nextOpen == std::string_view::npos || close < nextOpen)) {
        const std::string_view tag = text.substr(i + 1, close - i - 1);
        // Flush the text before the tag with the style in force before it.
        addText(textStart, i - textStart);
        if (applyTag(tag)) {
          i = close + 1;
          textStart = i;
          continue;
        }
        // Not a tag: it is shown as text, continuing the run.
        textStart = i;
      }
    }
    ++i;
  }
  addText(textStart, text.size() - textStart);
}

// TEXT must be the string that RUNS were parsed from, since text runs hold only offsets into it.
void RichText::PlainText(std::string_view text, const std::vector<RichRun>& runs, std::string& out) {
  out.clear();
  for (const RichRun& run : runs) {
    switch (run.kind) {
      case RichRunKind::text: out.append(text.substr(run.begin, run.length)); break;
      case RichRunKind::newline: out.push_back('\n'); break;
      case RichRunKind::sprite: out.append("[sprite ").append(std::to_string(run.sprite)).append("]"); break;
    }
  }
}

}  // namespace td
