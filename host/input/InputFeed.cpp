#include "host/input/InputFeed.h"

#include <cmath>

namespace Host {

namespace {

std::uint64_t fingerHandle(SDL_TouchID device, SDL_FingerID finger) {
  const std::uint64_t handle =
      (static_cast<std::uint64_t>(device) << 32) ^ static_cast<std::uint64_t>(finger);
  return handle == InputFeed::mouseHandle ? handle - 1 : handle;
}

}  // namespace

float viewFraction(float value) {
  if (!std::isfinite(value)) return 0.0f;
  if (value < 0.0f) return 0.0f;
  if (value > 1.0f) return 1.0f;
  return value;
}

InputFeed::~InputFeed() { detach(); }

void InputFeed::attach() { eaglTouches = &touches_; }

void InputFeed::detach() {
  if (eaglTouches == &touches_) eaglTouches = nullptr;
}

void InputFeed::setWindowSize(int width, int height) {
  width_ = width;
  height_ = height;
}

void InputFeed::setAcceleration(float x, float y, float z) {
  eaglAcceleration.x = x;
  eaglAcceleration.y = y;
  eaglAcceleration.z = z;
}

void InputFeed::clear() {
  touches_.resize(0);
  mouseDown_ = false;
}

bool InputFeed::mouseTouch(std::uint32_t type, std::int32_t x, std::int32_t y) {
  if (width_ <= 0 || height_ <= 0) return false;
  const float fx = viewFraction(static_cast<float>(x) / static_cast<float>(width_));
  const float fy = viewFraction(static_cast<float>(y) / static_cast<float>(height_));
  switch (type) {
    case SDL_MOUSEBUTTONDOWN:
      mouseDown_ = true;
      return Jy::viewTouchBegan(touches_, mouseHandle, fx, fy) >= 0;
    case SDL_MOUSEMOTION:
      return mouseDown_ && Jy::viewTouchMoved(touches_, mouseHandle, fx, fy);
    case SDL_MOUSEBUTTONUP:
      mouseDown_ = false;
      return Jy::viewTouchEnded(touches_, mouseHandle);
    default:
      return false;
  }
}

bool InputFeed::handle(const SDL_Event& event) {
  switch (event.type) {
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP: {
#ifdef SDL_MOUSE_TOUCHID
      // Fingers SDL makes up from the mouse: the mouse speaks for itself.
      if (event.tfinger.touchId == SDL_MOUSE_TOUCHID) return false;
#endif
      const std::uint64_t handle = fingerHandle(event.tfinger.touchId, event.tfinger.fingerId);
      const float x = viewFraction(event.tfinger.x);
      const float y = viewFraction(event.tfinger.y);
      if (event.type == SDL_FINGERDOWN) return Jy::viewTouchBegan(touches_, handle, x, y) >= 0;
      if (event.type == SDL_FINGERMOTION) return Jy::viewTouchMoved(touches_, handle, x, y);
      return Jy::viewTouchEnded(touches_, handle);
    }
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
      // Mouse events SDL makes up from fingers were counted as fingers.
      if (event.button.which == SDL_TOUCH_MOUSEID || event.button.button != SDL_BUTTON_LEFT) return false;
      return mouseTouch(event.type, event.button.x, event.button.y);
    case SDL_MOUSEMOTION:
      if (event.motion.which == SDL_TOUCH_MOUSEID) return false;
      return mouseTouch(event.type, event.motion.x, event.motion.y);
    case SDL_WINDOWEVENT:
      if (event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
        setWindowSize(event.window.data1, event.window.data2);
        return false;
      }
      if (event.window.event == SDL_WINDOWEVENT_FOCUS_LOST && touches_.count > 0) {
        clear();
        return true;
      }
      return false;
    default:
      return false;
  }
}

}  // namespace Host
