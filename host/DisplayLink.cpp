/*
 * Drives the app's per-frame tick in two loops, one running back to back without a window and one
 * pumping SDL window events, each feeding life-cycle events through a LifecycleMapper to the
 * listener. Both share deliverTick, which counts frames and presents for a tick that did not. Each
 * run clears an earlier stop request and returns noContext before any tick if the context cannot
 * be made current. Each run ends by applying quit, unless the mapper has already terminated.
 */
#include "host/DisplayLink.h"

#include <SDL.h>

#include "host/GlSurface.h"
#include "host/QuitSignal.h"
#include "host/SdlEvents.h"
#include "host/WindowSurface.h"

namespace Host {

// Comparing present counts before and after the tick shows whether the tick presented; if it did
// not, one present is added. frameIndex_ rises after the tick, so the tick sees its own index.
void DisplayLink::deliverTick(GlSurface& surface, const Tick& tick) {
  const std::uint64_t presentsBefore = surface.presentCount();
  if (tick) tick(frameIndex_);
  if (surface.presentCount() == presentsBefore) surface.present();
  ++frameIndex_;
}

DisplayLink::EndReason HeadlessDisplayLink::run(const Tick& tick, LifecycleListener& listener) {
  stopRequested_ = false;
  LifecycleMapper mapper(listener, surface_.drawableWidth(), surface_.drawableHeight());
  if (!surface_.makeCurrent()) {
    mapper.apply({HostEvent::Kind::quit});
    return EndReason::noContext;
  }
  mapper.apply({HostEvent::Kind::focusGained});
  // Without a limit any frame may be the last.
  if (keepLastFrame_ && frames_ == 0) surface_.setCapture(GlSurface::Capture::everyPresent);

  EndReason reason = EndReason::frameLimit;
  // frames_ of 0 loops until quit or stop; frames_ of 3 runs refreshes 0, 1 and 2, and paused
  // refreshes still count, so the run ends.
  for (std::uint64_t refresh = 0; frames_ == 0 || refresh < frames_; ++refresh) {
    if (quitRequested()) {
      reason = EndReason::quit;
      break;
    }
    if (stopRequested_) {
      reason = EndReason::stopped;
      break;
    }
    if (paused_) continue;
    // refresh + 1 == frames_ marks the final refresh: with frames_ 3 the capture is armed at
    // refresh 2. A paused final refresh has already continued, so it arms nothing.
    if (keepLastFrame_ && refresh + 1 == frames_) surface_.setCapture(GlSurface::Capture::nextPresent);
    deliverTick(surface_, tick);
  }
  // A stop requested during the last tick reports stopped rather than frameLimit.
  if (reason == EndReason::frameLimit && stopRequested_) reason = EndReason::stopped;
  mapper.apply({HostEvent::Kind::quit});
  return reason;
}

int WindowDisplayLink::refreshRate() const { return surface_.refreshRate(); }

DisplayLink::EndReason WindowDisplayLink::run(const Tick& tick, LifecycleListener& listener) {
  stopRequested_ = false;
  LifecycleMapper mapper(listener, surface_.drawableWidth(), surface_.drawableHeight());
  if (!surface_.makeCurrent()) {
    mapper.apply({HostEvent::Kind::quit});
    return EndReason::noContext;
  }
  if (surface_.hasInputFocus()) mapper.apply({HostEvent::Kind::focusGained});
  if (keepLastFrame_) surface_.setCapture(GlSurface::Capture::everyPresent);

  const std::uint32_t windowId = surface_.windowId();
  // Every polled event goes to the observer first; only events that translateSdlEvent turns into
  // host events reach the mapper.
  auto handle = [&](const SDL_Event& event) {
    if (observer_) observer_(event);
    std::optional<HostEvent> hostEvent = translateSdlEvent(event, windowId);
    if (!hostEvent) return;
    if (hostEvent->kind == HostEvent::Kind::resized) {
      // The app draws in pixels; the event speaks in screen units.
      const int width = surface_.drawableWidth(), height = surface_.drawableHeight();
      // The drawable's size replaces the event's only when both edges are positive; otherwise the
      // event keeps its own numbers.
      if (width > 0 && height > 0) {
        hostEvent->width = width;
        hostEvent->height = height;
      }
    }
    mapper.apply(*hostEvent);
  };

  const std::uint64_t frequency = SDL_GetPerformanceFrequency();
  std::uint64_t lastFrameStart = 0;
  std::uint64_t ticks = 0;
  EndReason reason = EndReason::quit;
  for (;;) {
    SDL_Event event;
    while (!mapper.terminated() && !stopRequested_ && SDL_PollEvent(&event)) handle(event);
    // An outside quit request goes through the mapper like a window close, so the listener hears
    // it before the loop ends.
    if (quitRequested()) mapper.apply({HostEvent::Kind::quit});
    if (mapper.terminated()) {
      reason = EndReason::quit;
      break;
    }
    if (stopRequested_) {
      reason = EndReason::stopped;
      break;
    }
    if (paused_ || mapper.state() == LifecycleMapper::State::background) {
      // Nothing to draw for; sleep in the event queue (bounded, so a failing
      // wait cannot spin or hang).
      if (SDL_WaitEventTimeout(&event, 250) == 1) handle(event);
      continue;
    }

    // Skipped on the first frame, while lastFrameStart is 0. With a frequency of 1,000,000 and a
    // refresh rate of 60, the period is 16,666 counts; 6,666 elapsed leaves a delay of 10 ms.
    if (settings_.paceWithoutVsync && !surface_.vsync() && lastFrameStart != 0) {
      const std::uint64_t period = frequency / static_cast<std::uint64_t>(refreshRate());
      const std::uint64_t elapsed = SDL_GetPerformanceCounter() - lastFrameStart;
      if (elapsed < period) SDL_Delay(static_cast<std::uint32_t>((period - elapsed) * 1000 / frequency));
    }
    lastFrameStart = SDL_GetPerformanceCounter();
    deliverTick(surface_, tick);
    // ticks counts only delivered frames, so paused or background time does not use up the limit.
    if (settings_.frameLimit != 0 && ++ticks >= settings_.frameLimit) {
      reason = EndReason::frameLimit;
      break;
    }
  }
  // This applies only after a stop or the frame limit; a loop that ended on quit has an already
  // terminated mapper.
  if (!mapper.terminated()) mapper.apply({HostEvent::Kind::quit});
  return reason;
}

}  // namespace Host
