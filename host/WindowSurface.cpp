/*
 * Opens an SDL window with an OpenGL ES 2.0 context. The engine draws into an offscreen target of
 * the picture's shape, and each swapBuffers blits that target to the middle of the window's
 * drawable before swapping. Sizes come from the drawable in pixels; any size outside
 * 1..kMaxSurfaceEdge counts as 0. create fills the fields step by step, and the destructor
 * releases whatever was made, so each early failure cleans up when the returned pointer is
 * dropped.
 */
#include "host/WindowSurface.h"

#include <SDL.h>

#include <cstdint>
#include <cstring>

#include "host/Options.h"
#include "jy/render/GlApi.h"

namespace Host {

namespace {

std::string sdlFailure(const char* what) { return std::string(what) + " failed: " + SDL_GetError(); }

// The usable area of the first display, or its whole area where the window
// system does not say; false when SDL knows of no display.
bool usableArea(Rect& area) {
  SDL_Rect bounds{};
  // Falls back to the whole display when the usable bounds fail or come back empty.
  if (SDL_GetDisplayUsableBounds(0, &bounds) != 0 || bounds.w <= 0 || bounds.h <= 0) {
    if (SDL_GetDisplayBounds(0, &bounds) != 0 || bounds.w <= 0 || bounds.h <= 0) return false;
  }
  area = Rect{bounds.x, bounds.y, bounds.w, bounds.h};
  return true;
}

}  // namespace

Rect placeWindow(const Rect& usable, int shapeWidth, int shapeHeight) {
  // The 64-bit product keeps edge times 90 from overflowing int. For example, a usable area of
  // 1920x1080 at (0,0) gives 1728x972, which is centred at (96,54) before fitPicture shrinks it to
  // the shape.
  const int width = static_cast<int>(std::int64_t{usable.width} * kWindowScreenPercent / 100);
  const int height = static_cast<int>(std::int64_t{usable.height} * kWindowScreenPercent / 100);
  const Rect inner{usable.x + (usable.width - width) / 2, usable.y + (usable.height - height) / 2, width,
                   height};
  return fitPicture(inner, shapeWidth, shapeHeight);
}

std::unique_ptr<WindowSurface> WindowSurface::create(const Settings& settings, std::string& error) {
  // Only 0 by 0 means fitted; a size with just one edge at 0 fails the range check below.
  const bool fitted = settings.width == 0 && settings.height == 0;
  if (!fitted && (settings.width <= 0 || settings.height <= 0 || settings.width > kMaxSurfaceEdge ||
                  settings.height > kMaxSurfaceEdge)) {
    error = "window size " + std::to_string(settings.width) + "x" + std::to_string(settings.height) +
            " is outside 1.." + std::to_string(kMaxSurfaceEdge);
    return nullptr;
  }

  if (settings.shapeWidth <= 0 || settings.shapeHeight <= 0) {
    error = "the picture needs a shape";
    return nullptr;
  }

  std::unique_ptr<WindowSurface> surface(new WindowSurface());
  surface->shapeWidth_ = settings.shapeWidth;
  surface->shapeHeight_ = settings.shapeHeight;
  // The hint only matters before the video subsystem first starts, because later starts keep the
  // driver it already has.
  if (!settings.videoDriver.empty() && SDL_WasInit(SDL_INIT_VIDEO) == 0) {
    SDL_SetHint(SDL_HINT_VIDEODRIVER, settings.videoDriver.c_str());
  }
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    error = sdlFailure("SDL video start");
    return nullptr;
  }
  // This is set before any later failure, so the destructor's SDL_QuitSubSystem balances this
  // start even when create returns null.
  surface->videoStarted_ = true;
  const char* driver = SDL_GetCurrentVideoDriver();
  // A driver SDL chose in place of the requested one counts as a failure rather than being used
  // silently.
  if (!settings.videoDriver.empty() && (!driver || settings.videoDriver != driver)) {
    error = "SDL video driver is " + std::string(driver ? driver : "none") + ", not " + settings.videoDriver;
    return nullptr;
  }

