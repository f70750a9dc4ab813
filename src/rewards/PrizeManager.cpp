/*
 * Defines the shared pointer, null until a manager's Awake sets it.
 */
#include "rewards/PrizeManager.h"

namespace td {

PrizeManager* PrizeManager::Instance = nullptr;

}  // namespace td
