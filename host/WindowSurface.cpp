#include "host/WindowSurface.h"

#include <SDL.h>

#include <cstring>

#include "host/Options.h"
#include "jy/render/GlApi.h"

namespace Host {

namespace {

std::string sdlFailure(const char* what) { return std::string(what) + " failed: " + SDL_GetError(); }

}  // namespace

std::unique_ptr<WindowSurface> WindowSurface::create(const Settings& settings, std::string& error) {
  if (settings.width <= 0 || settings.height <= 0 || settings.width > kMaxSurfaceEdge ||
      settings.height > kMaxSurfaceEdge) {
    error = "window size " + std::to_string(settings.width) + "x" + std::to_string(settings.height) +
            " is outside 1.." + std::to_string(kMaxSurfaceEdge);
    return nullptr;
  }

  std::unique_ptr<WindowSurface> surface(new WindowSurface());
  if (!settings.videoDriver.empty() && SDL_WasInit(SDL_INIT_VIDEO) == 0) {
    SDL_SetHint(SDL_HINT_VIDEODRIVER, settings.videoDriver.c_str());
  }
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    error = sdlFailure("SDL video start");
    return nullptr;
  }
  surface->videoStarted_ = true;
  const char* driver = SDL_GetCurrentVideoDriver();
  if (!settings.videoDriver.empty() && (!driver || settings.videoDriver != driver)) {
    error = "SDL video driver is " + std::string(driver ? driver : "none") + ", not " + settings.videoDriver;
    return nullptr;
  }

  SDL_GL_ResetAttributes();
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
  SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
  // An opaque window: with an alpha channel a compositor would blend the
  // game with the desktop behind it.
  SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 0);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 16);
  SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);

  surface->window_ =
      SDL_CreateWindow(settings.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, settings.width,
                       settings.height, SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
  if (!surface->window_) {
    error = sdlFailure("SDL_CreateWindow");
    return nullptr;
  }
  surface->context_ = SDL_GL_CreateContext(surface->window_);
  if (!surface->context_) {
    error = sdlFailure("creating an OpenGL ES 2.0 context");
    return nullptr;
  }
  if (SDL_GL_MakeCurrent(surface->window_, surface->context_) != 0) {
    error = sdlFailure("SDL_GL_MakeCurrent");
    return nullptr;
  }
  const char* version = reinterpret_cast<const char*>(Jy::glGetString(GL_VERSION));
  if (!version || std::strncmp(version, "OpenGL ES ", 10) != 0) {
    error = "the context is not OpenGL ES (" + std::string(version ? version : "no version") + ")";
    return nullptr;
  }
  surface->vsync_ = SDL_GL_SetSwapInterval(1) == 0;
  if (!surface->createSurface(error)) return nullptr;
  return surface;
}

WindowSurface::~WindowSurface() {
  if (context_) SDL_GL_DeleteContext(context_);
  if (window_) SDL_DestroyWindow(window_);
  if (videoStarted_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

bool WindowSurface::makeContextCurrent() {
  if (SDL_GL_GetCurrentContext() != context_ && SDL_GL_MakeCurrent(window_, context_) != 0) {
    setError(sdlFailure("SDL_GL_MakeCurrent"));
    return false;
  }
  return true;
}

bool WindowSurface::contextIsCurrent() const { return SDL_GL_GetCurrentContext() == context_; }

GlSurface::SavedContext WindowSurface::saveCurrentContext() const {
  SavedContext saved;
  saved.handles[0] = SDL_GL_GetCurrentWindow();
  saved.handles[1] = SDL_GL_GetCurrentContext();
  return saved;
}

void WindowSurface::restoreContext(const SavedContext& saved) {
  if (saved.handles[0] == nullptr || saved.handles[1] == nullptr) return;
  SDL_GL_MakeCurrent(static_cast<SDL_Window*>(saved.handles[0]), saved.handles[1]);
}

void WindowSurface::viewSize(double& width, double& height) const {
  int w = 0, h = 0;
  SDL_GetWindowSize(window_, &w, &h);
  width = w;
  height = h;
}

bool WindowSurface::createTargets(int width, int height, std::string& error) {
  if (width <= 0 || height <= 0 || drawableWidth() == 0) {
    error = "the window has no size to draw at (" + std::to_string(width) + "x" + std::to_string(height) + ")";
    return false;
  }
  return true;
}

void WindowSurface::drawableSize(int& width, int& height) const {
  width = height = 0;
  SDL_GL_GetDrawableSize(window_, &width, &height);
  // A size the window system reports is checked like any outside value.
  if (width <= 0 || height <= 0 || width > kMaxSurfaceEdge || height > kMaxSurfaceEdge) width = height = 0;
}

int WindowSurface::drawableWidth() const {
  int width, height;
  drawableSize(width, height);
  return width;
}

int WindowSurface::drawableHeight() const {
  int width, height;
  drawableSize(width, height);
  return height;
}

std::uint32_t WindowSurface::windowId() const { return SDL_GetWindowID(window_); }

bool WindowSurface::hasInputFocus() const {
  return (SDL_GetWindowFlags(window_) & SDL_WINDOW_INPUT_FOCUS) != 0;
}

int WindowSurface::refreshRate() const {
  SDL_DisplayMode mode;
  if (SDL_GetWindowDisplayMode(window_, &mode) == 0 && mode.refresh_rate > 0 && mode.refresh_rate <= 1000) {
    return mode.refresh_rate;
  }
  return 60;
}

void WindowSurface::requestSize(int width, int height) {
  if (width <= 0 || height <= 0 || width > kMaxSurfaceEdge || height > kMaxSurfaceEdge) return;
  SDL_SetWindowSize(window_, width, height);
}

void WindowSurface::swapBuffers() { SDL_GL_SwapWindow(window_); }

}  // namespace Host
