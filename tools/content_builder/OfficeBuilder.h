// OfficeBuilder: the office building from its recipe (content/office.json): a cutaway block of
// up to 16 rooms in rows, seen from above with the roof taken off, on its own lawn far above
// the levels' world. Each room has its floor, its furniture in the order the upgrades switch it
// on, a roof that covers it while it is closed, a pick box and a label spot; the grounds have
// a front garden with fountains, trees, a car park and two sheds with smoking chimneys.
#pragma once

#include <string>
#include <vector>

#include "content_builder/RecipeDocument.h"
#include "platform/resources/ResourceData.h"

namespace td {

class OfficeBuilder {
 public:
  static constexpr int kMaxRooms = 16;
  static constexpr int kSlotsPerRoom = 12;  ///< furniture places on a room's floor (4 x 3)

  /// The furniture a room may list.
  static const std::vector<std::string>& FurnitureKinds();

  /// Builds the office of DOC; the rooms' pick boxes go on MENULAYER. Throws RecipeError on a
  /// bad recipe (file:line and what is wrong).
  static OfficeData Build(const RecipeDocument& doc, int menuLayer);
};

}  // namespace td
