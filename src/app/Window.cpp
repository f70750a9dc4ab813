/*
 * Opens an SDL2 window with an OpenGL 3.3 core context and does the work a frame needs around its
 * drawing. Open hands back either a complete window or null, and the other methods use the SDL
 * handles without checking them, so they rely on Open having succeeded. In a frame, Clear comes
 * before the drawing and Present after it; a screenshot reads the back buffer, so it belongs
 * between the drawing and Present. The F12 key only raises a flag, which the caller polls and
 * clears.
 */
#include "app/Window.h"

#include <vector>

#include <SDL2/SDL.h>
#include <epoxy/gl.h>
#include <stb/stb_image_write.h>

#include "platform/system/Log.h"

namespace td {

struct Window::Impl {
  SDL_Window* window = nullptr;
  SDL_GLContext context = nullptr;
};

std::unique_ptr<Window> Window::Open(const Options& options, std::string& error) {
  if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
    error = std::string("no display: ") + SDL_GetError();
    return nullptr;
  }
  // SDL reads these attributes when it creates the window and context, so they must be set before
  // both.
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
  Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
  if (options.windowMode == WindowMode::fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
  // From here on the result owns whatever has been created, so an early return runs the
  // destructor, which releases just that part and shuts the subsystems down.
  std::unique_ptr<Window> result(new Window());
  result->impl_ = std::make_unique<Impl>();
  Impl& impl = *result->impl_;
  impl.window = SDL_CreateWindow("Tumbledown", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, options.width,
                                 options.height, flags);
  if (impl.window == nullptr) {
    error = std::string("cannot open a window: ") + SDL_GetError();
    return nullptr;
  }
  impl.context = SDL_GL_CreateContext(impl.window);
  if (impl.context == nullptr) {
    error = std::string("no OpenGL 3.3 core context: ") + SDL_GetError();
    return nullptr;
  }
  // Under Xvfb and offscreen vsync does nothing; the frame loop paces itself.
  SDL_GL_SetSwapInterval(1);
  return result;
}

Window::~Window() {
  if (!impl_) return;
  // The context goes before the window it was created for; either may be null when Open gave up
  // halfway.
  if (impl_->context != nullptr) SDL_GL_DeleteContext(impl_->context);
  if (impl_->window != nullptr) SDL_DestroyWindow(impl_->window);
  SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
}

bool Window::PumpEvents() {
  bool keepGoing = true;
  SDL_Event event;
  // The queue is drained even after a quit event, so later events in the same batch are still
  // handled.
  while (SDL_PollEvent(&event)) {
    if (event.type == SDL_QUIT) keepGoing = false;
    // Key repeats are ignored, otherwise holding F11 would keep switching the mode back and forth.
    if (event.type == SDL_KEYDOWN && !event.key.repeat) {
      switch (event.key.keysym.sym) {
        case SDLK_ESCAPE: keepGoing = false; break;
        case SDLK_F11: ToggleFullscreen(); break;
        case SDLK_F12: screenshotRequested_ = true; break;
        default: break;
      }
    }
  }
  return keepGoing;
}

void Window::ToggleFullscreen() {
  const bool full = (SDL_GetWindowFlags(impl_->window) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
  SDL_SetWindowFullscreen(impl_->window, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
}

// Returns drawable pixels, not window points: on a high-DPI screen at scale 2, a window 500 points
// wide gives 1000.
int Window::width() const {
  int w = 0, h = 0;
  SDL_GL_GetDrawableSize(impl_->window, &w, &h);
  return w;
}

int Window::height() const {
  int w = 0, h = 0;
  SDL_GL_GetDrawableSize(impl_->window, &w, &h);
  return h;
}

void Window::Clear(float r, float g, float b) {
  // Setting the viewport on each clear makes a resize or a mode switch take effect with the next
  // frame.
  glViewport(0, 0, width(), height());
  glClearColor(r, g, b, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

void Window::Present() { SDL_GL_SwapWindow(impl_->window); }

bool Window::SaveScreenshot(const std::string& path) {
  const int w = width(), h = height();
  // Four bytes a pixel, so 100x200 takes 80,000; the cast comes first so that the whole product is
  // computed as size_t.
  std::vector<unsigned char> pixels(static_cast<size_t>(w) * h * 4);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadBuffer(GL_BACK);
  glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
  stbi_flip_vertically_on_write(1);  // GL rows run bottom to top
  if (stbi_write_png(path.c_str(), w, h, 4, pixels.data(), w * 4) == 0) {
    Log::Warning("cannot write screenshot '%s'", path.c_str());
    return false;
  }
  Log::Info("screenshot saved to %s", path.c_str());
  return true;
}

}  // namespace td
