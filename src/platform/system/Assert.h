// Programmer-error checks: TD_ASSERT is on in debug and ci builds, compiled out in release.
// The handler is replaceable so tests can turn a failed assert into a test failure.
#pragma once

namespace td {

/// Called with the failed expression, file and line. The default prints and aborts.
using AssertHandler = void (*)(const char* expression, const char* file, int line);

/// Installs a handler and returns the previous one. Main thread only.
AssertHandler SetAssertHandler(AssertHandler handler);

/// Reports a failed assert through the current handler.
void AssertFailed(const char* expression, const char* file, int line);

}  // namespace td

#if defined(TD_ASSERTS)
#define TD_ASSERT(cond) ((cond) ? (void)0 : ::td::AssertFailed(#cond, __FILE__, __LINE__))
#else
#define TD_ASSERT(cond) ((void)sizeof(!(cond)))
#endif
