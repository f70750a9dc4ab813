/*
 * Looks up texts by term in one table per language, with a fallback language behind the current
 * one. Loading reads the fallback table first and then the requested one; switching later reads a
 * table from the same directory on first use and keeps it. A lookup tries the current language,
 * then the fallback, and finally returns the term itself. Languages whose file failed to load and
 * terms already reported missing are remembered, which keeps warnings from repeating.
 */
#include "platform/system/Localization.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "platform/scene/Scene.h"
#include "platform/system/Log.h"

namespace td {

Localization* Localization::Current() {
  return Scene::HasCurrent() ? Scene::Current().GetSystem<Localization>() : nullptr;
}

bool Localization::LoadTable(const std::string& language, std::string_view json, const std::string& source) {
  // The false argument turns exceptions off: bad JSON comes back as a discarded value.
  const nlohmann::json document = nlohmann::json::parse(json, nullptr, false);
  if (document.is_discarded() || !document.is_object()) {
    Log::Warning("Localization %s: not a JSON object of term: text; table skipped", source.c_str());
    return false;
  }
  // Creates the table if needed, so even an empty object makes the language known. Loading a
  // language again merges into its table, and the later text wins.
  Table& table = tables_[language];
  for (const auto& [term, text] : document.items()) {
    if (!text.is_string()) {
      Log::Warning("Localization %s: term '%s' is not a string; skipped", source.c_str(), term.c_str());
      continue;
    }
    table[term] = text.get<std::string>();
  }
  return true;
}

namespace {

/// Reads "<DIRECTORY>/<CODE>.json" into TABLES; false (logged) when it cannot be read.
bool ReadTableFile(Localization& tables, const std::string& directory, const std::string& code) {
  const std::string path = directory + "/" + code + ".json";
  std::ifstream file(path, std::ios::binary);
  if (!file) {
    Log::Warning("Localization %s: cannot be read", path.c_str());
    return false;
  }
  std::stringstream text;
  text << file.rdbuf();
  return tables.LoadTable(code, text.str(), path);
}

}  // namespace

bool Localization::Load(const std::string& directory, const std::string& language) {
  directory_ = directory;
  // Ends the life of the strings Get returned for missing terms, and lets those terms be warned
  // about again.
  missing_.clear();
  const bool english = ReadTableFile(*this, directory, kFallbackLanguage);
  // Set before the requested language is tried, so a failed read leaves the fallback in use.
  language_ = kFallbackLanguage;
  if (language != kFallbackLanguage && !language.empty()) {
    if (ReadTableFile(*this, directory, language)) {
      language_ = language;
    } else {
      unavailable_.insert(language);
    }
  }
  return english;
}

bool Localization::Use(const std::string& language) {
  if (language.empty()) return false;
  if (tables_.find(language) == tables_.end()) {
    // Only a plain language code names a file: nothing outside the directory is read. A table
    // that could not be read is not asked for again (nor warned about twice).
    const bool plain = language.find_first_not_of("abcdefghijklmnopqrstuvwxyz") == std::string::npos;
    if (!plain || directory_.empty() || unavailable_.count(language) != 0) return false;
    if (!ReadTableFile(*this, directory_, language)) {
      unavailable_.insert(language);
      return false;
    }
  }
  return SetLanguage(language);
}

bool Localization::SetLanguage(const std::string& language) {
  if (tables_.find(language) == tables_.end()) return false;
  language_ = language;
  return true;
}

// The reference points into a table or into missing_, so no text is copied.
const std::string& Localization::Get(std::string_view term) {
  if (auto table = tables_.find(language_); table != tables_.end()) {
    if (auto it = table->second.find(term); it != table->second.end()) return it->second;
  }
  if (auto table = tables_.find(kFallbackLanguage); table != tables_.end()) {
    if (auto it = table->second.find(term); it != table->second.end()) return it->second;
  }
  // The stored copy outlives the caller's view, and only the first insertion of a term warns.
  auto [it, inserted] = missing_.emplace(term);
  if (inserted) Log::Warning("Localization: missing term '%s' (shown as its key)", it->c_str());
  return *it;
}

bool Localization::Has(std::string_view term) const {
  for (const char* code : {language_.c_str(), kFallbackLanguage}) {
    if (auto table = tables_.find(std::string_view(code)); table != tables_.end() && table->second.count(term) != 0) {
      return true;
    }
  }
  return false;
}

// The first variable that is set and not empty decides, in the C library's order of precedence.
// "de_DE.UTF-8" gives "de", since reading stops at the first character that is not a lowercase
// letter; "C.UTF-8" or a code under two letters gives the fallback.
std::string Localization::SystemLanguage() {
  for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* value = std::getenv(variable);
    if (value == nullptr || value[0] == '\0') continue;
    const std::string locale(value);
    if (locale == "C" || locale == "POSIX" || locale.rfind("C.", 0) == 0) return kFallbackLanguage;
    std::string code;
    for (char c : locale) {
      if (c < 'a' || c > 'z') break;
      code.push_back(c);
    }
    return code.size() >= 2 ? code : std::string(kFallbackLanguage);
  }
  return kFallbackLanguage;
}

std::vector<std::string> Localization::Shipped(const std::string& directory) {
  std::vector<std::string> codes;
  std::error_code error;
  // With the error argument, a directory that cannot be opened yields an empty list instead of an
  // exception.
  for (const auto& entry : std::filesystem::directory_iterator(directory, error)) {
    const std::filesystem::path& path = entry.path();
    const std::string code = path.stem().string();
    if (path.extension() != ".json" || code.empty() ||
        code.find_first_not_of("abcdefghijklmnopqrstuvwxyz") != std::string::npos) {
      continue;
    }
    codes.push_back(code);
  }
  // Directory order is unspecified; sorting makes the list stable.
  std::sort(codes.begin(), codes.end());
  return codes;
}

// Counts differences both ways, or gives -1 when either table is not loaded. With terms a, b, c in
// the fallback and b, c, d in the other, a and d make 2.
int Localization::CountMissing(const std::string& language) const {
  auto english = tables_.find(kFallbackLanguage);
  auto other = tables_.find(language);
  if (english == tables_.end() || other == tables_.end()) return -1;
  int missing = 0;
  for (const auto& [term, text] : english->second) missing += other->second.count(term) == 0 ? 1 : 0;
  for (const auto& [term, text] : other->second) missing += english->second.count(term) == 0 ? 1 : 0;
  return missing;
}

}  // namespace td
