/*
 * Replays one recorded sample by setting the gamepad feed's state and rebuilding the touch list.
 */
#include "host/input/RecordedDevices.h"

namespace Host {

void playSample(const InputSample& sample, Jy::GamepadFeed& feed, Jy::EAGLTouchList& touches) {
  feed.setButtons(sample.buttons);
  for (std::int32_t axis = 0; axis < Jy::GamepadAxis::count; ++axis) feed.setAnalog(axis, sample.axes[axis]);
  // Each set bit presses one key code, so a keys word of 0x9 presses keys 0 and 3.
  for (std::int32_t key = 0; key < 32; ++key) {
    if ((sample.keys >> key & 1u) != 0) feed.pressKey(key);
  }
  feed.setPointer(sample.pointer, sample.pointerX, sample.pointerY);
  if (sample.wheel != 0) feed.addWheelSteps(sample.wheel);
  // The list is emptied first, so it holds just this sample's fingers; each recorded id serves as
  // both the handle and the id.
  touches.resize(0);
  for (std::int32_t k = 0; k < sample.touchCount && k < InputSample::kMaxTouches; ++k) {
    const InputSample::Touch& t = sample.touches[static_cast<std::size_t>(k)];
    Jy::EAGLTouch& touch = touches.add();
    touch.handle = static_cast<std::uint64_t>(t.id);
    touch.id = t.id;
    touch.x = t.x;
    touch.y = t.y;
  }
}

}  // namespace Host
