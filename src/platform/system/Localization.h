// Localization: translated texts by term key, one table per language, read from content
// ("<dir>/<language>.json": {"term": "text", ...}). English is complete and the fallback;
// the other language is chosen from the system locale. A term missing everywhere is logged
// once and shown as its key. The scene owns it as a system; main thread only.
#pragma once

#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/scene/SceneSystem.h"

namespace td {

class Localization : public SceneSystem {
 public:
  static constexpr const char* kFallbackLanguage = "en";

  /// The live scene's table, or nullptr when the scene has none.
  static Localization* Current();

  /// Reads "<DIR>/en.json" and, when LANGUAGE is not English, "<DIR>/<LANGUAGE>.json".
  /// A missing or malformed file is a warning naming the path; its table stays empty.
  /// Returns false when the English table could not be read.
  bool Load(const std::string& directory, const std::string& language);
  /// Adds a table from JSON text (tests and tools); false with a warning naming SOURCE on bad input.
  bool LoadTable(const std::string& language, std::string_view json, const std::string& source);

  /// The language in use ("en" when the chosen one has no table).
  const std::string& language() const { return language_; }
  /// Switches to LANGUAGE if it was loaded; false otherwise (the current one stays).
  bool SetLanguage(const std::string& language);
  /// Switches to LANGUAGE, reading its table from the directory of the last Load first when
  /// it has not been read. False (the current language stays) when there is no such table;
  /// "en" always works.
  bool Use(const std::string& language);

  /// The text of TERM in the current language, else in English, else TERM itself (logged once).
  /// The reference lives as long as the table (or, for a missing term, until the next Load).
  const std::string& Get(std::string_view term);
  bool Has(std::string_view term) const;

  /// The two-letter language of the system locale (LC_ALL, LC_MESSAGES, LANG), "en" when unset or "C".
  static std::string SystemLanguage();
  /// The languages with a table in DIRECTORY ("<code>.json", plain lower-case codes), sorted;
  /// empty when the directory cannot be read.
  static std::vector<std::string> Shipped(const std::string& directory);

  /// Terms of TABLE that are not in English, and English terms missing from TABLE.
  int CountMissing(const std::string& language) const;

 private:
  using Table = std::map<std::string, std::string, std::less<>>;
  std::map<std::string, Table, std::less<>> tables_;
  std::string language_ = kFallbackLanguage;
  std::string directory_;                           ///< where Load read the tables from
  std::set<std::string, std::less<>> unavailable_;  ///< languages whose table could not be read
  std::set<std::string, std::less<>> missing_;      ///< terms already logged (and shown as their key)
};

}  // namespace td
