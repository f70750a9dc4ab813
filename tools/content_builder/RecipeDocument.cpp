/*
 * Reads a JSON recipe into a tree and records beside it, under a pointer such as /a/0, the line on
 * which each value starts. Load passes the file's text to Parse, which runs RecipeParser over it
 * once. The tree is then walked through RecipeValue, whose index operators lengthen the pointer
 * step by step and whose getters check type and range. Bad syntax and bad values both end in a
 * RecipeError that names the file and line.
 */
#include "content_builder/RecipeDocument.h"

#include <cmath>
#include <fstream>
#include <sstream>

namespace td {

// A small recursive-descent JSON reader: the standard parser keeps no positions of values,
// and a recipe error without a line number is a hunt through a long file.
class RecipeParser {
 public:
  RecipeParser(const std::string& text, RecipeDocument& doc) : text_(text), doc_(doc) {}

  void Run() {
    Skip();
    Value(doc_.root_, "");
    Skip();
    if (pos_ != text_.size()) Fail("text after the end of the document");
  }

 private:
  // The column is counted back from pos_ to the previous line break, starting at 1 and in bytes.
  // In "{", line break, space, "x", a failure at the x gives column 2.
  [[noreturn]] void Fail(const std::string& what) {
    int column = 1;
    for (size_t i = pos_; i > 0 && text_[i - 1] != '\n'; --i) ++column;
    throw RecipeError(doc_.file_ + ":" + std::to_string(line_) + ":" + std::to_string(column) + ": " + what);
  }
  void Skip() {
    while (pos_ < text_.size()) {
      const char c = text_[pos_];
      if (c == '\n') {
        // Line breaks are counted only here. String() refuses raw ones, so line_ stays in step
        // with pos_ as long as whitespace is passed through Skip.
        ++line_;
      } else if (c != ' ' && c != '\t' && c != '\r') {
        break;
      }
      ++pos_;
    }
  }
  // The end of the text reads as '\0', which matches no token, so callers can test the next
  // character without a bounds check.
  char Peek() { return pos_ < text_.size() ? text_[pos_] : '\0'; }
  void Expect(char c) {
    if (Peek() != c) Fail(std::string("expected '") + c + "'");
    ++pos_;
  }
  // Keeps a slash in a key apart from the slash between levels: key "a/b" is recorded as a~1b, not
  // as b inside a. The tilde is escaped too, so that a key "a~1b" stays distinct.
  static std::string Escape(const std::string& key) {
    std::string out;
    for (char c : key) {
      if (c == '~') out += "~0";
      else if (c == '/') out += "~1";
      else out += c;
    }
    return out;
  }

