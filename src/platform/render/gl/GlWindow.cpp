/*
 * Opens an SDL window with its OpenGL context and turns SDL's event queue into state the game loop
 * can poll. Open builds the window step by step and returns it only when every required step
 * worked. PumpEvents then drains the queue, offering each event to the touch source first and
 * storing focus, screenshot and key changes in members until the caller takes them. Present puts
 * the finished picture on screen.
 */
#include "platform/render/gl/GlWindow.h"

#include <SDL2/SDL.h>
#include <epoxy/gl.h>

#include "platform/input/SdlTouchSource.h"
#include "platform/input/TouchInput.h"
#include "platform/render/RenderTexture.h"
#include "platform/render/gl/GlRenderer.h"
#include "platform/system/Log.h"

namespace td {

struct GlWindow::Impl {
  SDL_Window* window = nullptr;
  SDL_GLContext context = nullptr;
  std::unique_ptr<SdlTouchSource> touches;
  // Not owned. Its address is kept only to notice when PumpEvents is given a different input.
  TouchInput* touchTarget = nullptr;
};

GlWindow::GlWindow() : impl_(std::make_unique<Impl>()) {}

std::unique_ptr<GlWindow> GlWindow::Open(const WindowConfig& config, std::string& error) {
  // The game reads fingers itself; SDL must not turn the mouse into touches or touches into clicks twice.
  SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
  SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "1");
  // A failure here returns before any GlWindow exists, so the destructor's matching
  // SDL_QuitSubSystem does not run.
  if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
    error = std::string("no display: ") + SDL_GetError();
    return nullptr;
  }
  // SDL reads these attributes when it creates the window and context, so they must be set before
  // both.
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);  // the cameras draw into their own targets
  Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
  if (config.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
  if (config.hidden) flags |= SDL_WINDOW_HIDDEN;
  // From here on each early return destroys this object, and the destructor releases whatever was
  // already made.
  std::unique_ptr<GlWindow> result(new GlWindow());
  Impl& impl = *result->impl_;
  impl.window = SDL_CreateWindow(config.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, config.width,
                                 config.height, flags);
  if (impl.window == nullptr) {
    error = std::string("cannot open a window: ") + SDL_GetError();
    return nullptr;
  }
  impl.context = SDL_GL_CreateContext(impl.window);
  if (impl.context == nullptr) {
    error = std::string("no OpenGL 3.3 core context: ") + SDL_GetError();
    return nullptr;
  }
  // Epoxy reports 3.3 as 33. It asks the current context, which SDL_GL_CreateContext has just made
  // current.
  if (epoxy_gl_version() < 33) {
    error = "the OpenGL context is older than 3.3";
    return nullptr;
  }
  // Under Xvfb and offscreen vsync does nothing; the frame loop paces itself.
  SDL_GL_SetSwapInterval(1);
  // A touch game goes minutes without a key press: the screen must not fall asleep while it runs.
  SDL_DisableScreenSaver();
  Log::Info("GL: %s, %s", reinterpret_cast<const char*>(glGetString(GL_RENDERER)),
            reinterpret_cast<const char*>(glGetString(GL_VERSION)));
  return result;
}

// Also runs for a window that Open gave up on, hence the null checks. The context goes before the
// window it was made for, and the subsystems go last.
GlWindow::~GlWindow() {
  if (impl_->context != nullptr) SDL_GL_DeleteContext(impl_->context);
  if (impl_->window != nullptr) SDL_DestroyWindow(impl_->window);
  SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
}

bool GlWindow::PumpEvents(TouchInput* input) {
  if (input != impl_->touchTarget) {
    impl_->touches = input != nullptr ? std::make_unique<SdlTouchSource>(*input) : nullptr;
    impl_->touchTarget = input;
  }
  // Sizes are refreshed on every call because the window can be resized. SDL's window size and the
  // drawable size in pixels differ on high-density displays, so the source gets both.
  if (impl_->touches) {
    int ww = 0, wh = 0;
    SDL_GetWindowSize(impl_->window, &ww, &wh);
    impl_->touches->SetSizes(ww, wh, width(), height());
  }
  bool keepGoing = true;
  SDL_Event event;
  while (SDL_PollEvent(&event)) {
    // An event the touch source claims goes no further; the checks below see only the rest.
    if (impl_->touches && impl_->touches->Handle(event)) continue;
    if (event.type == SDL_QUIT) keepGoing = false;
    if (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
      if (impl_->touches) impl_->touches->CancelHeld();
      focusLost_ = true;
    }
    // Auto-repeat is skipped, so a held key gives one press and one release. When the buffer is
    // full the change is not recorded, but the switch below still acts on it.
    if ((event.type == SDL_KEYDOWN || event.type == SDL_KEYUP) && !event.key.repeat &&
        keyChangeCount_ < kKeyChangeCapacity) {
      keyChanges_[keyChangeCount_++] = KeyChange{static_cast<int32_t>(event.key.keysym.sym), event.type == SDL_KEYDOWN};
    }
    // Back in front (a desktop's focus, a phone's return from the background).
    if ((event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) ||
        event.type == SDL_APP_DIDENTERFOREGROUND) {
      focusGained_ = true;
    }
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

// Empties the buffer whatever CAPACITY is: with 5 changes stored and room for 3, the first 3 are
// returned and the other 2 are discarded.
int GlWindow::TakeKeyChanges(KeyChange* out, int capacity) {
  const int count = keyChangeCount_ < capacity ? keyChangeCount_ : capacity;
  for (int i = 0; i < count; ++i) out[i] = keyChanges_[i];
  keyChangeCount_ = 0;
  return count;
}

void GlWindow::ToggleFullscreen() {
  // SDL's desktop flag contains the plain full-screen bit, so a non-zero result means either kind
  // of full screen.
  const bool full = (SDL_GetWindowFlags(impl_->window) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
  SDL_SetWindowFullscreen(impl_->window, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
}

int GlWindow::width() const {
  int w = 0, h = 0;
  SDL_GL_GetDrawableSize(impl_->window, &w, &h);
  return w;
}

int GlWindow::height() const {
  int w = 0, h = 0;
  SDL_GL_GetDrawableSize(impl_->window, &w, &h);
  return h;
}

// The picture must be in the back buffer before the swap shows it. With vsync on, the swap may
// wait for the display.
void GlWindow::Present(GlRenderer& renderer, const RenderTexture& screen) {
  renderer.PresentToWindow(screen, width(), height());
  SDL_GL_SwapWindow(impl_->window);
}

}  // namespace td
