/*
 * Keeps one window pointer across a suite's tests, while each SetUp replaces the renderer.
 */
#include "support/GlTestContext.h"

#include <cstdlib>
#include <string>

namespace td::test {

void GlTestContext::SetUpTestSuite() {
  const char* display = std::getenv("DISPLAY");
  // The final 0 leaves a driver already named in the environment as it is.
  if (display == nullptr || *display == '\0') setenv("SDL_VIDEODRIVER", "offscreen", 0);
  WindowConfig config;
  config.width = 64;
  config.height = 64;
  config.hidden = true;
  std::string error;
  // Released to a raw pointer, which TearDownTestSuite deletes.
  window_ = GlWindow::Open(config, error).release();
  ASSERT_NE(window_, nullptr) << error;
}

void GlTestContext::TearDownTestSuite() {
  delete window_;
  window_ = nullptr;
}

void GlTestContext::SetUp() {
  ASSERT_NE(window_, nullptr);
  backend_ = GlRenderer::Create();
  ASSERT_NE(backend_, nullptr);
}

}  // namespace td::test
