#include "rewards/Chest.h"

namespace td {

void Chest::ChestOpen(bool open) {
  if (!isReadyToOpen && !open) return;
  isReadyToOpen = false;
  isOpening = true;
}

}  // namespace td
