/*
 * Routes failed asserts through one process-wide handler pointer that is kept non-null, so a
 * failure can be reported without checking it first.
 */
#include "platform/system/Assert.h"

#include <cstdio>
#include <cstdlib>

namespace td {
namespace {

void DefaultHandler(const char* expression, const char* file, int line) {
  std::fprintf(stderr, "assertion failed: %s (%s:%d)\n", expression, file, line);
  std::abort();
}

AssertHandler g_handler = &DefaultHandler;

}  // namespace

AssertHandler SetAssertHandler(AssertHandler handler) {
  AssertHandler previous = g_handler;
  // Null puts the default handler back.
  g_handler = handler != nullptr ? handler : &DefaultHandler;
  return previous;
}

void AssertFailed(const char* expression, const char* file, int line) { g_handler(expression, file, line); }

}  // namespace td