  void Value(nlohmann::json& out, const std::string& pointer) {
    // Callers skip whitespace first, so this is the line of the value itself, even when its key
    // stands on an earlier line.
    doc_.lines_[pointer] = line_;
    const char c = Peek();
    if (c == '{') {
      ++pos_;
      out = nlohmann::json::object();
      Skip();
      if (Peek() == '}') {
        ++pos_;
        return;
      }
      for (;;) {
        Skip();
        const std::string key = String();
        // Checked before out[key] below creates the entry; otherwise a second value would silently
        // replace the first.
        if (out.contains(key)) Fail("key '" + key + "' given twice");
        Skip();
        Expect(':');
        Skip();
        Value(out[key], pointer + "/" + Escape(key));
        Skip();
        // After a comma the loop demands another key, so a trailing comma as in {"a":1,} is an
        // error.
        if (Peek() == ',') {
          ++pos_;
          continue;
        }
        Expect('}');
        return;
      }
    }
    if (c == '[') {
      ++pos_;
      out = nlohmann::json::array();
      Skip();
      if (Peek() == ']') {
        ++pos_;
        return;
      }
      for (size_t i = 0;; ++i) {
        Skip();
        // The placeholder is filled in place before the next push_back, which may move the
        // elements and end the reference from back().
        out.push_back(nullptr);
        Value(out.back(), pointer + "/" + std::to_string(i));
        Skip();
        if (Peek() == ',') {
          ++pos_;
          continue;
        }
        Expect(']');
        return;
      }
    }
    if (c == '"') {
      out = String();
      return;
    }
    if (text_.compare(pos_, 4, "true") == 0) {
      pos_ += 4;
      out = true;
      return;
    }
    if (text_.compare(pos_, 5, "false") == 0) {
      pos_ += 5;
      out = false;
      return;
    }
    if (text_.compare(pos_, 4, "null") == 0) {
      pos_ += 4;
      out = nullptr;
      return;
    }
    if (c == '-' || (c >= '0' && c <= '9')) {
      const size_t start = pos_;
      while (pos_ < text_.size() && std::string("+-.eE0123456789").find(text_[pos_]) != std::string::npos) ++pos_;
      const std::string number = text_.substr(start, pos_ - start);
      char* end = nullptr;
      const double value = std::strtod(number.c_str(), &end);
      // The scan above takes any run of number characters, so strtod must consume them all: "1-2"
      // stops at the minus and is refused. An overflow such as 1e999 becomes infinite and is
      // refused too.
      if (end != number.c_str() + number.size() || !std::isfinite(value)) Fail("bad number '" + number + "'");
      // Whole numbers below 9e15 are exact in a double, so the cast loses nothing. "3.0" and "3e2"
      // stay floating point, and Int() will not accept them.
      if (number.find_first_of(".eE") == std::string::npos && std::abs(value) < 9e15) {
        out = static_cast<int64_t>(value);
      } else {
        out = value;
      }
      return;
    }
    Fail("expected a value");
  }

  std::string String() {
    Expect('"');
    std::string out;
    while (pos_ < text_.size() && text_[pos_] != '"') {
      char c = text_[pos_++];
      if (c == '\n') Fail("line break inside a string");
      if (c == '\\') {
        // A backslash as the last character leaves the loop, and the Expect after it reports the
        // missing quote.
        if (pos_ >= text_.size()) break;
        const char e = text_[pos_++];
        switch (e) {
          case 'n': c = '\n'; break;
          case 't': c = '\t'; break;
          case '"': case '\\': case '/': c = e; break;
          default: Fail(std::string("unsupported escape '\\") + e + "'");
        }
      }
      out += c;
    }
    Expect('"');
    return out;
  }

  const std::string& text_;
  RecipeDocument& doc_;
  size_t pos_ = 0;
  int line_ = 1;
};

RecipeDocument RecipeDocument::Parse(const std::string& text, const std::string& file) {
  RecipeDocument doc;
  // Set before Run, because the parser's Fail puts the file name in its message.
  doc.file_ = file;
  RecipeParser(text, doc).Run();
  return doc;
}

RecipeDocument RecipeDocument::Load(const std::string& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) throw RecipeError(file + ":1: cannot open the recipe");
  std::stringstream text;
  text << in.rdbuf();
  return Parse(text.str(), file);
}

int RecipeDocument::LineOf(const std::string& pointer) const {
  auto found = lines_.find(pointer);
  return found == lines_.end() ? 1 : found->second;
}

int RecipeValue::line() const { return doc_->LineOf(pointer_); }

void RecipeValue::Fail(const std::string& what) const {
  throw RecipeError(doc_->file() + ":" + std::to_string(line()) + ": " + (pointer_.empty() ? "" : pointer_ + ": ") +
                    what);
}

bool RecipeValue::Has(const std::string& key) const { return json_->is_object() && json_->contains(key); }

RecipeValue RecipeValue::operator[](const std::string& key) const {
  if (!json_->is_object()) Fail("expected an object");
  auto found = json_->find(key);
  if (found == json_->end()) Fail("missing key '" + key + "'");
  // The new value refers into the document's tree, so the document must outlive it.
  return RecipeValue(doc_, &*found, pointer_ + "/" + key);
}

