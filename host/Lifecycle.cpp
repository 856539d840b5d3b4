/*
 * Maps host window events onto the phone's application life cycle. The mapper keeps one State and
 * calls the listener only when a change happens; each event may pass through an intermediate state
 * first. Resizes are filtered and passed on with an orientation taken from the size.
 */
#include "host/Lifecycle.h"

#include "host/Options.h"

namespace Host {

// Example: 800x600 is landscape (0), and both 600x800 and 600x600 are portrait (1).
int orientationForSize(int width, int height) {
  return width > height ? kOrientationLandscape : kOrientationPortrait;
}

LifecycleMapper::LifecycleMapper(LifecycleListener& listener, int width, int height)
    : listener_(listener), width_(width), height_(height) {}

// Acts only from active, so repeats and an already backgrounded app make no call.
void LifecycleMapper::resignActive() {
  if (state_ == State::active) {
    state_ = State::inactive;
    listener_.willResignActive();
  }
}

// Acts only from background.
void LifecycleMapper::enterForeground() {
  if (state_ == State::background) {
    state_ = State::inactive;
    listener_.willEnterForeground();
  }
}

// Example: minimised while active gives willResignActive, then didEnterBackground; focus gained
// while in the background gives willEnterForeground, then didBecomeActive.
void LifecycleMapper::apply(const HostEvent& event) {
  if (state_ == State::terminated) return;
  switch (event.kind) {
    case HostEvent::Kind::focusLost:
      resignActive();
      break;
    case HostEvent::Kind::minimized:
      resignActive();
      if (state_ != State::background) {
        state_ = State::background;
        listener_.didEnterBackground();
      }
      break;
    case HostEvent::Kind::restored:
      enterForeground();
      break;
    case HostEvent::Kind::focusGained:
      enterForeground();
      if (state_ != State::active) {
        state_ = State::active;
        listener_.didBecomeActive();
      }
      break;
    case HostEvent::Kind::quit:
      state_ = State::terminated;
      listener_.willTerminate();
      break;
    case HostEvent::Kind::resized:
      // A minimised window may report 0x0; that is no size to draw at.
      if (event.width <= 0 || event.height <= 0 || event.width > kMaxSurfaceEdge ||
          event.height > kMaxSurfaceEdge) {
        break;
      }
      // Out-of-range sizes were already dropped above, so width_ and height_ always hold a
      // drawable size.
      if (event.width != width_ || event.height != height_) {
        width_ = event.width;
        height_ = event.height;
        listener_.displayResized(width_, height_, orientationForSize(width_, height_));
      }
      break;
  }
}

}  // namespace Host
