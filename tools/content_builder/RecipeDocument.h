// RecipeDocument: a JSON recipe file read with the line of every value kept, so that a bad
// recipe stops the build with "file:line: what is wrong". Typed getters check the value and
// throw RecipeError naming the file, the line and the key.
#pragma once

#include <map>
#include <stdexcept>
#include <string>

#include <glm/vec3.hpp>
#include <nlohmann/json.hpp>

namespace td {

class RecipeError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

/// One value of a recipe with where it came from. Cheap to copy (a pointer into the document).
class RecipeValue {
 public:
  RecipeValue(const class RecipeDocument* doc, const nlohmann::json* json, std::string pointer)
      : doc_(doc), json_(json), pointer_(std::move(pointer)) {}

  bool Has(const std::string& key) const;
  RecipeValue operator[](const std::string& key) const;  ///< a required key
  RecipeValue operator[](size_t index) const;
  size_t size() const;
  bool isObject() const { return json_->is_object(); }
  bool isArray() const { return json_->is_array(); }

  double Number(double min, double max) const;
  int Int(int min, int max) const;
  std::string String() const;
  bool Bool() const;
  glm::vec3 Vec3() const;
  uint32_t Color() const;  ///< "#rrggbb" or "#rrggbbaa" as RGBA8 (0xAABBGGRR)
  /// One of CHOICES; its index.
  int Choice(std::initializer_list<const char*> choices) const;

  // With defaults when the key is absent.
  double Number(const std::string& key, double fallback, double min, double max) const;
  int Int(const std::string& key, int fallback, int min, int max) const;
  std::string String(const std::string& key, const std::string& fallback) const;

  const nlohmann::json& json() const { return *json_; }
  int line() const;
  [[noreturn]] void Fail(const std::string& what) const;

 private:
  const RecipeDocument* doc_;
  const nlohmann::json* json_;
  std::string pointer_;
};

class RecipeDocument {
 public:
  /// Reads FILE; throws RecipeError with the line and column of a syntax error.
  static RecipeDocument Load(const std::string& file);
  /// Parses TEXT as if read from FILE (tests).
  static RecipeDocument Parse(const std::string& text, const std::string& file);

  RecipeValue root() const { return RecipeValue(this, &root_, ""); }
  const std::string& file() const { return file_; }
  int LineOf(const std::string& pointer) const;

 private:
  friend class RecipeParser;
  std::string file_;
  nlohmann::json root_;
  std::map<std::string, int> lines_;  ///< JSON pointer -> line of its value
};

}  // namespace td
