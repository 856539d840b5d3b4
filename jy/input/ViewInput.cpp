/*
 * Keeps the view's list of active touches, keyed by platform handle. A touch that begins is
 * appended with a fresh id, or only moved if its handle is already listed. Moving updates a
 * position, and ending removes the entry. Each of these finds its handle with findViewTouch's
 * linear scan.
 */
#include "jy/input/ViewInput.h"

Jy::EAGLTouchList* eaglTouches = nullptr;
std::int32_t globalTouchId = 0;
Jy::EAGLAcceleration eaglAcceleration;

namespace Jy {

// This is a linear scan where the first match wins, though viewTouchBegan never lists a handle
// twice.
std::int32_t findViewTouch(const EAGLTouchList& list, std::uint64_t handle) {
  for (std::int32_t i = 0; i < list.count; ++i) {
    if (list[i].handle == handle) return i;
  }
  return -1;
}

std::int32_t viewTouchBegan(EAGLTouchList& list, std::uint64_t handle, float x, float y) {
  const std::int32_t existing = findViewTouch(list, handle);
  if (existing >= 0) {
    list[existing].x = x;
    list[existing].y = y;
    return existing;
  }
  // The limit is checked only for new handles, so a repeated began at the limit still updates the
  // listed one.
  if (list.count >= maxViewTouches) return -1;
  EAGLTouch touch;
  touch.handle = handle;
  touch.id = globalTouchId;
  touch.x = x;
  touch.y = y;
  // The id counter wraps instead of overflowing; ids only need to differ
  // among the touches alive at once.
  globalTouchId = static_cast<std::int32_t>(static_cast<std::uint32_t>(globalTouchId) + 1u);
  list.add(touch);
  return list.count - 1;
}

bool viewTouchMoved(EAGLTouchList& list, std::uint64_t handle, float x, float y) {
  const std::int32_t index = findViewTouch(list, handle);
  if (index < 0) return false;
  list[index].x = x;
  list[index].y = y;
  return true;
}

bool viewTouchEnded(EAGLTouchList& list, std::uint64_t handle) {
  const std::int32_t index = findViewTouch(list, handle);
  if (index < 0) return false;
  list.removeAt(index);
  return true;
}

}  // namespace Jy
