#include "platform/system/Protected.h"

#include <random>

#include "platform/system/Log.h"

namespace td::protection {
namespace {

uint64_t Draw64(std::random_device& device) {
  const uint64_t high = device();
  return (high << 32) ^ device();
}

}  // namespace

const Keys& ProcessKeys() {
  // A function-local static: protected statics of other files (the balance tables) are
  // built during static initialisation and need the keys whatever the order.
  static const Keys keys = [] {
    std::random_device device;
    Keys drawn{Draw64(device), Draw64(device), Draw64(device)};
    // A zero mask would leave the plain value in memory.
    if (static_cast<uint32_t>(drawn.mask) == 0) drawn.mask |= 0x5A5A5A5Au;
    if ((drawn.mask >> 32) == 0) drawn.mask |= 0xA5A5A5A5ull << 32;
    return drawn;
  }();
  return keys;
}

void ReportTampering(const char* what) {
  Log::Warning("protected value: %s edited from outside; keeping the last good value", what);
}

}  // namespace td::protection
