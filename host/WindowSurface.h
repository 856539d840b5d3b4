#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "host/GlSurface.h"

struct SDL_Window;

namespace Host {

// An SDL2 window with an OpenGL ES 2.0 context (8-bit colour, 16-bit
// depth) whose own frame buffer is the screen. Swap interval 1 ties each
// present to the display's refresh, which is what paces the frame loop (the
// phone's display link). The view's size is the window's size.
class WindowSurface final : public GlSurface {
 public:
  struct Settings {
    int width = 0;  // window size in screen units
    int height = 0;
    std::string title = "Pinball";
    // SDL video driver to use ("x11", "wayland", "offscreen"); empty: SDL's
    // own choice. The video subsystem keeps the driver it first started with.
    std::string videoDriver;
  };

  // Null with the reason in `error` when SDL, the window or an OpenGL ES
  // context cannot be made.
  static std::unique_ptr<WindowSurface> create(const Settings& settings, std::string& error);
  ~WindowSurface() override;

  unsigned framebuffer() const override { return 0; }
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

 protected:
  bool makeContextCurrent() override;
  bool contextIsCurrent() const override;
  SavedContext saveCurrentContext() const override;
  void restoreContext(const SavedContext& saved) override;
  void swapBuffers() override;
  void viewSize(double& width, double& height) const override;
  // The window's frame buffer comes with it: there is nothing to make, only
  // a drawable size to check.
  bool createTargets(int width, int height, std::string& error) override;
  void destroyTargets() override {}

 private:
  WindowSurface() = default;
  void drawableSize(int& width, int& height) const;

  SDL_Window* window_ = nullptr;
  void* context_ = nullptr;  // SDL_GLContext
  bool videoStarted_ = false;
  bool vsync_ = false;
};

}  // namespace Host
