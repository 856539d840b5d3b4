#pragma once

#include <SDL.h>

#include <cstdint>

#include "jy/input/ViewInput.h"

namespace Host {

// Stands in for the phone's drawing view as a source of input: SDL finger
// events, and the left mouse button as one more finger, become the view's
// touch list (positions as fractions of the window, 0 at the left and top);
// an accelerometer sample is set by hand. While attached, `eaglTouches`
// points at this feed's list.
//
//     Host::InputFeed feed;
//     feed.attach();
//     feed.setWindowSize(w, h);
//     while (SDL_PollEvent(&e)) feed.handle(e);
class InputFeed {
 public:
  // The handle of the mouse's touch; finger handles never take it.
  static constexpr std::uint64_t mouseHandle = ~std::uint64_t{0};

  InputFeed() = default;
  ~InputFeed();
  InputFeed(const InputFeed&) = delete;
  InputFeed& operator=(const InputFeed&) = delete;

  // Makes this list the view's touch list; detach (or destruction) clears it.
  void attach();
  void detach();
  bool attached() const { return eaglTouches == &touches_; }

  // The window's size in the units of mouse positions; a size that is not
  // positive leaves mouse touches out.
  void setWindowSize(int width, int height);
  // The accelerometer sample the gamepad reads next.
  static void setAcceleration(float x, float y, float z);

  // True when the event changed the touch list. The window's size changes
  // are followed; losing the focus ends every touch.
  bool handle(const SDL_Event& event);
  // Ends every touch (the window lost focus: no end events will come).
  void clear();

  const Jy::EAGLTouchList& touches() const { return touches_; }

 private:
  bool mouseTouch(std::uint32_t type, std::int32_t x, std::int32_t y);

  Jy::EAGLTouchList touches_;
  int width_ = 0;
  int height_ = 0;
  bool mouseDown_ = false;
};

// A fraction of the view: finite values clamped to 0..1, anything else 0.
float viewFraction(float value);

}  // namespace Host
