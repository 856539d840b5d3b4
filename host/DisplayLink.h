#pragma once

#include <cstdint>
#include <functional>

#include "host/Lifecycle.h"

union SDL_Event;

namespace Host {

class GlSurface;
class HeadlessSurface;
class WindowSurface;

// Calls the app's tick once per frame, as the phone's display link did. It
// does not own time: it counts frames, and the app computes its frame time
// from the engine clock (which a headless run advances virtually, e.g. by
// 1 / refreshRate() per frame index).
//
// The tick is expected to present the surface (the app's tick swaps its
// graphics context); a tick that did not is presented for, so that every
// frame ends in exactly one present and a window stays paced by its
// vsync'd swap. run() reports the life cycle to the listener and always
// ends with one willTerminate.
class DisplayLink {
 public:
  using Tick = std::function<void(std::uint64_t frameIndex)>;
  // noContext: the surface's context could not be made current, so no tick
  // ran (the listener still hears willTerminate).
  enum class EndReason { frameLimit, quit, stopped, noContext };

  virtual ~DisplayLink() = default;
  DisplayLink(const DisplayLink&) = delete;
  DisplayLink& operator=(const DisplayLink&) = delete;

  virtual EndReason run(const Tick& tick, LifecycleListener& listener) = 0;

  // Ends run() after the current tick or event (callable from either).
  void stop() { stopRequested_ = true; }

  // The app invalidates its link on entering the background and makes a new
  // one on return: while paused no tick is delivered (events still are).
  void pause() { paused_ = true; }
  void resume() { paused_ = false; }
  bool paused() const { return paused_; }

  // Ticks delivered so far; inside a tick, that tick's own index.
  std::uint64_t frameIndex() const { return frameIndex_; }

  // Display refreshes per second the link follows (nominal for headless).
  virtual int refreshRate() const = 0;

  // Keep a copy of the last presented frame in the surface (for a
  // screenshot at the end of the run).
  void setKeepLastFrame(bool keep) { keepLastFrame_ = keep; }

 protected:
  DisplayLink() = default;
  void deliverTick(GlSurface& surface, const Tick& tick);

  bool stopRequested_ = false;
  bool paused_ = false;
  bool keepLastFrame_ = false;
  std::uint64_t frameIndex_ = 0;
};

// Runs a fixed number of display refreshes (0: no limit) back to back,
// without waiting, or until a quit is requested (QuitSignal.h). The app is
// active from the start; a paused link lets refreshes pass untouched, so the
// run still ends.
class HeadlessDisplayLink final : public DisplayLink {
 public:
  HeadlessDisplayLink(GlSurface& surface, std::uint64_t frames) : surface_(surface), frames_(frames) {}
  EndReason run(const Tick& tick, LifecycleListener& listener) override;
  int refreshRate() const override { return 60; }

 private:
  GlSurface& surface_;
  std::uint64_t frames_;
};

// Pumps the window's SDL events and ticks once per vsync'd present until
// the window is closed, a quit is requested (Q, or a signal: QuitSignal.h),
// the frame limit (0: none) is reached or stop() is called. While minimised (background) or paused it waits
// for events. The app becomes active at the start only if the window has the input focus, otherwise with the
// first focus the window system gives it.
class WindowDisplayLink final : public DisplayLink {
 public:
  struct Settings {
    std::uint64_t frameLimit = 0;
    // Without vsync, hold each frame to one refresh period so the loop does
    // not spin; off where a test drives frames as fast as they come.
    bool paceWithoutVsync = true;
  };
  // Sees every SDL event the link takes from the queue, before the link
  // maps it (input goes its own way, not through the life cycle).
  using EventObserver = std::function<void(const SDL_Event&)>;

  WindowDisplayLink(WindowSurface& surface, const Settings& settings)
      : surface_(surface), settings_(settings) {}
  EndReason run(const Tick& tick, LifecycleListener& listener) override;
  int refreshRate() const override;
  void setEventObserver(EventObserver observer) { observer_ = std::move(observer); }

 private:
  WindowSurface& surface_;
  Settings settings_;
  EventObserver observer_;
};

}  // namespace Host
