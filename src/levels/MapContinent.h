// MapContinent: one continent of the world map board. It opens with stars once its unlock has
// been taken; until then its land is tinted closed, its spots are hidden, and its label names
// it with the stars it needs. Its id is its index among the board's continents.
#pragma once

#include <memory>
#include <string>

#include "platform/scene/Component.h"

namespace td {

class Material;
class WorldLabel;

class MapContinent : public Component {
 public:
  /// Stars needed to open it (set with the board).
  int unlock_scores = 0;
  /// The land's material (shared by its mesh; its colour is the tint), found when the board is
  /// gathered. Not owned by the continent alone.
  std::shared_ptr<Material> mat;
  /// Its label, among its own children (not those of its spots); not owned.
  WorldLabel* text = nullptr;
  /// Its name in the player's language (the term "cont" + two-digit id).
  std::string continent_name;
  /// The spots standing on it (counted when the board is gathered).
  int spotCount = 0;

  int ID() const { return id_; }
  /// Sets the id and names the continent.
  void SetId(int id);
  /// Finds its material and label; the map calls it once the board stands.
  void Gather();
  /// The saved unlock of this continent has been taken.
  bool IsUnlocked() const;
  /// Tint and label as the game state has them: open (unlocked and its stars reached) or closed,
  /// a closed one labelled with its name and the stars it needs.
  void PrepareContinent();

  /// The localized name of continent ID.
  static std::string ContinentTitle(int id);

 private:
  int id_ = 0;
};

}  // namespace td
