#pragma once

#include "host/input/InputRecording.h"
#include "jy/input/Gamepad.h"
#include "jy/input/ViewInput.h"

namespace Host {

// Hands one frame of a recording to the devices it stands in for, as they
// would report it: the gamepad record's buttons, axes and held keys, the
// pointer and the frame's wheel notches to `feed`; the fingers, with their
// recorded ids, replace the view's touch list `touches`.
void playSample(const InputSample& sample, Jy::GamepadFeed& feed, Jy::EAGLTouchList& touches);

}  // namespace Host
