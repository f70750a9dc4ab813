// Test main: a failed TD_ASSERT becomes a test failure instead of an abort.
#include <gtest/gtest.h>

#include "platform/system/Assert.h"

namespace {

void FailTest(const char* expression, const char* file, int line) {
  ADD_FAILURE_AT(file, line) << "assertion failed: " << expression;
}

}  // namespace

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  td::SetAssertHandler(&FailTest);
  return RUN_ALL_TESTS();
}