RecipeValue RecipeValue::operator[](size_t index) const {
  if (!json_->is_array()) Fail("expected an array");
  if (index >= json_->size()) Fail("missing entry " + std::to_string(index));
  return RecipeValue(doc_, &(*json_)[index], pointer_ + "/" + std::to_string(index));
}

size_t RecipeValue::size() const {
  if (!json_->is_array() && !json_->is_object()) Fail("expected an array");
  return json_->size();
}

double RecipeValue::Number(double min, double max) const {
  if (!json_->is_number()) Fail("expected a number");
  const double value = json_->get<double>();
  if (value < min || value > max) {
    std::ostringstream text;
    text << "value " << value << " outside " << min << ".." << max;
    Fail(text.str());
  }
  return value;
}

// Needs a number stored as an integer. The range is tested in 64 bits before narrowing, so a large
// number is reported and does not wrap.
int RecipeValue::Int(int min, int max) const {
  if (!json_->is_number_integer()) Fail("expected a whole number");
  const int64_t value = json_->get<int64_t>();
  if (value < min || value > max) {
    Fail("value " + std::to_string(value) + " outside " + std::to_string(min) + ".." + std::to_string(max));
  }
  return static_cast<int>(value);
}

std::string RecipeValue::String() const {
  if (!json_->is_string()) Fail("expected a string");
  return json_->get<std::string>();
}

bool RecipeValue::Bool() const {
  if (!json_->is_boolean()) Fail("expected true or false");
  return json_->get<bool>();
}

glm::vec3 RecipeValue::Vec3() const {
  if (!json_->is_array() || json_->size() != 3) Fail("expected [x, y, z]");
  const double limit = 1e5;
  return {static_cast<float>((*this)[0].Number(-limit, limit)), static_cast<float>((*this)[1].Number(-limit, limit)),
          static_cast<float>((*this)[2].Number(-limit, limit))};
}

uint32_t RecipeValue::Color() const {
  const std::string text = String();
  if ((text.size() != 7 && text.size() != 9) || text[0] != '#' ||
      text.find_first_not_of("0123456789abcdefABCDEF", 1) != std::string::npos) {
    Fail("colour '" + text + "' is not #rrggbb or #rrggbbaa");
  }
  const uint32_t value = static_cast<uint32_t>(std::stoul(text.substr(1), nullptr, 16));
  // Six digits get full alpha, then the bytes are reversed so that red is lowest: #ff8000 becomes
  // 0xff8000ff and is returned as 0xff0080ff.
  const uint32_t rgba = text.size() == 7 ? (value << 8) | 0xffu : value;
  const uint32_t r = rgba >> 24, g = (rgba >> 16) & 0xff, b = (rgba >> 8) & 0xff, a = rgba & 0xff;
  return r | (g << 8) | (b << 16) | (a << 24);
}

// Returns the position in the list, so the caller's order of choices must match the meaning it
// gives the numbers. The names passed over are gathered for the error text.
int RecipeValue::Choice(std::initializer_list<const char*> choices) const {
  const std::string text = String();
  int index = 0;
  std::string all;
  for (const char* choice : choices) {
    if (text == choice) return index;
    all += (index++ ? ", " : "") + std::string(choice);
  }
  Fail("'" + text + "' is not one of " + all);
}

// The fallback serves only an absent key and is not range-checked. A key that is present with null
// or a wrong type still fails.
double RecipeValue::Number(const std::string& key, double fallback, double min, double max) const {
  return Has(key) ? (*this)[key].Number(min, max) : fallback;
}

int RecipeValue::Int(const std::string& key, int fallback, int min, int max) const {
  return Has(key) ? (*this)[key].Int(min, max) : fallback;
}

std::string RecipeValue::String(const std::string& key, const std::string& fallback) const {
  return Has(key) ? (*this)[key].String() : fallback;
}

}  // namespace td