  // Resetting clears GL attributes left by an earlier window, so only the ones set here apply to
  // this context.
  SDL_GL_ResetAttributes();
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
  SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
  // An opaque window: with an alpha channel a compositor would blend the
  // game with the desktop behind it. The picture's frame buffer has the
  // depth; the window's own only shows it.
  SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 0);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
  SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);

  // With explicit edges the window is centred by SDL at exactly the size asked for.
  Rect place{static_cast<int>(SDL_WINDOWPOS_CENTERED), static_cast<int>(SDL_WINDOWPOS_CENTERED),
             settings.width, settings.height};
  Rect usable;
  if (fitted) {
    // When no display area is known, the empty Rect{} fails the check below and the default size
    // is used.
    place = usableArea(usable) ? placeWindow(usable, settings.shapeWidth, settings.shapeHeight) : Rect{};
    if (place.width <= 0 || place.height <= 0 || place.width > kMaxSurfaceEdge ||
        place.height > kMaxSurfaceEdge) {
      // No display to fit: the phone's size.
      place = Rect{static_cast<int>(SDL_WINDOWPOS_CENTERED), static_cast<int>(SDL_WINDOWPOS_CENTERED),
                   kDefaultWidth, kDefaultHeight};
    }
  }
  // Because of ALLOW_HIGHDPI the drawable can have more pixels than the window has screen units,
  // so all drawing uses the drawable size.
  surface->window_ = SDL_CreateWindow(settings.title.c_str(), place.x, place.y, place.width, place.height,
                                      SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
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
  // A context that is current but does not report OpenGL ES is refused, even though ES was
  // requested.
  const char* version = reinterpret_cast<const char*>(Jy::glGetString(GL_VERSION));
  if (!version || std::strncmp(version, "OpenGL ES ", 10) != 0) {
    error = "the context is not OpenGL ES (" + std::string(version ? version : "no version") + ")";
    return nullptr;
  }
  // When swap interval 1 is refused, vsync_ stays false and presents return without waiting for
  // the display.
  surface->vsync_ = SDL_GL_SetSwapInterval(1) == 0;
  // The base surface's own setup runs last, once the context is current.
  if (!surface->createSurface(error)) return nullptr;
  return surface;
}

WindowSurface::~WindowSurface() {
  // The context takes the picture's frame buffer and the blit's program with
  // it; making it current here would take that place from whichever context
  // another surface left current.
  if (context_) SDL_GL_DeleteContext(context_);
  if (window_) SDL_DestroyWindow(window_);
  if (videoStarted_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

bool WindowSurface::makeContextCurrent() {
  // MakeCurrent is skipped when this context is already current.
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
  // Nothing is restored when no window or context was current at save time.
  if (saved.handles[0] == nullptr || saved.handles[1] == nullptr) return;
  SDL_GL_MakeCurrent(static_cast<SDL_Window*>(saved.handles[0]), saved.handles[1]);
}

// Unlike picturePlace, this uses the window size in screen units rather than drawable pixels.
void WindowSurface::viewSize(double& width, double& height) const {
  int w = 0, h = 0;
  SDL_GetWindowSize(window_, &w, &h);
  const Rect place = fitPicture(Rect{0, 0, w, h}, shapeWidth_, shapeHeight_);
  width = place.width;
  height = place.height;
}

bool WindowSurface::createTargets(int width, int height, std::string& error) {
  const Rect place = picturePlace();
  // The width and height arguments are only checked here; the target is sized from the picture's
  // current place in the drawable.
  if (width <= 0 || height <= 0 || place.width <= 0 || place.height <= 0) {
    error =
        "the window has no size to draw at (" + std::to_string(width) + "x" + std::to_string(height) + ")";
    return false;
  }
  return target_.create(place.width, place.height, error);
}

void WindowSurface::destroyTargets() { target_.destroy(); }

void WindowSurface::windowDrawableSize(int& width, int& height) const {
  width = height = 0;
  SDL_GL_GetDrawableSize(window_, &width, &height);
  // A size the window system reports is checked like any outside value.
  if (width <= 0 || height <= 0 || width > kMaxSurfaceEdge || height > kMaxSurfaceEdge) width = height = 0;
}

Rect WindowSurface::picturePlace() const {
  int width = 0, height = 0;
  windowDrawableSize(width, height);
  return fitPicture(Rect{0, 0, width, height}, shapeWidth_, shapeHeight_);
}

int WindowSurface::drawableWidth() const { return picturePlace().width; }

int WindowSurface::drawableHeight() const { return picturePlace().height; }

std::uint32_t WindowSurface::windowId() const { return SDL_GetWindowID(window_); }

bool WindowSurface::hasInputFocus() const {
  return (SDL_GetWindowFlags(window_) & SDL_WINDOW_INPUT_FOCUS) != 0;
}

int WindowSurface::refreshRate() const {
  SDL_DisplayMode mode;
  // Rates outside 1..1000 Hz count as unknown, which gives 60.
  if (SDL_GetWindowDisplayMode(window_, &mode) == 0 && mode.refresh_rate > 0 && mode.refresh_rate <= 1000) {
    return mode.refresh_rate;
  }
  return 60;
}

void WindowSurface::requestSize(int width, int height) {
  // Sizes out of range are dropped without a window event.
  if (width <= 0 || height <= 0 || width > kMaxSurfaceEdge || height > kMaxSurfaceEdge) return;
  SDL_SetWindowSize(window_, width, height);
}

void WindowSurface::swapBuffers() {
  int width = 0, height = 0;
  windowDrawableSize(width, height);
  // For example, with a 1000x800 drawable and a 600x800 target, the picture lands at (200,0); the
  // swap still happens when there is no target or no drawable.
  if (target_.framebuffer() != 0 && width > 0 && height > 0) {
    // The picture as drawn, in the middle; until a layout follows a resize
    // it keeps its old size.
    const Rect place{(width - target_.width()) / 2, (height - target_.height()) / 2, target_.width(),
                     target_.height()};
    std::string error;
    if (!blit_.draw(target_.colorTexture(), place, width, height, error)) setError(error);
  }
  SDL_GL_SwapWindow(window_);
}

}  // namespace Host
