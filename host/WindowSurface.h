#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "host/GlSurface.h"
#include "host/LetterboxBlit.h"
#include "host/OffscreenTarget.h"
#include "host/Options.h"
#include "host/input/PictureArea.h"

struct SDL_Window;

namespace Host {

// Share of the screen's usable area (in percent of each edge) a window
// fitted to it may take: the rest leaves room for the window's frame.
inline constexpr int kWindowScreenPercent = 90;

// Where a window of the picture's shape opens on a screen whose usable
// area (without panels and docks) is `usable`: the largest of that shape
// within kWindowScreenPercent of the area, centred in it.
Rect placeWindow(const Rect& usable, int shapeWidth, int shapeHeight);

// An SDL2 window with an OpenGL ES 2.0 context. The engine draws into a
// frame buffer object of the picture's shape (8-bit colour, 16-bit depth),
// and each present shows it one pixel to one pixel in the middle of the
// window, black bars filling the rest: resizing the window keeps the
// picture's shape (see fitPicture). Swap interval 1 ties each present to
// the display's refresh, which is what paces the frame loop (the phone's
// display link). The view's size is the picture's place in the window.
class WindowSurface final : public GlSurface {
 public:
  struct Settings {
    // Window size in screen units; 0 by 0: placed on the first display by
    // placeWindow, with the picture's shape.
    int width = 0;
    int height = 0;
    // The picture's shape (width : height): a phone held upright unless
    // told otherwise. The window keeps it, letterboxed, whatever its size.
    int shapeWidth = kPhoneShapeWidth;
    int shapeHeight = kPhoneShapeHeight;
    std::string title = "Pinball";
    // SDL video driver to use ("x11", "wayland", "offscreen"); empty: SDL's
    // own choice. The video subsystem keeps the driver it first started with.
    std::string videoDriver;
  };

  // Null with the reason in `error` when SDL, the window or an OpenGL ES
  // context cannot be made.
  static std::unique_ptr<WindowSurface> create(const Settings& settings, std::string& error);
  ~WindowSurface() override;

  unsigned framebuffer() const override { return target_.framebuffer(); }
  // The picture's size in pixels: its place in the window's drawable.
  int drawableWidth() const override;
  int drawableHeight() const override;
  bool headless() const override { return false; }

  SDL_Window* window() const { return window_; }
  std::uint32_t windowId() const;
  bool hasInputFocus() const;

  // Whether swap interval 1 was accepted; without it presents do not wait.
  bool vsync() const { return vsync_; }

  // The display's refresh rate in Hz, 60 when the system does not say.
  int refreshRate() const;

  // Asks for a new window size; the change arrives as a window event.
  void requestSize(int width, int height);

  // The picture's shape (width : height).
  int shapeWidth() const { return shapeWidth_; }
  int shapeHeight() const { return shapeHeight_; }
  // Where the picture is shown in the window's drawable, in pixels from the
  // top left.
  Rect picturePlace() const;

 protected:
  bool makeContextCurrent() override;
  bool contextIsCurrent() const override;
  SavedContext saveCurrentContext() const override;
  void restoreContext(const SavedContext& saved) override;
  void swapBuffers() override;
  void viewSize(double& width, double& height) const override;
  // The picture's frame buffer, at its place's size in pixels.
  bool createTargets(int width, int height, std::string& error) override;
  void destroyTargets() override;

 private:
  WindowSurface() = default;
  // The window's drawable in pixels, 0 by 0 when out of range.
  void windowDrawableSize(int& width, int& height) const;

  SDL_Window* window_ = nullptr;
  void* context_ = nullptr;  // SDL_GLContext
  bool videoStarted_ = false;
  bool vsync_ = false;
  int shapeWidth_ = kPhoneShapeWidth;
  int shapeHeight_ = kPhoneShapeHeight;
  OffscreenTarget target_;
  LetterboxBlit blit_;
};

}  // namespace Host
