#pragma once

#include <cstdint>

#include "jy/containers/DynamicArray.h"

// What the drawing view records of the touch screen and the accelerometer,
// for the gamepad to read once per update. Main thread only.

namespace Jy {

// One active touch: the platform's handle, the id given when it began and
// its position as fractions of the view (0 at the left and top edges).
struct EAGLTouch {
  std::uint64_t handle = 0;
  std::int32_t id = 0;
  float x = 0.0f;
  float y = 0.0f;
};

using EAGLTouchList = DynamicArray<EAGLTouch>;

struct EAGLAcceleration {
  float x = 0.0f;
  float y = 0.0f;
  float z = 0.0f;
};

// The list keeps at most this many touches. A platform that loses the end of
// a touch would otherwise grow it without limit; the gamepad reads 32.
constexpr std::int32_t maxViewTouches = 64;

// A touch that begins is appended with the next id from globalTouchId. A
// handle that is already listed only moves (its id stays); beyond
// maxViewTouches the touch is not recorded. Returns the index or -1.
std::int32_t viewTouchBegan(EAGLTouchList& list, std::uint64_t handle, float x, float y);
// Updates the position of a listed handle; false when it is not listed.
bool viewTouchMoved(EAGLTouchList& list, std::uint64_t handle, float x, float y);
// Removes a listed handle (ended or cancelled); later entries move down.
bool viewTouchEnded(EAGLTouchList& list, std::uint64_t handle);
// Index of a handle in the list, or -1.
std::int32_t findViewTouch(const EAGLTouchList& list, std::uint64_t handle);

}  // namespace Jy

// The view's list of active touches; null while no view exists.
extern Jy::EAGLTouchList* eaglTouches;
// The id the next touch that begins receives.
extern std::int32_t globalTouchId;
// The last accelerometer sample.
extern Jy::EAGLAcceleration eaglAcceleration;
