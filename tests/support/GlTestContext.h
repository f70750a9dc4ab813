// A test fixture base for pictures from the GL back end: one hidden window (and its GL context)
// for the whole suite, and a fresh GL renderer for each test.
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "platform/render/gl/GlRenderer.h"
#include "platform/render/gl/GlWindow.h"

namespace td::test {

class GlTestContext : public testing::Test {
 protected:
  /// Opens the window: under Xvfb (scripts/run-tests) on the X driver, with no display at all
  /// on SDL's offscreen one.
  static void SetUpTestSuite();
  static void TearDownTestSuite();

  /// Checks the window is open and makes backend_; a derived SetUp calls this first and returns
  /// when it failed (HasFatalFailure()).
  void SetUp() override;

  /// The renderer made for this test; a derived SetUp moves it into its render system.
  std::unique_ptr<GlRenderer> backend_;

 private:
  static inline GlWindow* window_ = nullptr;
};

}  // namespace td::test
